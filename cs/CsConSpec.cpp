/*
 * Learns from the contrast between two phases. Aggregate_dWt adds signed coproducts into dwt_agg,
 * Compute_dWt moves their average into dwt, and Compute_Weights turns dwt into a weight step and
 * clears it. They must run in that order, since the later two consume what the step before left in
 * the connection. Biases take the same route through the B_ methods, and each stage skips groups
 * that lack the variables it needs.
 */
#include "CsConSpec.h"

#include "CsCon.h"
#include "CsNetwork.h"
#include "CsRecvCons.h"
#include "CsUnit.h"
#include "Network.h"
#include "RecvCons.h"
#include "taMisc.h"

void Cs_Simple_WtDecay(CsConSpec* spec, float& wt, float& dwt) { dwt -= spec->decay * wt; }

// weight elimination: 2 wt^2 / (1 + wt^2)^2 is never negative, so it lowers every non-zero
// weight whatever its sign
void Cs_WtElim_WtDecay(CsConSpec* spec, float& wt, float& dwt) {
  // The pull is strongest at a weight of 1 and fades for large ones: as multiples of decay, it is
  // 2/4 = 0.5 at weight 1 but 18/100 = 0.18 at weight 3.
  const float denom = 1.0f + wt * wt;
  dwt -= spec->decay * 2.0f * wt * wt / (denom * denom);
}

static const CsConSpec::WtDecayFunEntry kWtDecayFuns[] = {
    {"Cs_Simple_WtDecay", &Cs_Simple_WtDecay, "Simple weight decay (subtract decay*wt)"},
    {"Cs_WtElim_WtDecay", &Cs_WtElim_WtDecay, "Weight elimination weight decay"},
};

const CsConSpec::WtDecayFunEntry* CsConSpec::WtDecayFuns(int& n) {
  n = (int)(sizeof(kWtDecayFuns) / sizeof(kWtDecayFuns[0]));
  return kWtDecayFuns;
}

bool CsConSpec::SetDecayFunName(const taString& fun_name) {
  if (fun_name.empty()) {
    decay_fun = nullptr;
    return true;
  }
  const WtDecayFunEntry* e = FindNamedFun(kWtDecayFuns, fun_name);
  // An unknown name is reported and leaves the current decay_fun in place.
  if (TestError(!e, "SetDecayFunName", "no function named:", fun_name, "in CsConSpec_WtDecay")) return false;
  decay_fun = e->fun;
  return true;
}

taString CsConSpec::GetDecayFunName() const { return NamedFunName(kWtDecayFuns, decay_fun); }

void CsConSpec::Initialize() {
  min_obj_type = CsCon::StatTypeDef();
  wt_limits.sym = true;
  lrate = 0.01f;
  momentum = 0.0f;
  momentum_c = 1.0f;
  decay = 0.0f;
  decay_fun = nullptr;
}

void CsConSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(CsConSpec::StatTypeDef());
}

void CsConSpec::Copy_(const CsConSpec& cp) {
  lrate = cp.lrate;
  momentum = cp.momentum;
  momentum_c = cp.momentum_c;
  decay = cp.decay;
  decay_fun = cp.decay_fun;
}

void CsConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // momentum_c is derived, so an edit of momentum has to refresh it: 0.9 gives 0.1.
  momentum_c = 1.0f - momentum;
}

void CsConSpec::Defaults_impl() {
  lrate = 0.01f;
  momentum = 0.0f;
  momentum_c = 1.0f;
  decay = 0.0f;
  decay_fun = nullptr;
}

// A group that owns its connections needs at least four variables, as DWT_AGG has index 3; a
// pointer group is accepted without a count.
bool CsConSpec::HasCsVars(const BaseCons* cg) { return cg->PtrCons() || cg->NConVars() > DWT_AGG; }

void CsConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  ConSpec::C_Init_Weights(cg, idx, ru, su, net);
  if (!HasCsVars(cg)) return;
  cg->Cn(idx, PDW, net) = 0.0f;
  cg->Cn(idx, DWT_AGG, net) = 0.0f;
}

void CsConSpec::C_Init_dWt(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  // PDW is left alone, so clearing pending changes keeps the momentum history; resetting it is
  // left to weight initialization.
  cg->Cn(idx, DWT, net) = 0.0f;
  if (HasCsVars(cg)) cg->Cn(idx, DWT_AGG, net) = 0.0f;
}

bool CsConSpec::Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<CsConSpec>() & PLAIN_WEIGHTS) || !DrawWeights_Group(cg, net)) return false;
  // Has to clear the same variables as C_Init_Weights, so that both paths leave a group in the
  // same state.
  if (HasCsVars(cg)) {
    FillConVar(cg, PDW, 0.0f, net);
    FillConVar(cg, DWT_AGG, 0.0f, net);
  }
  return true;
}

bool CsConSpec::Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) {
  // An owning group with no DWT slot is refused, as the fill below would have nowhere to write.
  if (!(KeptInitSteps<CsConSpec>() & PLAIN_DWT) || (cg->OwnCons() && cg->NConVars() <= DWT)) return false;
  FillConVar(cg, DWT, 0.0f, net);
  if (HasCsVars(cg)) FillConVar(cg, DWT_AGG, 0.0f, net);
  return true;
}

void CsConSpec::Aggregate_dWt(CsRecvCons* cg, CsUnit* ru, CsNetwork* net, float phase) {
  if (!HasCsVars(cg)) return;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  const float ru_act = ru->act;
  if (cg->OwnCons()) {
    float* aggs = cg->OwnCnVar(DWT_AGG);
    for (int i = 0; i < cg->size; ++i) C_Aggregate_dWt(aggs[i], flat[un_idx[i]]->act, ru_act, phase);
  } else {
    for (int i = 0; i < cg->size; ++i)
      C_Aggregate_dWt(cg->PtrCn(i, DWT_AGG, net), flat[un_idx[i]]->act, ru_act, phase);
  }
}

void CsConSpec::B_Aggregate_dWt(RecvCons* bias, CsUnit* ru, float phase) {
  if (!bias || bias->size < 1 || !bias->OwnCons() || bias->NConVars() <= DWT_AGG) return;
  // A bias has no sender, so its coproduct is the receiver's act times the phase, as if the
  // sender's act were 1.
  bias->OwnCn(0, DWT_AGG) += phase * ru->act;
}

void CsConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  CsUnit* cu = CsUnit::FromUnit(ru);
  // no aggregation to average: leave dwt as it is rather than divide by zero
  if (!cu || cu->n_dwt_aggs <= 0 || !HasCsVars(cg)) return;
  // Averaging keeps the size of the change independent of the number of aggregations: a dwt_agg of
  // 0.4 over 2 aggregations adds 0.2 to dwt. The kernel then zeroes dwt_agg, so a repeated call
  // adds nothing, while dwt goes on summing until the weights are updated.
  const float n = (float)cu->n_dwt_aggs;
  if (cg->OwnCons()) {
    float* aggs = cg->OwnCnVar(DWT_AGG);
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(aggs[i], dwts[i], n);
  } else {
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(cg->PtrCn(i, DWT_AGG, net), cg->PtrCn(i, DWT, net), n);
  }
}

void CsConSpec::B_Compute_dWt(RecvCons* bias, CsUnit* ru) {
  if (!bias || !ru || ru->n_dwt_aggs <= 0 || bias->size < 1 || !bias->OwnCons() || bias->NConVars() <= DWT_AGG)
    return;
  C_Compute_dWt(bias->OwnCn(0, DWT_AGG), bias->OwnCn(0, DWT), (float)ru->n_dwt_aggs);
}

