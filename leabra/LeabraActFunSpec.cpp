/*
 * Registers threshold, gain and smoothing variance, and passes an edit of them up to the owning
 * object, so that whatever the owner computes from them is renewed.
 */
#include "LeabraActFunSpec.h"

#include "taBase.h"

void LeabraActFunSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // the owner's tables follow every change of these parameters
  if (taBase* own = GetOwner()) {
    // An owner that is itself a SpecMemberBase is not notified from here; without an owner, only
    // the inherited update runs.
    if (!own->InheritsFrom(SpecMemberBase::StatTypeDef())) own->UpdateAfterEdit_NoGui();
  }
}

TA_TYPE_REG(LeabraActFunSpec, SpecMemberBase, "activation function specifications", "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&LeabraActFunSpec::gelin, "gelin", "DEF_true", "compute the rate-code activation directly from the excitatory conductance against the conductance at threshold");
  reg.Member(&LeabraActFunSpec::thr, "thr", "DEF_0.5", "firing threshold Theta");
  reg.Member(&LeabraActFunSpec::gain, "gain", "DEF_100;40 MIN_0", "gain of the rate-coded activation function");
  reg.Member(&LeabraActFunSpec::nvar, "nvar", "DEF_0.005;0.01 MIN_0", "variance of the Gaussian noise kernel convolved with XX1 (a smoothing, not stochastic noise)");
}
