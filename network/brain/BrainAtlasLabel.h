#pragma once
// BrainAtlasLabel: one labelled area of an atlas: its label path (hemisphere/lobe/gyrus/
// tissue/cell), the voxel value that marks it in the label volume, its display colour and
// its centre voxel. The index is fixed at construction.

#include <QColor>
#include <QString>

#include "taVector3i.h"

class BrainAtlasLabel {
 public:
  BrainAtlasLabel() : center(0, 0, 0) {}
  BrainAtlasLabel(const QString& t, unsigned int i, const QColor& c, const taVector3i& ctr)
      : text(t), index(i), color(c), center(ctr) {}

  QString Text() const { return text; }
  unsigned int Index() const { return index; }
  QColor Color() const { return color; }
  taVector3i Center() const { return center; }
  void SetText(const QString& t) { text = t; }
  void SetColor(const QColor& c) { color = c; }
  void SetCenter(const taVector3i& c) { center = c; }

 private:
  QString text;
  unsigned int index = 0;
  QColor color = QColor(255, 255, 255, 255);
  taVector3i center;
};
