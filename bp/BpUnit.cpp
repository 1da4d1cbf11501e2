#include "BpUnit.h"

#include "BpNetwork.h"
#include "BpUnitSpec.h"

// a BpUnit gets its spec from a layer whose unit spec accepts it: the spec is a BpUnitSpec
// unless someone set a plain one by hand, which the steps below leave alone
static BpUnitSpec* BpSpec(const BpUnit* u) {
  UnitSpec* us = u->GetUnitSpec();
  return us && us->InheritsFrom(BpUnitSpec::StatTypeDef()) ? static_cast<BpUnitSpec*>(us) : nullptr;
}

void BpUnit::SetCurLrate(int epoch) {
  if (BpUnitSpec* us = BpSpec(this)) us->SetCurLrate(this, epoch);
}
void BpUnit::Compute_Error(BpNetwork* net, int thread_no) {
  if (BpUnitSpec* us = BpSpec(this)) us->Compute_Error(this, net, thread_no);
}
void BpUnit::Compute_dEdA(BpNetwork* net, int thread_no) {
  if (BpUnitSpec* us = BpSpec(this)) us->Compute_dEdA(this, net, thread_no);
}
void BpUnit::Compute_dEdNet(BpNetwork* net, int thread_no) {
  if (BpUnitSpec* us = BpSpec(this)) us->Compute_dEdNet(this, net, thread_no);
}
void BpUnit::Compute_dEdA_dEdNet(BpNetwork* net, int thread_no) {
  BpUnitSpec* us = BpSpec(this);
  if (!us) return;
  us->Compute_dEdA(this, net, thread_no);
  us->Compute_Error(this, net, thread_no);
  us->Compute_dEdNet(this, net, thread_no);
  if (net) net->SetdEdNetFlat(flat_idx, dEdNet);
}
void BpUnit::Compute_dEdA_dEdNet_Thr(Network* net, int thread_no) {
  // the manager only runs this for a BpNetwork's units
  Compute_dEdA_dEdNet(static_cast<BpNetwork*>(net), thread_no);
}

TA_TYPE_REG(BpUnit, Unit, " standard feed-forward Bp unit", "CAT_Bp") {
  reg.Member(&BpUnit::err, "err", "VIEW_HOT", "this is E, not dEdA");
  reg.Member(&BpUnit::dEdA, "dEdA", "LABEL_dEdA VIEW_HOT", "error wrt activation");
  reg.Member(&BpUnit::dEdNet, "dEdNet", "LABEL_dEdNet VIEW_HOT", "error wrt net input");
  reg.Method(&BpUnit::SetCurLrate, "SetCurLrate", "CAT_Learning", "set current learning rate based on epoch",
             {"epoch"});
  reg.Method(&BpUnit::Compute_Error, "Compute_Error", "CAT_Learning", "compute error (only on target units)",
             {"net", "thread_no"}, {"-1"});
  reg.Method(&BpUnit::Compute_dEdA, "Compute_dEdA", "CAT_Learning", "compute derivative of error wrt activation",
             {"net", "thread_no"}, {"-1"});
  reg.Method(&BpUnit::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning", "compute derivative of error wrt net input",
             {"net", "thread_no"}, {"-1"});
  reg.Method(&BpUnit::Compute_dEdA_dEdNet, "Compute_dEdA_dEdNet", "CAT_Learning",
             "compute derivatives of error wrt activation and net input (backpropagate)", {"net", "thread_no"},
             {"-1"});
}
