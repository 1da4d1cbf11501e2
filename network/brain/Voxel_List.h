#pragma once
// Voxel_List: the voxels a unit owns for the brain view.

#include "Voxel.h"
#include "taList.h"

class Voxel_List : public taList<Voxel> {
 public:
  TA_SIMPLE_BASEFUNS(Voxel_List, taList<Voxel>);
 private:
  void Initialize() {}
  void Destroy() {}
};
