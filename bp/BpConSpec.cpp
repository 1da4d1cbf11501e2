/*
 * Carries out learning on backpropagation connections, from error signal to changed weight. In a
 * trial, Compute_dEdA gives a sending unit the weighted error of its receivers, Compute_dWt adds
 * error times sender activation into each connection's DWT, and Compute_Weights then turns DWT
 * into a weight step using decay, momentum and learning rate. Bias weights take the same route
 * through the two B_ methods. The update rules read cur_lrate and momentum_c, which are derived
 * values: SetCurLrate refreshes the first and the update after edit the second. Groups that own
 * their value arrays get fast array loops, while the others are reached one connection at a time
 * through pointers.
 */
#include "BpConSpec.h"

#include <algorithm>
#include <cmath>

#include "BpCon.h"
#include "BpKernels.h"
#include "BpNetwork.h"
#include "ConKernels.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpUnit.h"
#include "Network.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "RecvCons.h"
#include "taMisc.h"

// Decay goes into dwt, not straight into the weight, so learning rate and momentum act on it too.
// With decay 0.01 and wt 0.5, dwt drops by 0.005.
void Bp_Simple_WtDecay(BpConSpec* spec, float& wt, float& dwt) { dwt -= spec->decay * wt; }

// Weight elimination: the gradient of decay * wt^2 / (1 + wt^2) is 2 wt / (1 + wt^2)^2, so the
// change pulls every weight towards zero from either side.
void Bp_WtElim_WtDecay(BpConSpec* spec, float& wt, float& dwt) {
  // The squared denominator makes large weights decay far less: wt 1 gives 2 / 4 = 0.5 times
  // decay, wt 3 gives 6 / 100 = 0.06 times decay.
  const float denom = 1.0f + wt * wt;
  dwt -= spec->decay * 2.0f * wt / (denom * denom);
}

// the named function list BpConSpec_WtDecay
static const BpConSpec::WtDecayFunEntry kWtDecayFuns[] = {
    {"Bp_Simple_WtDecay", &Bp_Simple_WtDecay, " Simple weight decay (subtract decay*wt)"},
    {"Bp_WtElim_WtDecay", &Bp_WtElim_WtDecay, " Weight elimination (Rumelhart) weight decay"},
};

const BpConSpec::WtDecayFunEntry* BpConSpec::WtDecayFuns(int& n) {
  // The count comes from the table itself, so a new entry needs no second edit here.
  n = (int)(sizeof(kWtDecayFuns) / sizeof(kWtDecayFuns[0]));
  return kWtDecayFuns;
}

// An empty name switches decay off; an unknown one reports an error and returns false with the
// earlier decay_fun still in place.
bool BpConSpec::SetDecayFunName(const taString& fun_name) {
  if (fun_name.empty()) {
    decay_fun = nullptr;
    return true;
  }
  const WtDecayFunEntry* e = FindNamedFun(kWtDecayFuns, fun_name);
  if (TestError(!e, "SetDecayFunName", "no function named:", fun_name, "in BpConSpec_WtDecay")) return false;
  decay_fun = e->fun;
  return true;
}

taString BpConSpec::GetDecayFunName() const { return NamedFunName(kWtDecayFuns, decay_fun); }

void BpConSpec::Initialize() {
  // The update rules need a pdw value beside weight and dwt, which the plain Connection type does
  // not promise.
  min_obj_type = BpCon::StatTypeDef();
  lrate = 0.2f;
  cur_lrate = 0.2f;
  lrate_sched.interpolate = false;
  momentum = 0.0f;
  momentum_type = BEFORE_LRATE;
  // derived: kept at 1 - momentum from the start, so a fresh NORMALIZED spec learns at full rate
  momentum_c = 1.0f;
  decay = 0.0f;
  decay_fun = nullptr;
}

void BpConSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(BpConSpec::StatTypeDef());
}

