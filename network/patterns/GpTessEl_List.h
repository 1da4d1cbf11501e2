#pragma once
// GpTessEl_List: the owned, ordered elements of a group tessellation; a receiving group
// connects with its sending groups in element order.

#include "taList.h"
#include "GpTessEl.h"

class GpTessEl_List : public taList<GpTessEl> {
 public:
  TA_BASEFUNS_NOCOPY(GpTessEl_List, taList<GpTessEl>);
 private:
  void Initialize() { SetBaseType(GpTessEl::StatTypeDef()); }
  void Destroy() {}
};
