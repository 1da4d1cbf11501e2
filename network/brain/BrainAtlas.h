#pragma once
// BrainAtlas: the in-memory atlas interface: header strings, labels selected by regular
// expression (case-sensitive, matching anywhere in the label text), the world coordinates
// of the voxels of selected labels, and saving.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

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
  // a world position as plain numbers (no object per voxel)
  struct Position {
    float x, y, z;
    bool operator==(const Position& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  // the voxels of several selections at once, element i for regexps[i]; an atlas that can
  // answer them in one pass over its volume overrides this
  virtual std::vector<std::vector<Position>> VoxelPositions(const QStringList& regexps) const {
    std::vector<std::vector<Position>> out;
    for (const QString& re : regexps) {
      out.emplace_back();
      for (const taVector3f& v : VoxelCoordinates(re)) out.back().push_back({v.x, v.y, v.z});
    }
    return out;
  }
  virtual void SetLabels(const QList<BrainAtlasLabel>& labels) = 0;
  virtual bool Save(const QString& file_name) = 0;
};
