#pragma once
// Voxel: one point of brain space given to a unit: the world coordinates of a sub-voxel's
// corner and its edge length (0 for a voxel of a lesioned unit). Not saved with a project.

#include "taOBase.h"
#include "taVector3f.h"

class Voxel : public taOBase {
 public:
  taVector3f coord;   // world coordinates of the corner
  float size;         // edge length in world units

  TA_SIMPLE_BASEFUNS(Voxel, taOBase);
 private:
  void Initialize() { coord.SetXYZ(-1.0f, -1.0f, -1.0f); size = 0.0f; }
  void Destroy() {}
};
