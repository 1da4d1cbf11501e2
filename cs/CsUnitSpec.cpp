/*
 * Carries a constraint-satisfaction unit through settling and learning. PhaseInit decides whether
 * a target unit is driven from outside, and the clamp steps read that choice, so it has to run
 * before them. Compute_Netin then fills net, and Compute_Act turns it into act through the virtual
 * Compute_Act_impl and clips the result. PostSettle keeps the settled act for its phase,
 * Aggregate_dWt hands the phase to the connection specs, and Compute_dWt closes the round and
 * restarts the count. Activations and counts live on the CsUnit, while the spec holds the
 * parameters.
 */
#include "CsUnitSpec.h"

#include <cmath>

#include "CsCon.h"
#include "CsConSpec.h"
#include "CsNetwork.h"
#include "CsRecvCons.h"
#include "CsUnit.h"
#include "DataTable.h"
#include "Layer.h"
#include "Projection.h"
#include "taMisc.h"

namespace {
// True when the unit owns a bias record that can be read; Compute_Netin takes element 0 only after
// this check.
inline bool HasBias(const Unit* u) { return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0; }
// a receiving group whose sending layer exists and is not lesioned
inline bool RecvActive(const RecvCons* cg) {
  return cg->size > 0 && cg->prjn && !cg->prjn->FromLesioned() && cg->GetConSpec();
}
// Uses prjn without testing it, so RecvActive must have passed first. The flag read is the sending
// layer's, so a group counts as clamped or not as a whole.
inline bool FromExt(const RecvCons* cg) {
  const Layer* fm = cg->prjn->from.ptr();
  return fm && (fm->ext_flag & Unit::EXT);
}
// With limits -0.98 and 0.98, an x of 1.5 becomes 0.98. If a is greater than b, the result is a.
inline float Clip(float x, float a, float b) { return std::max(a, std::min(b, x)); }
}  // namespace

void CsUnitSpec::Initialize() {
  min_obj_type = CsUnit::StatTypeDef();
  bias_con_type = CsCon::StatTypeDef();
  bias_spec.SetBaseType(CsConSpec::StatTypeDef());
  act_range.Set(-1.0f, 1.0f);
  real_range.Set(-0.98f, 0.98f);
  noise.type = Random::NONE;
  noise.var = 0.1;
  step = 0.05f;
  // NoiseTerm reads this stored root and not step, so code that sets step must set both; for 0.05
  // it is about 0.224.
  sqrt_step = std::sqrt(step);
  gain = 1.0f;
  clamp_type = HARD_FAST_CLAMP;
  clamp_gain = 5.0f;
  initial_act.type = Random::NONE;
  state_decay = 0.5f;
  use_annealing = false;
  use_sharp = false;
}

void CsUnitSpec::InitLinks() {
  bias_spec.SetBaseType(CsConSpec::StatTypeDef());
  inherited::InitLinks();
  // Set after the inherited call, so that CsUnitSpec is the base type that stands for child specs.
  children.SetBaseType(CsUnitSpec::StatTypeDef());
}

// The derived sqrt_step is copied together with step, so the pair agrees without waiting for an
// edit.
void CsUnitSpec::Copy_(const CsUnitSpec& cp) {
  real_range = cp.real_range;
  noise = cp.noise;
  step = cp.step;
  sqrt_step = cp.sqrt_step;
  gain = cp.gain;
  clamp_type = cp.clamp_type;
  clamp_gain = cp.clamp_gain;
  initial_act = cp.initial_act;
  state_decay = cp.state_decay;
  use_annealing = cp.use_annealing;
  noise_sched = cp.noise_sched;
  use_sharp = cp.use_sharp;
  gain_sched = cp.gain_sched;
}

void CsUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  real_range.UpdateAfterEdit_NoGui();
  // a negative step has no square root: keep sqrt_step finite so the noise term stays a number
  sqrt_step = step > 0.0f ? std::sqrt(step) : 0.0f;
}

void CsUnitSpec::Defaults_impl() {
  act_range.Set(-1.0f, 1.0f);
  real_range.Set(-0.98f, 0.98f);
  noise.type = Random::NONE;
  noise.var = 0.1;
  step = 0.05f;
  sqrt_step = std::sqrt(step);
  gain = 1.0f;
  clamp_type = HARD_FAST_CLAMP;
  clamp_gain = 5.0f;
  initial_act.type = Random::NONE;
  state_decay = 0.5f;
}

// Null when the bias spec is absent or of another family; the learning steps then skip the bias
// and still handle the receiving groups.
CsConSpec* CsUnitSpec::CsBiasSpec() const {
  ConSpec* cs = bias_spec.SPtr();
  return cs && cs->InheritsFrom(CsConSpec::StatTypeDef()) ? static_cast<CsConSpec*>(cs) : nullptr;
}

