#pragma once
// DoGRetinaProc: a retina processor whose regions are DoG regions.

#include "RetinaProc.h"

class DoGRetinaProc : public RetinaProc {
 public:
  VisRegionSpecBase* AddRegion() override;
  TA_BASEFUNS_NOCOPY(DoGRetinaProc, RetinaProc);
 private:
  void Initialize();
  void Destroy() {}
};