void CsConSpec::Compute_Weights(RecvCons* cg, Unit* ru, Network* net) {
  if (!HasCsVars(cg)) return;
  if (cg->OwnCons()) {
    // Decay changes dwt first, then momentum folds it into pdw, then lrate scales the step: with
    // momentum 0.9, pdw 0.5, dwt 0.2 and no decay, pdw becomes 0.65 and an lrate of 0.01 moves the
    // weight by 0.0065.
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    float* pdws = cg->OwnCnVar(PDW);
    for (int i = 0; i < cg->size; ++i) C_Compute_Weights(wts[i], dwts[i], pdws[i]);
  } else {
    for (int i = 0; i < cg->size; ++i)
      C_Compute_Weights(cg->PtrCn(i, WT, net), cg->PtrCn(i, DWT, net), cg->PtrCn(i, PDW, net));
  }
  // Limits come last, because the step above can carry a weight out of its range.
  ApplyLimits(cg, ru, net);
}

void CsConSpec::B_Compute_Weights(RecvCons* bias, Unit* ru) {
  if (!bias || bias->size < 1 || !bias->OwnCons() || bias->NConVars() <= PDW) return;
  float& wt = bias->OwnCn(0, WT);
  C_Compute_Weights(wt, bias->OwnCn(0, DWT), bias->OwnCn(0, PDW));
  switch (wt_limits.type) {
    case WeightLimits::GT_MIN: wt_limits.ApplyMinLimit(wt); break;
    case WeightLimits::LT_MAX: wt_limits.ApplyMaxLimit(wt); break;
    case WeightLimits::MIN_MAX:
      wt_limits.ApplyMinLimit(wt);
      wt_limits.ApplyMaxLimit(wt);
      break;
    default: break;
  }
}

TA_TYPE_REG(CsConSpec, ConSpec, "constraint satisfaction connection specifications", "EXT_spec CAT_Cs") {
  // The count 2 must follow the number of entries in kWtDecayFuns.
  taNamedFunOps<CsWtDecayFun, 2, kWtDecayFuns>::Register("CsConSpec_WtDecay");   // decay_fun is saved by name
  // These numbers repeat the enum values in the header and must change with them.
  reg.Enum<CsConSpec::CsConVars>("CsConVars", {{"PDW", 2, "previous delta weight"},
                                               {"DWT_AGG", 3, "for aggregating the outer products"}});
  reg.Member(&CsConSpec::lrate, "lrate", "", "learning rate");
  reg.Member(&CsConSpec::momentum, "momentum", "", "momentum for change in weights");
  reg.Member(&CsConSpec::momentum_c, "momentum_c", "READ_ONLY", "complement of momentum");
  reg.Member(&CsConSpec::decay, "decay", "", "decay rate (before lrate and momentum)");
  reg.Member(&CsConSpec::decay_fun, "decay_fun", "CONDEDIT_OFF_decay:0 LIST_CsConSpec_WtDecay",
             "the weight decay function to use");
  reg.Method(&CsConSpec::SetDecayFunName, "SetDecayFunName", "CAT_Learning",
             "choose decay_fun by its name in the list CsConSpec_WtDecay (empty = none)", {"fun_name"});
  reg.Method(&CsConSpec::GetDecayFunName, "GetDecayFunName", "CAT_Learning", "name of decay_fun (empty = none)");
  reg.Method(&CsConSpec::Aggregate_dWt, "Aggregate_dWt", "CAT_Learning", "aggregate coproducts",
             {"cg", "ru", "net", "phase"});
  reg.Method(&CsConSpec::B_Aggregate_dWt, "B_Aggregate_dWt", "CAT_Learning", "aggregate coproducts",
             {"bias", "ru", "phase"});
  reg.Method(&CsConSpec::B_Compute_dWt, "B_Compute_dWt", "CAT_Learning", "compute bias weight change", {"bias", "ru"});
  reg.Method(&CsConSpec::B_Compute_Weights, "B_Compute_Weights", "CAT_Learning", "update bias weight", {"bias", "ru"});
}