// A unit that is not a CsUnit ends with act and net at 0 and gets no initial value. For a CsUnit
// the generated value is clipped to act_range. act_m and act_p are left alone here, so the stored
// phase results survive a reset of the activations.
void CsUnitSpec::Init_Acts(Unit* u, Network* net) {
  CsUnit* cu = CsUnit::FromUnit(u);
  u->act = 0.0f;
  u->net = 0.0f;
  if (!cu) return;
  cu->da = cu->prv_net = cu->clmp_net = 0.0f;
  u->act = Clip((float)initial_act.Gen(-1), act_range.min, act_range.max);
}

void CsUnitSpec::Init_Weights(Unit* u, Network* net) {
  UnitSpec::Init_Weights(u, net);
  if (CsUnit* cu = CsUnit::FromUnit(u)) {
    cu->act_m = cu->act_p = 0.0f;
    cu->n_dwt_aggs = 0;
  }
}

void CsUnitSpec::DecayState(CsUnit* u, CsNetwork* net) {
  // The rest value is generated anew on each call from the same source as the initial activation.
  // With a rest of 0 and state_decay 0.5, an act of 0.8 drops to 0.4; a state_decay of 1 goes
  // straight to rest, and 0 keeps act.
  const float rest = Clip((float)initial_act.Gen(-1), act_range.min, act_range.max);
  u->da = u->prv_net = u->clmp_net = 0.0f;
  u->act -= (u->act - rest) * state_decay;
}

// Target units run free in the minus phase and are driven by targ in the plus phase. Units without
// the TARG flag return at once, so plain inputs keep their ext in both phases.
void CsUnitSpec::PhaseInit(CsUnit* u, CsNetwork* net) {
  if (!u->HasExtFlag(Unit::TARG)) return;
  if (net->phase == CsNetwork::MINUS_PHASE) {
    u->ext = 0.0f;
    u->UnSetExtFlag(Unit::EXT);
  } else {
    u->SetExtFlag(Unit::EXT);
    u->ext = u->targ;
  }
}

// Pins act once for the whole settling: Compute_Netin and Compute_Act both return early for such a
// unit, so nothing there overwrites it.
void CsUnitSpec::Compute_ClampAct(CsUnit* u, CsNetwork* net) {
  if (clamp_type != HARD_FAST_CLAMP || !u->HasExtFlag(Unit::EXT)) return;
  u->act = Clip(u->ext, real_range.min, real_range.max);
  u->da = 0.0f;
}

// Sums the input from groups whose sending layer is clamped. Those senders hold still during
// settling, so one sum can be reused by each Compute_Netin call. It is zeroed before the type
// check, so switching to another clamp type leaves no old sum behind.
void CsUnitSpec::Compute_ClampNet(CsUnit* u, CsNetwork* net) {
  u->clmp_net = 0.0f;
  if (clamp_type != HARD_FAST_CLAMP) return;
  for (RecvCons* cg : u->recv) {
    if (!RecvActive(cg) || !FromExt(cg)) continue;
    u->clmp_net += cg->GetConSpec()->Compute_Netin(cg, u, net);
  }
}

void CsUnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) {
  CsUnit* cu = CsUnit::FromUnit(u);
  const bool has_ext = u->HasExtFlag(Unit::EXT);
  if (clamp_type == HARD_FAST_CLAMP) {
    if (has_ext) return;
    u->net = 0.0f;
    for (RecvCons* cg : u->recv) {
      // The reverse of the test in Compute_ClampNet, so each active group is counted in just one
      // of the two sums as long as the layer flags stay the same between them.
      if (!RecvActive(cg) || FromExt(cg)) continue;
      u->net += cg->GetConSpec()->Compute_Netin(cg, u, net);
    }
    if (HasBias(u)) u->net += u->bias.OwnCn(0, BaseCons::WT);
  } else {
    if (clamp_type == HARD_CLAMP && has_ext) return;
    UnitSpec::Compute_Netin(u, net, thread_no);
  }
  // With the other clamp types, Compute_ClampNet has left clmp_net at 0 and this adds nothing.
  if (cu) u->net += cu->clmp_net;
}