// The derived cur_lrate and momentum_c are copied as well, so a copy learns at the same rates
// before any edit or schedule step.
void BpConSpec::Copy_(const BpConSpec& cp) {
  lrate = cp.lrate;
  cur_lrate = cp.cur_lrate;
  lrate_sched = cp.lrate_sched;
  momentum = cp.momentum;
  momentum_type = cp.momentum_type;
  momentum_c = cp.momentum_c;
  decay = cp.decay;
  decay_fun = cp.decay_fun;
}

void BpConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  lrate_sched.UpdateAfterEdit_NoGui();
  // Code that sets momentum directly must run the update after edit, or NORMALIZED keeps using the
  // old factor. Momentum 0.9 gives 0.1 here.
  momentum_c = 1.0f - momentum;
}

void BpConSpec::Defaults_impl() {
  lrate = 0.2f;
  cur_lrate = 0.2f;
  momentum = 0.0f;
  momentum_type = BEFORE_LRATE;
  momentum_c = 0.1f;   // the update after edit that follows sets 1 - momentum
  decay = 0.0f;
  decay_fun = nullptr;
  lrate_sched.interpolate = false;
}

// a group whose connection type has no pdw (not a BpCon) keeps its values untouched there
static inline bool HasPdw(const BaseCons* cg) { return cg->PtrCons() || cg->NConVars() > BpConSpec::PDW; }

// Clearing pdw along with the base initialisation stops a fresh weight from inheriting momentum
// from earlier training.
void BpConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  ConSpec::C_Init_Weights(cg, idx, ru, su, net);
  if (HasPdw(cg)) cg->Cn(idx, PDW, net) = 0.0f;
}

void BpConSpec::Init_Weights(RecvCons* cg, Unit* ru, Network* net) {
  // The short path below writes whole arrays at once. The base class takes over when the
  // projection spec has init_wts set, when the group does not own its values or has no WT
  // variable, or when OwnConInit turns this spec down.
  ProjectionSpec* ps = cg->prjn ? cg->prjn->GetPrjnSpec() : nullptr;
  if ((ps && ps->init_wts) || !cg->OwnCons() || cg->NConVars() <= WT || !BpSteps::OwnConInit(this)) {
    ConSpec::Init_Weights(cg, ru, net);
    return;
  }
  float* wts = cg->OwnCnVar(WT);
  // With Random::NONE the present weights stay as they are, but the limits below still apply to
  // them.
  if (rnd.type != Random::NONE) rnd.GenArray(wts, cg->size, -1);
  if (wt_limits.type != WeightLimits::NONE)
    for (int i = 0; i < cg->size; ++i) wt_limits.ApplyLimits(wts[i]);
  if (HasPdw(cg)) std::fill(cg->OwnCnVar(PDW), cg->OwnCnVar(PDW) + cg->size, 0.0f);
  Init_dWt(cg, ru, net);
  // Symmetry comes last, when this group's weights have been drawn and limited.
  ApplySymmetry(cg, ru, net);
}

void BpConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  // made already by this trial's backward pass (BpNetwork::Compute_dEdA_Gather)
  if (auto* bnet = dynamic_cast<BpNetwork*>(net); bnet && !bnet->dwt_done.empty() && bnet->DwtDone(cg->prjn)) return;
  BpUnit* bu = BpUnit::FromUnit(ru);
  // A receiver of another unit type has no dEdNet, so its connections gather nothing.
  if (!bu) return;
  const float dedn = bu->dEdNet;
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    float* dwts = cg->OwnCnVar(DWT);
    if (const float* acts = net->ActFlat()) {
      // A start of 0 or more means the senders lie side by side in the flat activations, so the
      // kernel can run straight through them; otherwise each one is looked up by its index.
      const int st = cg->ContigUnStart();
      if (st >= 0) ConKernels::Axpy(dedn, acts + st, dwts, cg->size);
      else ConKernels::AxpyGather(dedn, acts, un_idx, dwts, cg->size);
      return;
    }
    // Without a flat activation array the values are read from the unit objects, with the same
    // result.
    Unit** flat = net->units_flat.Els();
    for (int i = 0; i < cg->size; ++i) dwts[i] += dedn * flat[un_idx[i]]->act;
  } else {
    Unit** flat = net->units_flat.Els();
    for (int i = 0; i < cg->size; ++i) cg->PtrCn(i, DWT, net) += dedn * flat[un_idx[i]]->act;
  }
}

