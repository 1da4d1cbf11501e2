#include "LeabraTdUnit.h"
#include "LeabraTdUnitSpec.h"

void LeabraTdUnitSpec::Initialize() {
  min_obj_type = LeabraTdUnit::StatTypeDef();
  lambda = 0.0f;
}

void LeabraTdUnitSpec::Init_Acts(Unit* un, Network* net) {
  inherited::Init_Acts(un, net);
  if (!un->InheritsFrom(LeabraTdUnit::StatTypeDef())) return;
  LeabraTdUnit* u = static_cast<LeabraTdUnit*>(un);
  u->p_act_m = -0.01f;
  u->p_act_p = -0.01f;
}

void LeabraTdUnitSpec::Init_Weights(Unit* un, Network* net) {
  inherited::Init_Weights(un, net);
  if (un->InheritsFrom(LeabraTdUnit::StatTypeDef())) static_cast<LeabraTdUnit*>(un)->trace = 0.0f;
}

void LeabraTdUnitSpec::EncodeState(LeabraUnit* un, LeabraNetwork* net) {
  inherited::EncodeState(un, net);
  if (!un->InheritsFrom(LeabraTdUnit::StatTypeDef())) return;
  LeabraTdUnit* u = static_cast<LeabraTdUnit*>(un);
  u->p_act_p = u->act_p;
  u->p_act_m = u->act_m;
  u->trace = lambda * u->trace + u->act_p;
}

TA_TYPE_REG(LeabraTdUnit, LeabraUnit, "Leabra unit with temporal-differences variables for prior activation states",
            "DMEM_SHARE_SETS_5 CAT_Leabra") {
  reg.Member(&LeabraTdUnit::p_act_m, "p_act_m", "VIEW_HOT", "minus phase activation of the previous trial");
  reg.Member(&LeabraTdUnit::trace, "trace", "VIEW_HOT",
             "trace of activation states (plus phase), the sending activation in TD learning");
}

TA_TYPE_REG(LeabraTdUnitSpec, LeabraUnitSpec, "Leabra unit with temporal-differences variables for prior activation states",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&LeabraTdUnitSpec::lambda, "lambda", "",
             "delta-lambda parameter, decay of the trace from trial to trial -- should also contain the discount "
             "factor (as in the TD reward integration layer)");
}
