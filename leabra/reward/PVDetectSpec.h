#pragma once
// PVDetectSpec: when the PVr value says a primary value is present or expected.

#include "SpecMemberBase.h"

class PVDetectSpec : public SpecMemberBase {
 public:
  float thr;   // PVr value above which a primary value counts as present or expected

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(PVDetectSpec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() { Defaults_init(); }
  void Defaults_init() {
    thr = 0.7f;
  }
  void Destroy() {}
};
