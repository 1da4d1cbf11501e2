#pragma once
// RBpContextSpec: context units of a simple recurrent network built of RBp units. They are
// not updated by the forward and backward passes: a control program calls CopyContext for
// each of them, which blends the activation of the unit at the other end of the unit's
// first (one-to-one) projection into its variable with hysteresis.

#include "RBpUnitSpec.h"

class MemberDef;

class RBpContextSpec : public RBpUnitSpec {
 public:
  float hysteresis;           // hysteresis factor: (1-hyst)*new + hyst*old
  float hysteresis_c;         // 1 - hysteresis, derived
  taString variable;          // name of unit variable to copy into
  Unit::ExtType unit_flags;   // flags to set on the unit after copying value

  void Init_dWt(Unit* u, Network* net) override {}
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dWt(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Error(BpUnit* u, BpNetwork* net, int thread_no = -1) override {}
  void Compute_dEdA(BpUnit* u, BpNetwork* net, int thread_no = -1) override {}
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override {}
  void Compute_HardClampNet(RBpUnit* u, BpNetwork* net, int thread_no = -1) override {}
  // copies the source activation into variable; without a source or a variable nothing
  virtual void CopyContext(RBpUnit* u);

  TA_BASEFUNS(RBpContextSpec, RBpUnitSpec);
 public:
  void Copy_(const RBpContextSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  MemberDef* var_md_;   // the float member of RBpUnit named by variable (not saved)
  void Initialize();
  void Destroy() {}
};
