#pragma once
// V1RetinaProc: a retina processor whose regions are V1 regions.

#include "RetinaProc.h"

class V1RetinaProc : public RetinaProc {
 public:
  VisRegionSpecBase* AddRegion() override;
  TA_BASEFUNS_NOCOPY(V1RetinaProc, RetinaProc);
 private:
  void Initialize();
  void Destroy() {}
};
