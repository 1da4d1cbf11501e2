#pragma once
// PVLVLayerSpec: the common base of the PVLV value layers (primary value, reward detection,
// learned value, novelty). Each layer, or unit group, codes one value; unit 0 of the group
// holds the decoded value and the layer's bookkeeping: the prior delta in misc_1 and the
// training value in ext. The helpers are the learning schedule the value layers share: at the
// end of the last phase a training value is clamped into act_p and the delta rule runs.

#include "ScalarValLayerSpec.h"

class LeabraUnit;

class PVLVLayerSpec : public ScalarValLayerSpec {
 public:
  // the phase after which the value layers learn (phase_no = phase_max - 1)
  static bool LastPhase(const LeabraNetwork* net);
  // the primary value of the trial: the external reward when one is available, else norew_val
  static float PVeValue(const LeabraNetwork* net);
  static LeabraUnit* Unit0(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx);

  TA_SIMPLE_BASEFUNS(PVLVLayerSpec, ScalarValLayerSpec);

 protected:
  // unit 0's ext = val, spread as the group's pattern and copied into the units' act_p
  void ClampPlusValue(LeabraLayer* lay, LeabraNetwork* net, float val);
  // decay between phases off on this spec (made unique first when asked)
  void ZeroPhaseDecay(bool unique);
  // the unit spec of the value layers: no long-term average (repaired, not failing), no
  // settling measure
  void CheckValueUnitSpec(LeabraLayer* lay, bool quiet, bool avg_dt);
  // the initialisation the PVi, PVr and LVe layer specs share
  void PVInit();
 private:
  void Initialize() {}
  void Destroy() {}
};
