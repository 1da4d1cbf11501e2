#pragma once
// TessEl_List: the owned, ordered elements of a tessellation pattern. The order matters: a
// receiving unit's connections are made in element order.

#include "taList.h"
#include "TessEl.h"

class TessEl_List : public taList<TessEl> {
 public:
  TA_BASEFUNS_NOCOPY(TessEl_List, taList<TessEl>);
 private:
  void Initialize() { SetBaseType(TessEl::StatTypeDef()); }
  void Destroy() {}
};
