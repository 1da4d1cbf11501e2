#pragma once
// NeighborEl_List: the kernel of a map layer spec.

#include "NeighborEl.h"
#include "taList.h"

class NeighborEl_List : public taList<NeighborEl> {
 public:
  TA_BASEFUNS(NeighborEl_List, taList<NeighborEl>);
 public:
  void Copy_(const NeighborEl_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
