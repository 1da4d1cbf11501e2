#pragma once
// LeabraUnitSpec: the unit spec of Leabra point neurons. This side of it decides when a unit
// sends its activation change into its receivers' net input, sums the per-task rows into the
// receivers afterwards, and normalises the projections' net-input scales for a receiver.

#include "UnitSpec.h"
#include "OptThreshSpec.h"

class LeabraUnit;
class LeabraNetwork;

class LeabraUnitSpec : public UnitSpec {
 public:
  OptThreshSpec opt_thresh;   // thresholds that skip work for inactive units

  static LeabraUnitSpec* FromSpec(UnitSpec* us) {
    return us && us->InheritsFrom(StatTypeDef()) ? static_cast<LeabraUnitSpec*>(us) : nullptr;
  }

  // sender side of delta net input; thread_no negative outside the unit-call manager
  virtual void Send_NetinDelta(LeabraUnit* u, LeabraNetwork* net, int thread_no);
  // sums the task rows into the unit's deltas, after all senders
  virtual void Send_NetinDelta_Post(LeabraUnit* u, LeabraNetwork* net);
  // each receiving group's scale_eff, normalised by the summed rel of the unit's excitatory
  // (or inhibitory) projections; savg is the sending layers' expected activity
  virtual void Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net, float savg);
  // copies the receiving groups' scales into the sending groups that feed them
  virtual void Compute_NetinScale_Senders(LeabraUnit* u, LeabraNetwork* net);

  taString GetTypeDecoKey() const override { return "UnitSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(LeabraUnitSpec, UnitSpec);
 public:
  void Copy_(const LeabraUnitSpec& cp) { opt_thresh = cp.opt_thresh; }
 private:
  void Initialize();
  void Destroy() {}
};
