#pragma once
// VEMuscle_List: the arm's muscles, in the order of its insertion-point tables.

#include "taList.h"
#include "VEMuscle.h"

class VEMuscle_List : public taList<VEMuscle> {
 public:
  TA_BASEFUNS(VEMuscle_List, taList<VEMuscle>);
 public:
  void Copy_(const VEMuscle_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
