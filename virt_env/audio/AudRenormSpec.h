#pragma once
// AudRenormSpec: maps filter-bank logs from ren_min .. ren_max onto 0 .. 1 (clipped).

#include "taOBase.h"

class AudRenormSpec : public taOBase {
 public:
  bool on;           // renormalise the filter-bank values
  float ren_min;     // value that maps to 0
  float ren_max;     // value that maps to 1
  float ren_scale;   // derived: 1 / (ren_max - ren_min)

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(AudRenormSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
