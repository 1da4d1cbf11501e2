#pragma once
// LeabraActFunSpec: the rate-code activation function: threshold, gain and the smoothing variance of the
// noisy XX1 function. Editing it makes its unit spec rebuild what follows from it.

#include "SpecMemberBase.h"
#include "taMisc.h"

class LeabraActFunSpec : public SpecMemberBase {
 public:
  bool gelin;                  // compute the rate-code activation directly from the excitatory conductance against the conductance at threshold
  float thr;                   // firing threshold Theta
  float gain;                  // gain of the rate-coded activation function
  float nvar;                  // variance of the Gaussian noise kernel convolved with XX1 (a smoothing, not stochastic noise)

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(LeabraActFunSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Defaults_init(); }
 private:
  void Initialize() {
    Defaults_init();
  }
  void Defaults_init() {
    // files from before gelin existed keep the older function and its defaults
    gelin = !(taMisc::is_loading && !taMisc::loading_version.GtEq(5, 1, 1));
    thr = gelin ? 0.5f : 0.25f;
    gain = gelin ? 100.0f : 600.0f;
    nvar = 0.005f;
  }
  void Destroy() {}
};
