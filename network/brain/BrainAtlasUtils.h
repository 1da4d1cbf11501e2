#pragma once
// BrainAtlasUtils: static label queries and edits through the BrainAtlas interface.

#include <QColor>
#include <QList>
#include <QSet>
#include <QStringList>

#include "BrainAtlasInfo.h"

class BrainAtlas;

class BrainAtlasUtils {
 public:
  static QStringList AtlasesAvailable(const QString& folder);
  // the headers of the atlases of a folder that parse and name a 1 mm volume, each file
  // parsed once
  static QList<BrainAtlasInfo> AtlasInfosAvailable(const QString& folder);
  static BrainAtlasInfo ParseAtlasHeader(const QString& file);
  static QStringList Labels(const BrainAtlas& atlas, const QString& regexp);
  static QList<QColor> Colors(const BrainAtlas& atlas, const QString& regexp);
  static QList<int> IndexList(const BrainAtlas& atlas, const QString& regexp);
  static QSet<int> Indexes(const BrainAtlas& atlas, const QString& regexp);
  static QString Label(const BrainAtlas& atlas, unsigned int index);
  static QColor Color(const BrainAtlas& atlas, unsigned int index);
  static unsigned int Index(const BrainAtlas& atlas, const QString& label);
  static void SetColor(BrainAtlas& atlas, const QColor& color, unsigned int index);
  static void SetColors(BrainAtlas& atlas, const QList<QColor>& colors);
  static void SetLabels(BrainAtlas& atlas, const QStringList& texts);
};
