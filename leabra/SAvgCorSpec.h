#pragma once
// SAvgCorSpec: the correction of the Hebbian term for the sending layer's expected activity.

#include "SpecMemberBase.h"

class SAvgCorSpec : public SpecMemberBase {
 public:
  float cor;      // proportion of the correction applied (0 none, 1 all)
  float thresh;   // sending plus-phase activity below which CHL does not learn; floor of the denominator

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(SAvgCorSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    cor = 0.4f;
    thresh = 0.001f;
  }
  void Destroy() {}
};
