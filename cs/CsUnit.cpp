/*
 * Forwards the settling and learning steps of a unit to the spec it uses at the time of the call.
 * The unit holds the state and the spec holds the rule, so one spec can serve many units. Order
 * matters to the state passed between steps: PhaseInit sets the external-input flag that the clamp
 * steps read, and PostSettle stores the activation once settling has ended.
 */
#include "CsUnit.h"

#include "CsNetwork.h"
#include "CsUnitSpec.h"

// Gives null when the unit has no spec or one outside the CsUnitSpec family; each forwarder below
// then leaves the unit untouched.
static CsUnitSpec* CsSpec(const CsUnit* u) {
  UnitSpec* us = u->GetUnitSpec();
  return us && us->InheritsFrom(CsUnitSpec::StatTypeDef()) ? static_cast<CsUnitSpec*>(us) : nullptr;
}

void CsUnit::Compute_ClampAct(CsNetwork* net) {
  if (CsUnitSpec* us = CsSpec(this)) us->Compute_ClampAct(this, net);
}
void CsUnit::Compute_ClampNet(CsNetwork* net) {
  if (CsUnitSpec* us = CsSpec(this)) us->Compute_ClampNet(this, net);
}
void CsUnit::DecayState(CsNetwork* net) {
  if (CsUnitSpec* us = CsSpec(this)) us->DecayState(this, net);
}
void CsUnit::PhaseInit(CsNetwork* net) {
  if (CsUnitSpec* us = CsSpec(this)) us->PhaseInit(this, net);
}
void CsUnit::PostSettle(CsNetwork* net) {
  if (CsUnitSpec* us = CsSpec(this)) us->PostSettle(this, net);
}
void CsUnit::Aggregate_dWt(CsNetwork* net, int thread_no) {
  if (CsUnitSpec* us = CsSpec(this)) us->Aggregate_dWt(this, net, thread_no);
}
// Takes a plain Network to fit the manager's signature; the cast is unchecked, so another kind of
// network must not be passed.
void CsUnit::Aggregate_dWt_Thr(Network* net, int thread_no) {
  // the manager only runs this for a CsNetwork's units
  Aggregate_dWt(static_cast<CsNetwork*>(net), thread_no);
}

TA_TYPE_REG(CsUnit, Unit, "constraint satisfaction unit", "CAT_Cs") {
  reg.Member(&CsUnit::da, "da", "VIEW_HOT", "delta-activation (or net input) value");
  reg.Member(&CsUnit::prv_net, "prv_net", "NO_VIEW", "previous net input");
  reg.Member(&CsUnit::clmp_net, "clmp_net", "NO_VIEW", "net input from hard_fast_clamp");
  reg.Member(&CsUnit::act_m, "act_m", "VIEW_HOT", "minus phase activation");
  reg.Member(&CsUnit::act_p, "act_p", "VIEW_HOT", "plus phase activation");
  reg.Member(&CsUnit::n_dwt_aggs, "n_dwt_aggs", "", "number of delta-weight aggregations performed");
  reg.Method(&CsUnit::Compute_ClampAct, "Compute_ClampAct", "CAT_Activation",
             "hard-fast-clamp inputs (at start of settling)", {"net"});
  reg.Method(&CsUnit::Compute_ClampNet, "Compute_ClampNet", "CAT_Activation",
             "compute net input from clamped inputs (at start of settling)", {"net"});
  reg.Method(&CsUnit::DecayState, "DecayState", "CAT_Activation", "decay activation states towards initial values",
             {"net"});
  reg.Method(&CsUnit::PhaseInit, "PhaseInit", "CAT_Activation",
             "initialize external inputs based on phase information", {"net"});
  reg.Method(&CsUnit::PostSettle, "PostSettle", "CAT_Activation", "set stuff after settling is over", {"net"});
  // The "-1" repeats the header's default for thread_no, and the two have to change together.
  reg.Method(&CsUnit::Aggregate_dWt, "Aggregate_dWt", "CAT_Learning", "aggregate delta weight changes",
             {"net", "thread_no"}, {"-1"});
}
