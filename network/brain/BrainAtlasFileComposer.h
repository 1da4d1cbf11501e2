#pragma once
// BrainAtlasFileComposer: writes one atlas file: header, then labels, then Save.

#include <QList>

#include "BrainAtlasInfo.h"
#include "BrainAtlasLabel.h"

class BrainAtlasFileComposer {
 public:
  explicit BrainAtlasFileComposer(const QString&) {}
  virtual ~BrainAtlasFileComposer() = default;
  virtual void ComposeHeader(const BrainAtlasInfo& info) = 0;
  virtual void ComposeLabels(const QList<BrainAtlasLabel>& labels) = 0;
  virtual bool Save() = 0;
};
