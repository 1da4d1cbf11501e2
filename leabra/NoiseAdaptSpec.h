#pragma once
// NoiseAdaptSpec: how the noise variance changes over time.

#include "SpecMemberBase.h"

class NoiseAdaptSpec : public SpecMemberBase {
 public:
  enum AdaptMode {
    FIXED_NOISE = 0,
    SCHED_CYCLES = 1,
    SCHED_EPOCHS = 2,
    PVLV_PVI = 3,
    PVLV_LVE = 4,
    PVLV_MIN = 5,
  };

  bool trial_fixed;            // one noise value per unit per trial
  bool k_pos_noise;            // k units chosen at random get positive noise
  AdaptMode mode;              // how the noise variance adapts
  float min_pct;               // minimum noise as a proportion of the maximum
  float min_pct_c;             // 1 - min_pct

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(NoiseAdaptSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    trial_fixed = true;
    k_pos_noise = false;
    mode = FIXED_NOISE;
    Defaults_init();
  }
  void Defaults_init() {
    min_pct = 0.5f;
    min_pct_c = 0.5f;
    Derive();
  }
  void Derive();
  void Destroy() {}
};