void CsUnitSpec::Compute_Act(Unit* un, Network* net, int thread_no) {
  CsUnit* u = CsUnit::FromUnit(un);
  if (!u) return;
  CsNetwork* cnet = (net && net->InheritsFrom(CsNetwork::StatTypeDef())) ? static_cast<CsNetwork*>(net) : nullptr;
  // Without a network the cycle is -1, which turns both schedule multipliers into 1, and the phase
  // falls back to minus.
  const int cycle = net ? net->cycle : -1;
  const int phase = cnet ? (int)cnet->phase : (int)CsNetwork::MINUS_PHASE;
  if (u->HasExtFlag(Unit::EXT)) {
    if (clamp_type == HARD_FAST_CLAMP) return;
    const bool soft =
        clamp_type == SOFT_CLAMP || (clamp_type == SOFT_THEN_HARD_CLAMP && phase == CsNetwork::MINUS_PHASE);
    if (soft) {
      // Adds to net in place, so net must be computed afresh before each call or the external term
      // would pile up. With clamp_gain 5 and ext 0.9 the unit gets 4.5 extra.
      u->net += clamp_gain * u->ext;
      Compute_Act_impl(u, cycle, phase);
    } else {
      // Reached by HARD_CLAMP, and by SOFT_THEN_HARD_CLAMP outside the minus phase. Noise may push
      // act past the limits again, which the clip below catches.
      u->act = Clip(u->ext, real_range.min, real_range.max);
      u->da = 0.0f;
      if (noise.type != Random::NONE) u->act = (float)((double)u->act + NoiseTerm(cycle));
    }
  } else {
    Compute_Act_impl(u, cycle, phase);
  }
  // Keeps act off the ends of act_range, where the logarithm in Compute_Act_impl would have no
  // finite value: at 0.98 in a range of -1 to 1 it is log(1.98 / 0.02), about 4.6. A unit held at
  // a limit reports a da of 0.
  if (u->act >= real_range.max) {
    u->act = real_range.max;
    u->da = 0.0f;
  } else if (u->act <= real_range.min) {
    u->act = real_range.min;
    u->da = 0.0f;
  }
}

void CsUnitSpec::Compute_Act_impl(CsUnit* u, int cycle, int phase) {
  const float mn = act_range.min, mx = act_range.max;
  // Net input minus the net input that the present act stands for, so da reaches 0 when act is the
  // logistic of net. With range -1 to 1, gain 1, net 2 and act 0, the logarithm is 0 and da is 2;
  // a step of 0.05 moves act to 0.1. The next da is about 1.8, and act creeps towards about 0.76.
  // act must lie strictly inside act_range.
  u->da = u->net - std::log((u->act - mn) / (mx - u->act)) / (GainMult(cycle) * gain);
  u->act = (float)((double)u->act + (double)step * u->da + NoiseTerm(cycle));
}

// Must run before act is reset or decayed for the next phase, since act is the value it saves.
void CsUnitSpec::PostSettle(CsUnit* u, CsNetwork* net) {
  if (net->phase == CsNetwork::MINUS_PHASE) u->act_m = u->act;
  else u->act_p = u->act;
}

void CsUnitSpec::Aggregate_dWt(CsUnit* u, CsNetwork* net, int thread_no) {
  const float phase = (float)net->phase;
  if (CsConSpec* bs = CsBiasSpec()) bs->B_Aggregate_dWt(&u->bias, u, phase);
  for (RecvCons* cg : u->recv) {
    if (!RecvActive(cg)) continue;
    ConSpec* cs = cg->GetConSpec();
    // A group is aggregated only if both its spec and its own type belong to the Cs family; others
    // are passed over. n_dwt_aggs still goes up by one per call, however many groups took part.
    if (cs->InheritsFrom(CsConSpec::StatTypeDef()) && cg->InheritsFrom(CsRecvCons::StatTypeDef()))
      static_cast<CsConSpec*>(cs)->Aggregate_dWt(static_cast<CsRecvCons*>(cg), u, net, phase);
  }
  u->n_dwt_aggs++;
}

void CsUnitSpec::Compute_dWt(Unit* u, Network* net, int thread_no) {
  UnitSpec::Compute_dWt(u, net, thread_no);
  CsUnit* cu = CsUnit::FromUnit(u);
  if (!cu) return;
  if (CsConSpec* bs = CsBiasSpec()) bs->B_Compute_dWt(&u->bias, cu);
  // Cleared last, so the count still stands while the base class and the bias spec work out their
  // changes.
  cu->n_dwt_aggs = 0;
}

void CsUnitSpec::Compute_Weights(Unit* u, Network* net, int thread_no) {
  UnitSpec::Compute_Weights(u, net, thread_no);
  if (CsConSpec* bs = CsBiasSpec()) bs->B_Compute_Weights(&u->bias, u);
}

