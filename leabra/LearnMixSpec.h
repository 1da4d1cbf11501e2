#pragma once
// LearnMixSpec: the mix of Hebbian and error-driven terms of contrastive Hebbian learning.

#include "SpecMemberBase.h"

class LearnMixSpec : public SpecMemberBase {
 public:
  float hebb;    // weight of the Hebbian term
  float err;     // 1 - hebb (derived)
  bool err_sb;   // soft-bound the error term in the weight-change step

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(LearnMixSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override {
    err = 1.0f - hebb;
    inherited::UpdateAfterEdit_impl();
  }
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    hebb = 0.001f;
    err = 1.0f - hebb;
    err_sb = true;
  }
  void Destroy() {}
};
