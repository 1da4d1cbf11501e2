#pragma once
// LeabraBiasSpec: the connection spec of Leabra bias weights -- the one connection of a
// unit's bias group, with no sender, adding a learned constant to the unit's net input. Bias
// weights start at exactly 0, are not bounded, and learn only from differences of at least
// dwt_thresh, so that small changes do not build up.

#include "LeabraConSpec.h"
#include "taSmartRef.h"

class LeabraBiasSpec : public LeabraConSpec {
 public:
  float dwt_thresh;   // least |learning difference| that changes the bias weight

  void B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* u) override;
  void B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) override;
  void B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) override;

  void InitLinks() override;

  TA_BASEFUNS(LeabraBiasSpec, LeabraConSpec);
 public:
  void Copy_(const LeabraBiasSpec& cp) { dwt_thresh = cp.dwt_thresh; }
 protected:
  bool CheckObjectType_impl(taBase* obj) override;
  void Defaults_impl() override;
 private:
  void BiasDefaults();   // rnd, limits and threshold of bias weights
  void Initialize();
  void Destroy() {}
};

using LeabraBiasSpecRef = taSmartRefT<LeabraBiasSpec>;
