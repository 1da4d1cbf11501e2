#pragma once
// VisRegionSpecBaseList: a retina processor's region specs, owned; found by region and
// resolution.

#include "taList.h"
#include "VisRegionSpecBase.h"

class VisRegionSpecBaseList : public taList<VisRegionSpecBase> {
 public:
  VisRegionSpecBase* FindRetinalRegion(VisRegionParams::Region reg);
  VisRegionSpecBase* FindRetinalRes(VisRegionParams::Resolution res);
  // both; else the resolution alone; else the region alone
  VisRegionSpecBase* FindRetinalRegionRes(VisRegionParams::Region reg, VisRegionParams::Resolution res);

  TA_BASEFUNS_NOCOPY(VisRegionSpecBaseList, taList<VisRegionSpecBase>);
 private:
  void Initialize() { SetBaseType(VisRegionSpecBase::StatTypeDef()); }
  void Destroy() {}
};