// Expresses the three momentum rules as two factors, so that one kernel serves them all: dc goes
// with the new dwt and wc with the step onto the weight. With cur_lrate 0.2 and momentum 0.9,
// AFTER_LRATE gives 0.2 and 1, BEFORE_LRATE 1 and 0.2, NORMALIZED 0.1 and 0.2.
bool BpConSpec::UpdateFactors(float& dc, float& wc) const {
  switch (momentum_type) {
    case AFTER_LRATE: dc = cur_lrate; wc = 1.0f; return true;
    case BEFORE_LRATE: dc = 1.0f; wc = cur_lrate; return true;
    case NORMALIZED: dc = momentum_c; wc = cur_lrate; return true;
  }
  return false;   // not a rule: the connections keep their values
}

void BpConSpec::Compute_Weights_arrays(float* wts, float* dwts, float* pdws, int n) {
  float dc, wc;
  // Leaving before the decay loop matters: an unknown rule must not change dwts either.
  if (!UpdateFactors(dc, wc)) return;
  // the decay of each connection reads only its own values: all of it first, then the rule
  if (decay_fun)
    for (int i = 0; i < n; ++i) (*decay_fun)(this, wts[i], dwts[i]);
  BpKernels::Update(dc, momentum, wc, wts, dwts, pdws, n);
}

void BpConSpec::Compute_Weights(RecvCons* cg, Unit* ru, Network* net) {
  // Momentum has nowhere to live without pdw, so such a group is skipped entirely, limits
  // included.
  if (!HasPdw(cg)) return;
  if (cg->OwnCons()) {
    Compute_Weights_arrays(cg->OwnCnVar(WT), cg->OwnCnVar(DWT), cg->OwnCnVar(PDW), cg->size);
  } else {
    // Pointer groups have no continuous arrays to hand to the kernel, so the rule is applied to
    // one connection at a time.
    const MomentumType mt = momentum_type;
    for (int i = 0; i < cg->size; ++i) {
      float& wt = cg->PtrCn(i, WT, net);
      float& dwt = cg->PtrCn(i, DWT, net);
      float& pdw = cg->PtrCn(i, PDW, net);
      if (mt == AFTER_LRATE) C_AFT_Compute_Weights(wt, dwt, pdw);
      else if (mt == BEFORE_LRATE) C_BEF_Compute_Weights(wt, dwt, pdw);
      else C_NRM_Compute_Weights(wt, dwt, pdw);
    }
  }
  // Limits follow the step in both layouts, so a weight that overshoots is pulled back before it
  // is next used.
  ApplyLimits(cg, ru, net);
}

