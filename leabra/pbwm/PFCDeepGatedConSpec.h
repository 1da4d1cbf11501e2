#pragma once
// PFCDeepGatedConSpec: a projection from the deep (context) activity of PFC layers whose net
// input is scaled per receiving unit, so the PFC layer can switch it on stripe by stripe: it
// reaches only the stripes that have gated on the trial.

#include "LeabraConSpec.h"

class PFCDeepGatedConSpec : public LeabraConSpec {
 public:
  void Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta) override;

  TA_BASEFUNS_NOCOPY(PFCDeepGatedConSpec, LeabraConSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
