#pragma once
// LeabraContextLayerSpec: the context layer of a simple recurrent network. At the start of a
// settling phase it hard-clamps each unit to a mix of its one sender's last plus-phase
// activation and its own, every trial, every n trials or only when asked to.

#include "CtxtNSpec.h"
#include "CtxtUpdateSpec.h"
#include "LeabraLayerSpec.h"

class LeabraContextLayerSpec : public LeabraLayerSpec {
 public:
  enum UpdateCriteria {
    UC_TRIAL = 0,     // every trial
    UC_MANUAL = 1,    // only through TriggerUpdate
    UC_N_TRIAL = 2,   // every n trials
  };

  static const char* do_update_key;   // layer user data: one update at the next hard clamp

  UpdateCriteria update_criteria;   // when to copy the sending layer
  CtxtUpdateSpec updt;              // mixing constants
  CtxtNSpec n_spec;                 // trials per update and the offset of the count

  // ask for one update at the next hard clamp, whatever the criterion
  void TriggerUpdate(LeabraLayer* lay);
  virtual void Compute_Context(LeabraLayer* lay, LeabraUnit* u, LeabraNetwork* net);

  bool Dump_QuerySaveMember(MemberDef* md) override;
  void Defaults_impl() override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  bool Compute_dWt_FirstPlus_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }
  bool Compute_dWt_Nothing_Test(LeabraLayer* lay, LeabraNetwork* net) override { return false; }

  TA_SIMPLE_BASEFUNS(LeabraContextLayerSpec, LeabraLayerSpec);
 private:
  void Initialize();
  void Destroy() {}
};