// Returns the sum of weight times receiver dEdNet over the group: weights 0.5 and -0.2 with errors
// 0.4 and 0.5 give 0.2 - 0.1 = 0.1. The receivers' dEdNet must therefore be computed first.
float BpConSpec::Compute_dEdA(BpSendCons* cg, BpUnit* su, Network* net) {
  // An empty group adds no error, and this exit also lets the type test below read the first
  // index.
  if (cg->size == 0) return 0.0f;
  BpNetwork* bnet = net->InheritsFrom(BpNetwork::StatTypeDef()) ? static_cast<BpNetwork*>(net) : nullptr;
  // dedn can be non-null only if bnet is, so testing dedn also guards the reads through bnet. The
  // stored sum counts only when its generation matches the network's; an older one is summed
  // afresh.
  const float* dedn = bnet ? bnet->dEdNetFlat() : nullptr;
  // summed already by the backward pass's dense gather (receivers that are no BpUnits have
  // a dEdNet of 0 there)
  if (dedn && cg->gather_gen == bnet->gather_gen) return cg->dEdA_gather;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  // all receivers sit in one layer: one type test covers the group
  if (!BpUnit::FromUnit(flat[un_idx[0]])) return 0.0f;
  float rval = 0.0f;
  // This branch serves both storage layouts, as ownership is tested only after it.
  if (dedn) {
    for (int i = 0; i < cg->size; ++i) rval += cg->Cn(i, WT, net) * dedn[un_idx[i]];
  } else if (cg->OwnCons()) {
    const float* wts = cg->OwnCnVar(WT);
    // The cast relies on the type test of the first receiver above.
    for (int i = 0; i < cg->size; ++i) rval += wts[i] * static_cast<BpUnit*>(flat[un_idx[i]])->dEdNet;
  } else {
    for (int i = 0; i < cg->size; ++i) rval += cg->PtrCn(i, WT, net) * static_cast<BpUnit*>(flat[un_idx[i]])->dEdNet;
  }
  return rval;
}

// A bias acts like a sender whose activation is 1, so the receiver's dEdNet is added unscaled.
void BpConSpec::B_Compute_dWt(RecvCons* bias, BpUnit* ru) {
  if (!bias || !ru || bias->size < 1 || !bias->OwnCons()) return;
  bias->OwnCn(0, DWT) += ru->dEdNet;
}

void BpConSpec::B_Compute_Weights(RecvCons* bias, BpUnit* ru) {
  if (!bias || bias->size < 1 || !bias->OwnCons() || bias->NConVars() <= PDW) return;
  float& wt = bias->OwnCn(0, WT);
  float& dwt = bias->OwnCn(0, DWT);
  float& pdw = bias->OwnCn(0, PDW);
  // An unknown momentum_type takes no step here, though the weight is still limited below.
  switch (momentum_type) {
    case AFTER_LRATE: C_AFT_Compute_Weights(wt, dwt, pdw); break;
    case BEFORE_LRATE: C_BEF_Compute_Weights(wt, dwt, pdw); break;
    case NORMALIZED: C_NRM_Compute_Weights(wt, dwt, pdw); break;
  }
  wt_limits.ApplyLimits(wt);
}

void BpConSpec::LogLrateSched(int epcs_per_step, float n_steps) {
  // the count comes from a float argument (scripts, dialogs): refuse what cannot be a count
  if (TestError(!std::isfinite(n_steps) || n_steps < 0.0f || n_steps > 100000.0f, "LogLrateSched",
                "n_steps must be between 0 and 100000, got:", taString(n_steps)))
    return;
  static const float log_vals[3] = {1.0f, 0.5f, 0.2f};
  // A fraction is cut off, so 7.9 gives 7 steps, and 0 leaves the schedule empty.
  const int n = (int)n_steps;
  lrate_sched.SetSize(n);
  for (int i = 0; i < n; ++i) {
    SchedItem* it = lrate_sched.FastEl(i);
    it->start_ctr = i * epcs_per_step;
    // The remainder picks 1, 0.5 or 0.2 and the whole-number quotient picks the decade. For i = 4
    // that is 0.5 times 0.1 = 0.05, starting at epoch 200 when there are 50 epochs per step.
    it->start_val = log_vals[i % 3] * std::pow(10.0f, -(float)(i / 3));
  }
  UpdateAfterEdit();
}

void BpConSpec::SetCurLrate(int epoch) { cur_lrate = lrate * lrate_sched.GetVal(epoch); }