void CsUnitSpec::GraphActFun(DataTable* graph_data, float min, float max, int ncycles) {
  if (!ActFunSweepOk(min, max, ncycles)) return;
  int nt_idx = -1, ac_idx = -1;
  graph_data = ActFunGraphTable(graph_data, nt_idx, ac_idx);
  if (!graph_data) return;
  // one unit for the whole sweep: what the rule keeps besides act and net (prv_net, da)
  // carries over from one net input to the next
  CsUnit un;
  for (float x = min; x <= max; x += 0.01f) {
    // Restarting from the middle of the range gives each net input the same starting act; for -1
    // to 1 that is 0.
    un.act = act_range.min + 0.5f * act_range.range;
    un.net = x;
    // Cycle 0 is passed, so an enabled noise or gain schedule contributes its first value
    // throughout the sweep.
    for (int c = 0; c < ncycles; ++c) Compute_Act_impl(&un, 0, 0);
    const int row = graph_data->AddBlankRow();
    graph_data->SetValAsFloat(x, Variant(nt_idx), row);
    graph_data->SetValAsFloat(un.act, Variant(ac_idx), row);
  }
  graph_data->StructUpdate(false);
}

TA_TYPE_REG(CsUnitSpec, UnitSpec, "standard constraint satisfaction unit (uses inverse-logistic activation)",
            "EXT_spec CAT_Cs") {
  // These numbers repeat the values of ClampType in the header and must change with them.
  reg.Enum<CsUnitSpec::ClampType>("ClampType",
                                  {{"HARD_CLAMP", 0, "input sets value, noise is added"},
                                   {"HARD_FAST_CLAMP", 1, "input fixed for entire settle (much faster)"},
                                   {"SOFT_CLAMP", 2, "input added to net input"},
                                   {"SOFT_THEN_HARD_CLAMP", 3, "soft clamping in minus phase, hard clamping in plus"}});
  reg.Member(&CsUnitSpec::real_range, "real_range", "", "the actual range to use for activations");
  reg.Member(&CsUnitSpec::noise, "noise", "", "what kind of noise?");
  reg.Member(&CsUnitSpec::step, "step", "", "step size taken to update activations");
  reg.Member(&CsUnitSpec::sqrt_step, "sqrt_step", "HIDDEN", "square root of step size");
  reg.Member(&CsUnitSpec::gain, "gain", "", "gain of the activation fun (1/T for boltz)");
  reg.Member(&CsUnitSpec::clamp_type, "clamp_type", "", "type of clamping to use");
  reg.Member(&CsUnitSpec::clamp_gain, "clamp_gain", "CONDEDIT_OFF_clamp_type:HARD_CLAMP,HARD_FAST_CLAMP",
             "gain of the soft clamping");
  reg.Member(&CsUnitSpec::initial_act, "initial_act", "", "what to initialize the act to");
  reg.Member(&CsUnitSpec::state_decay, "state_decay", "AKA_modify_decay",
             "amount to decay acts towards rest for DECAY_STATE initialization between phases or trials");
  reg.Member(&CsUnitSpec::use_annealing, "use_annealing", "", "true if noise sched is used to anneal acts");
  reg.Member(&CsUnitSpec::noise_sched, "noise_sched", "CONDEDIT_ON_use_annealing:true",
             "schedule of noise variance multipliers");
  reg.Member(&CsUnitSpec::use_sharp, "use_sharp", "", "true if gain sched is used to sharpen acts");
  reg.Member(&CsUnitSpec::gain_sched, "gain_sched", "CONDEDIT_ON_use_sharp:true", "schedule of gain multipliers");
  reg.Method(&CsUnitSpec::Compute_ClampAct, "Compute_ClampAct", "CAT_Activation",
             "hard-fast-clamp inputs (at start of settling)", {"u", "net"});
  reg.Method(&CsUnitSpec::Compute_ClampNet, "Compute_ClampNet", "CAT_Activation",
             "compute net input from clamped inputs (at start of settling)", {"u", "net"});
  reg.Method(&CsUnitSpec::Compute_Act_impl, "Compute_Act_impl", "CAT_Activation",
             "actually computes specific activation function", {"u", "cycle", "phase"});
  reg.Method(&CsUnitSpec::DecayState, "DecayState", "CAT_Activation",
             "decay activation states towards initial values", {"u", "net"});
  reg.Method(&CsUnitSpec::PhaseInit, "PhaseInit", "CAT_Activation",
             "initialize external inputs based on phase information", {"u", "net"});
  reg.Method(&CsUnitSpec::Aggregate_dWt, "Aggregate_dWt", "CAT_Learning", "aggregate delta weight changes",
             {"u", "net", "thread_no"}, {"-1"});
  // The text defaults mirror the header: a sweep from -5 to 5 with 50 cycles per net input.
  reg.Method(&CsUnitSpec::GraphActFun, "GraphActFun", "BUTTON NULL_OK CAT_Cs",
             "graph the activation function, settling for 50 cycles for each net input (NULL = new graph data)",
             {"graph_data", "min", "max", "ncycles"}, {"NULL", "-5.0", "5.0", "50"});
  reg.Method(&CsUnitSpec::PostSettle, "PostSettle", "CAT_Activation", "set stuff after settling is over",
             {"u", "net"});
}
