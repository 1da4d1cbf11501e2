#pragma once
// BrainAtlas: the in-memory atlas interface: header strings, labels selected by regular
// expression (case-sensitive, matching anywhere in the label text), the world coordinates
// of the voxels of selected labels, and saving.

#include <QList>
#include <QString>
#include <QStringList>

#include "BrainAtlasLabel.h"
#include "taVector3f.h"

class BrainAtlas {
 public:
  BrainAtlas() = default;
  BrainAtlas(const BrainAtlas&) = default;
  BrainAtlas& operator=(const BrainAtlas&) = default;
  virtual ~BrainAtlas() = default;

  virtual QString Name() const = 0;
  virtual QString AtlasFilename() const = 0;
  virtual QString Description() const = 0;
  virtual QString ImageFilename() const = 0;
  virtual QList<BrainAtlasLabel> Labels(const QString& regexp) const = 0;
  virtual QList<taVector3f> VoxelCoordinates(const QString& regexp) const = 0;
  // the voxels of several selections at once, element i for regexps[i]; an atlas that can
  // answer them in one pass over its volume overrides this
  virtual QList<QList<taVector3f>> VoxelCoordinates(const QStringList& regexps) const {
    QList<QList<taVector3f>> out;
    for (const QString& re : regexps) out.append(VoxelCoordinates(re));
    return out;
  }
  virtual void SetLabels(const QList<BrainAtlasLabel>& labels) = 0;
  virtual bool Save(const QString& file_name) = 0;
};
