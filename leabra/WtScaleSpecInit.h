#pragma once
// WtScaleSpecInit: scale values copied into the active wt_scale at weight initialisation, so
// that scales adapted during a run start again from known values.

#include "SpecMemberBase.h"

class WtScaleSpecInit : public SpecMemberBase {
 public:
  bool init;   // copy abs and rel into wt_scale when weights are initialised
  float abs;   // initial abs of wt_scale
  float rel;   // initial rel of wt_scale

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(WtScaleSpecInit, SpecMemberBase);
 private:
  void Initialize() {
    init = false;
    abs = 1.0f;
    rel = 1.0f;
  }
  void Destroy() {}
};
