#pragma once
// LeabraRecvCons: one projection's receiving connections of a Leabra unit. It points into
// the sending units' groups, which own the values; it keeps the projection's net-input scale
// for this unit (computed here, copied to the senders) and its per-projection net input.

#include "RecvCons.h"

class LeabraUnit;
class LeabraNetwork;

class LeabraRecvCons : public RecvCons {
 public:
  float scale_eff;   // effective net-input scale of this projection for this unit
  float net;         // net input into this group, for statistics (relative net input)
  float net_delta;   // delta net input into this group, when net input is kept per projection
  float net_raw;     // summed net input into this group, when net input is kept per projection

  // forwarders to the connection spec (a LeabraConSpec); nothing without one
  void Compute_dWt_CtLeabraXCalC(LeabraUnit* ru, LeabraNetwork* netw);
  void Compute_dWt_Norm(LeabraUnit* ru, LeabraNetwork* netw);

  TA_BASEFUNS(LeabraRecvCons, RecvCons);
 public:
  void Copy_(const LeabraRecvCons& cp) {
    scale_eff = cp.scale_eff;
    net = cp.net;
    net_delta = cp.net_delta;
    net_raw = cp.net_raw;
  }
 private:
  void Initialize();
  void Destroy() {}
};
