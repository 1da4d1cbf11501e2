#pragma once
// MatrixConSpec: learning of the connections into Matrix units from dopamine and the sender x
// receiver product at the time of gating. The product is recorded as the new trace (ntr) when
// the stripe gates; each weight-change step turns the trace into a change scaled by the
// receiver's dav and then updates the trace, decaying it by mnt_decay for units in continued
// maintenance (LEARN set) and by no_mnt_decay otherwise. No sender-receiver averages.

#include "LeabraConSpec.h"

class MatrixConSpec : public LeabraConSpec {
 public:
  enum MtxConVars {
    NTR = SWT + 1,   // new trace
    TR,              // current trace
  };

  bool immed_trace;     // update the trace before the weight change of the same step (output gating)
  float mnt_decay;      // trace decay for receivers in continued maintenance (LEARN set)
  float no_mnt_decay;   // trace decay for the other receivers

  // records ntr = sender act_eq x ru act_eq on every connection of the receiving group
  virtual void Compute_NTr(LeabraRecvCons* cg, LeabraUnit* ru, LeabraNetwork* net);

  void C_Compute_dWt_Matrix_Tr(float& dwt, float dav, float decay, float& tr, float& ntr) const {
    dwt += dav * tr;
    tr = (ntr - decay * tr) + tr;
    ntr = 0.0f;
  }
  void C_Compute_dWt_Matrix_ImTr(float& dwt, float dav, float decay, float& tr, float& ntr) const {
    tr = (ntr - decay * tr) + tr;
    dwt += dav * tr;
    ntr = 0.0f;
  }

  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_dWt_CtLeabraXCAL(cg, su, net);
  }
  void Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    LeabraConSpec::Compute_Weights_CtLeabraXCAL(cg, su, net);
  }
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;
  void Compute_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net, bool do_s) override {}
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    Compute_dWt_CtLeabraXCAL(cg, su, net);
  }
  void Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {
    LeabraConSpec::Compute_Weights_CtLeabraXCAL(cg, su, net);
  }

  TA_SIMPLE_BASEFUNS(MatrixConSpec, LeabraConSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize();
  void Destroy() {}
};
