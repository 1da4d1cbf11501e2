#pragma once
// FastWtConSpec: carries fast-weight parameters, their learning-rate schedule and the slow
// weight change sdwt of each connection. The fast-weight rule itself is not built: these
// connections learn and update exactly as ordinary Leabra connections.

#include "FastWtCon.h"
#include "FastWtSpec.h"
#include "LeabraConSpec.h"

class FastWtConSpec : public LeabraConSpec {
 public:
  enum FastWtConVars { SDWT = SWT + 1 };   // slow weight delta-weight change
  FastWtSpec fast_wt;   // fast weight specs

  void C_Init_dWt(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) override;
  void SetCurLrate(LeabraNetwork* net, int epoch) override;

  TA_SIMPLE_BASEFUNS(FastWtConSpec, LeabraConSpec);
 protected:
  bool Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) override;
 private:
  void Initialize() { min_obj_type = FastWtCon::StatTypeDef(); }
  void Destroy() {}
};
