#pragma once
// BrainAtlasFileParser: reads the header and the labels of one atlas file.

#include <QList>

#include "BrainAtlasInfo.h"
#include "BrainAtlasLabel.h"

class BrainAtlasFileParser {
 public:
  explicit BrainAtlasFileParser(const QString&) {}
  virtual ~BrainAtlasFileParser() = default;
  virtual BrainAtlasInfo ParseHeader() = 0;
  virtual QList<BrainAtlasLabel> ParseLabels() = 0;
};
