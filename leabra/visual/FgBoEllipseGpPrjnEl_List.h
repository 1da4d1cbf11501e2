#pragma once
// FgBoEllipseGpPrjnEl_List: the grouping sizes of a figure-ground ellipse projection; each
// grouping unit position takes element (in-group index mod count).

#include "FgBoEllipseGpPrjnEl.h"
#include "taList.h"

class FgBoEllipseGpPrjnEl_List : public taList<FgBoEllipseGpPrjnEl> {
 public:
  TA_BASEFUNS_NOCOPY(FgBoEllipseGpPrjnEl_List, taList<FgBoEllipseGpPrjnEl>);
 private:
  void Initialize() { SetBaseType(FgBoEllipseGpPrjnEl::StatTypeDef()); }
  void Destroy() {}
};
