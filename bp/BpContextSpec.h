#pragma once
// BpContextSpec: the context units of a simple recurrent network. Each copies, with
// hysteresis, the activation of the unit it receives its one-to-one projection from; the
// context layer must come after the layer it copies, so that the copy is of this trial and
// is read by the layers it feeds in the next one. It takes no part in learning.

#include "BpUnitSpec.h"
#include "RandomSpec.h"
#include "Unit.h"

class MemberDef;

class BpContextSpec : public BpUnitSpec {
 public:
  float hysteresis;            // hysteresis factor: (1-hyst)*new + hyst*old
  float hysteresis_c;          // complement of hysteresis
  RandomSpec initial_act;      // initial activation value
  taString variable;           // name of unit variable to copy into
  Unit::ExtType unit_flags;    // flags to set on the unit after copying value

  void Init_Acts(Unit* u, Network* net) override;
  void Init_dWt(Unit* u, Network* net) override {}
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dWt(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override {}
  void Compute_Error(BpUnit* u, BpNetwork* net, int thread_no = -1) override {}
  void Compute_dEdA(BpUnit* u, BpNetwork* net, int thread_no = -1) override {}
  void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1) override {}

  MemberDef* var_md() const { return var_md_; }

  // shared with the recurrent context units: the float member nm of unit type td (null when
  // there is none), and the hysteresis blend of the activation of the sender of u's first
  // connection into u's member md, then flags set on u (false, nothing changed, without a
  // member or a sender)
  static MemberDef* FindFloatVar(TypeDef* td, const taString& nm);
  static bool CopyFromSender(Unit* u, Network* net, MemberDef* md, float hyst, float hyst_c, Unit::ExtType flags);

  TA_BASEFUNS(BpContextSpec, BpUnitSpec);
 public:
  void Copy_(const BpContextSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override;
 private:
  MemberDef* var_md_;   // the float member of BpUnit named by variable; null when none
  void Initialize();
  void Destroy() {}
};
