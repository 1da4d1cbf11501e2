#pragma once
// LeabraSendCons: one projection's sending connections of a Leabra unit. In a Leabra network
// the sending group owns the connection values (net input and learning run from the sending
// side, over these contiguous arrays); the receiving group only points into it.

#include "SendCons.h"

#include <vector>

class LeabraNetwork;
class LeabraUnit;

class LeabraSendCons : public SendCons {
 public:
  float scale_eff;   // net-input scale used when this group sends: a copy of the receiving group's
  float savg_cor;    // sending-average correction of the Hebbian term

  // scale_eff from the receiving groups this group feeds. Under partial connectivity the
  // receivers' scales differ (each counts its own connections), so each connection then
  // keeps its receiver's scale and ScalePerCon returns them; null while they are all equal.
  void SetScaleFmRecv(Network* net);
  const float* ScalePerCon() const { return scale_per_con_on_ ? scale_per_con_.data() : nullptr; }

  // forwarders to the connection spec (a LeabraConSpec); nothing without one
  void Send_NetinDelta(LeabraNetwork* net, int thread_no, float su_act_delta);
  void Compute_CycSynDep(LeabraUnit* su, LeabraNetwork* net);

  TA_BASEFUNS(LeabraSendCons, SendCons);
 public:
  void Copy_(const LeabraSendCons& cp) {
    scale_eff = cp.scale_eff;
    savg_cor = cp.savg_cor;
  }
 private:
  std::vector<float> scale_per_con_;   // not reflected: transient, rebuilt with the scales
  bool scale_per_con_on_ = false;
  void Initialize();
  void Destroy() {}
};