TA_TYPE_REG(BpConSpec, ConSpec, " Bp connection specifications", "EXT_spec CAT_Bp") {
  taNamedFunOps<BpWtDecayFun, 2, kWtDecayFuns>::Register("BpConSpec_WtDecay");   // decay_fun is saved by name
  // The numbers given for both enums must agree with those in the class, and PDW is also the
  // position of pdw among a group's variables.
  reg.Enum<BpConSpec::BpConVars>("BpConVars", {{"PDW", 2, "previous delta-weight change"}});
  reg.Enum<BpConSpec::MomentumType>("MomentumType",
                                    {{"AFTER_LRATE", 0, "apply momentum after learning rate"},
                                     {"BEFORE_LRATE", 1, "apply momentum before learning rate"},
                                     {"NORMALIZED", 2, "like BEFORE, but normalize direction to unit length"}});
  reg.Member(&BpConSpec::lrate, "lrate", "", "learning rate");
  reg.Member(&BpConSpec::cur_lrate, "cur_lrate", "READ_ONLY NO_INHERIT SHOW",
             "current actual learning rate = lrate * lrate_sched current value (* 1 if no lrate_sched)");
  reg.Member(&BpConSpec::lrate_sched, "lrate_sched", "",
             "schedule of learning rate over training epochs (multiplies lrate!)");
  reg.Member(&BpConSpec::momentum, "momentum", "", "momentum factor");
  reg.Member(&BpConSpec::momentum_type, "momentum_type", "CONDEDIT_OFF_momentum:0", "which update rule is used");
  reg.Member(&BpConSpec::momentum_c, "momentum_c", "READ_ONLY", "complement of momentum (for NORMALIZED)");
  reg.Member(&BpConSpec::decay, "decay", "", "decay rate (before lrate and momentum)");
  // The LIST_ entry must carry the same list name as the registration at the top of this block.
  reg.Member(&BpConSpec::decay_fun, "decay_fun", "CONDEDIT_OFF_decay:0 LIST_BpConSpec_WtDecay",
             "the weight decay function to use");
  reg.Method(&BpConSpec::SetDecayFunName, "SetDecayFunName", "CAT_Learning",
             "choose decay_fun by its name in the list BpConSpec_WtDecay (empty = none)", {"fun_name"});
  reg.Method(&BpConSpec::GetDecayFunName, "GetDecayFunName", "CAT_Learning", "name of decay_fun (empty = none)");
  reg.Method(&BpConSpec::C_Init_Weights, "C_Init_Weights", "CAT_Learning", "initial values of one connection",
             {"cg", "idx", "ru", "su", "net"});
  reg.Method(&BpConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute the delta-weight change",
             {"cg", "ru", "net"});
  reg.Method(&BpConSpec::Compute_Weights, "Compute_Weights", "CAT_Learning",
             "update weights (ie. add delta-wt to wt, zero delta-wt)", {"cg", "ru", "net"});
  reg.Method(&BpConSpec::Compute_dEdA, "Compute_dEdA", "CAT_Learning", "get error from units I send to",
             {"cg", "su", "net"});
  reg.Method(&BpConSpec::B_Compute_dWt, "B_Compute_dWt", "CAT_Learning", "Compute dE with respect to the weights",
             {"bias", "ru"});
  reg.Method(&BpConSpec::B_Compute_Weights, "B_Compute_Weights", "CAT_Learning", "update weights for bias connection",
             {"bias", "ru"});
  // The values 50 and 7 yield a schedule that reaches 0.01 at epoch 300.
  reg.Method(&BpConSpec::LogLrateSched, "LogLrateSched", "BUTTON CAT_Learning",
             "establish a logarithmic learning rate schedule with given total number of steps (including first "
             "step at lrate) and epochs per step: numbers go down as 1, .5, .2, .1, .05, .02, .01, etc.",
             {"epcs_per_step", "n_steps"}, {"50", "7"});
  reg.Method(&BpConSpec::SetCurLrate, "SetCurLrate", "CAT_Learning", "set current learning rate based on schedule given epoch",
             {"epoch"});
}
