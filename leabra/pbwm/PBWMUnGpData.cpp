/*
 * Resets, copies and registers the gating record that a stripe carries. A new record and a cleared
 * one both pass through InitGating, so they start from the same empty state. CopyPBWMData then
 * moves gating state from one record to another, which is how a layer's own copy follows the
 * SNr/thalamus record. A gating member added to the class needs a line in both functions, or it
 * goes stale in the copies.
 */
#include "PBWMUnGpData.h"
#include "TypeRegRef.h"

// The -1 values mean no Go on this trial and an empty stripe, so a first Go is seen as going to a
// stripe that held nothing.
void PBWMUnGpData::InitGating() {
  go_fired_now = go_fired_trial = false;
  go_cycle = mnt_count = prv_mnt_count = -1;
  nogo_inhib = refract_inhib = nogo_deep = 0.0f;
}

void PBWMUnGpData::Init_State() {
  inherited::Init_State();
  InitGating();
}

void PBWMUnGpData::CopyPBWMData(const PBWMUnGpData& cp) {
  go_fired_now = cp.go_fired_now;
  go_fired_trial = cp.go_fired_trial;
  go_cycle = cp.go_cycle;
  mnt_count = cp.mnt_count;
  prv_mnt_count = cp.prv_mnt_count;
  // These three are overwritten too, so a value a layer computed into its own copy is lost at the
  // next refresh unless it is computed again afterwards.
  nogo_inhib = cp.nogo_inhib;
  refract_inhib = cp.refract_inhib;
  nogo_deep = cp.nogo_deep;
}

TA_TYPE_REG(PBWMUnGpData, LeabraUnGpData,
            " PBWM version of data to maintain for independent unit groups of competing units within a single layer "
            "-- contains extra information for PBWM state",
            "CAT_Leabra") {
  reg.Member(&PBWMUnGpData::go_fired_now, "go_fired_now", "CAT_Activation",
             "has the Go signal (gating window) fired just now on this cycle? -- only true for one cycle");
  reg.Member(&PBWMUnGpData::go_fired_trial, "go_fired_trial", "CAT_Activation",
             "has the Go signal (gating window) fired at any point previously during this trial? -- will remain "
             "false if no Go firing has occurred");
  reg.Member(&PBWMUnGpData::go_cycle, "go_cycle", "CAT_Activation",
             "cycle on which the Go signal fired on this trial (-1 if no Go firing)");
  reg.Member(&PBWMUnGpData::mnt_count, "mnt_count", "CAT_Activation",
             "current counter of number of trials in maint or empty state -- 0 = gating just happened, 1+ = trials "
             "of maintenance, -1 and below = trials of being empty");
  reg.Member(&PBWMUnGpData::prv_mnt_count, "prv_mnt_count", "CAT_Activation",
             "previous mnt_count value before the last gating event -- only updated at gating, so it tells whether a "
             "Go went to a maintaining or an empty stripe");
  reg.Member(&PBWMUnGpData::nogo_inhib, "nogo_inhib", "CAT_Activation",
             "amount of nogo inhibition applied to this stripe -- only meaningful in Matrix Go layers");
  reg.Member(&PBWMUnGpData::refract_inhib, "refract_inhib", "CAT_Activation",
             "amount of refractory inhibition applied to this stripe -- only meaningful in Matrix Go layers");
  reg.Member(&PBWMUnGpData::nogo_deep, "nogo_deep", "CAT_Activation",
             "extra netinput gain from PFC deep layers onto NoGo units, biasing continued maintenance -- only "
             "meaningful in Matrix NoGo layers");
  // Goes through RegRefMethod because the argument is a reference to another record.
  RegRefMethod(reg, &PBWMUnGpData::CopyPBWMData, "CopyPBWMData", "", "copy just the pbwm data", {"cp"});
}
