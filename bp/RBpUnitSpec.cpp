/*
 * Runs one time step of a recurrent unit forward and one step backward. Going forward,
 * Compute_Netin saves the old net input and sums the new one, then Compute_Act saves the old
 * activation, applies clamping or time averaging, and stores the result. Going backward,
 * Compute_dEdA and then Compute_dEdNet average the error derivative, after which Compute_dWt and
 * Compute_Weights learn from it. The prv_ fields of the unit link the steps, so each must be saved
 * before its current value is replaced.
 */
#include "RBpUnitSpec.h"

#include <cmath>

#include "BpConSpec.h"
#include "BpNetwork.h"
#include "Layer.h"
#include "Projection.h"
#include "RBpConSpec.h"
#include "RBpUnit.h"
#include "taMisc.h"

void RBpUnitSpec::Initialize() {
  min_obj_type = RBpUnit::StatTypeDef();
  bias_spec.SetBaseType(RBpConSpec::StatTypeDef());
  // A dt of 1 turns averaging off: the old value plus the whole difference is the new value.
  dt = 1.0f;
  time_avg = NET_INPUT;
  soft_clamp = false;
  fast_hard_clamp_net = false;
  soft_clamp_gain = 1.0f;
  teacher_force = false;
  store_states = true;
  initial_act.type = Random::UNIFORM;
  initial_act.mean = 0.5;
  initial_act.var = 0.0;
  updt_clamped_wts = false;
}

void RBpUnitSpec::InitLinks() {
  bias_spec.SetBaseType(RBpConSpec::StatTypeDef());
  inherited::InitLinks();
  children.SetBaseType(RBpUnitSpec::StatTypeDef());
}

void RBpUnitSpec::Copy_(const RBpUnitSpec& cp) {
  dt = cp.dt;
  time_avg = cp.time_avg;
  soft_clamp = cp.soft_clamp;
  fast_hard_clamp_net = cp.fast_hard_clamp_net;
  soft_clamp_gain = cp.soft_clamp_gain;
  teacher_force = cp.teacher_force;
  store_states = cp.store_states;
  initial_act = cp.initial_act;
  updt_clamped_wts = cp.updt_clamped_wts;
}

void RBpUnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // This reports the problem but leaves dt as entered.
  if (dt < 0.0f || dt > 1.0f) taMisc::Error("Warning: dt must be in the [0..1] range!");
}

float RBpUnitSpec::InvClampNet(float a) const {
  // The activation is rescaled to 0..1 and clipped off the ends, where the logarithm or the
  // division would not be finite. Example: with range 0..1, offset 0 and gain 1, an activation of
  // 0.5 gives log(1) = 0.
  const float v = SigmoidSpec::Clip((a - act_range.min) * act_range.scale) + sig.off;
  return std::log(v / (1.0f - v)) / sig.gain;
}

void RBpUnitSpec::Init_Acts(Unit* u, Network* net) {
  BpUnitSpec::Init_Acts(u, net);
  RBpUnit* ru = RBpUnit::FromUnit(u);
  if (!ru) return;
  ru->act = (float)initial_act.Gen(-1);
  // The net input is derived from the initial activation so that the first averaged step starts
  // from a matching pair; Compute_Netin will take it over as prv_net.
  ru->net = InvClampNet(ru->act);
  ru->da = ru->ddE = 0.0f;
  ru->prv_ext_flag = Unit::NO_EXTERNAL;
  ru->prv_targ = ru->prv_ext = ru->act_raw = ru->prv_net = 0.0f;
  ru->prv_dEdA = ru->prv_dEdNet = ru->clmp_net = 0.0f;
  ru->prv_act = ru->act;
  // The network is passed as null, so an override of ResetStored has to cope with that.
  ResetStored(ru, nullptr);
}

void RBpUnitSpec::ResetStored(RBpUnit* u, BpNetwork* net, int thread_no) {
  u->ext_flags.Reset();
  u->targs.Reset();
  u->exts.Reset();
  u->acts.Reset();
}

float RBpUnitSpec::ClampedNetin(RBpUnit* u, Network* net, bool clamped) {
  float sum = 0.0f;
  for (RecvCons* cg : u->recv) {
    Projection* p = cg->prjn;
    Layer* from = p ? p->from.ptr() : nullptr;
    if (!from || from->lesioned() || cg->size == 0) continue;
    // The test looks at the sending layer's flag, not at single units. Calls with true and with
    // false split the eligible groups between them, so adding the two sums counts no group twice.
    if (((from->ext_flag & Unit::EXT) != 0) != clamped) continue;
    if (ConSpec* cs = cg->GetConSpec()) sum += cs->Compute_Netin(cg, u, net);
  }
  return sum;
}

void RBpUnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) return;
  RBpUnit* ru = RBpUnit::FromUnit(u);
  if (!ru) return;
  // Must precede the new sum, because Compute_Act_impl measures the change of the net input from
  // prv_net.
  ru->prv_net = ru->net;
  if (!fast_hard_clamp_net) BpUnitSpec::Compute_Netin(u, net, thread_no);
  else ru->net = ru->clmp_net + ClampedNetin(ru, net, false);
}

void RBpUnitSpec::Compute_HardClampNet(RBpUnit* u, BpNetwork* net, int thread_no) {
  u->clmp_net = 0.0f;
  if (!fast_hard_clamp_net) return;
  u->clmp_net = ClampedNetin(u, net, true);
  // The bias weight is folded in here because the fast path of Compute_Netin adds none of its own.
  if (u->bias.size > 0 && u->bias.OwnCons()) u->clmp_net += u->bias.OwnCn(0, BaseCons::WT);
}

void RBpUnitSpec::Compute_ClampExt(RBpUnit* u, BpNetwork* net, int thread_no) {
  if (soft_clamp || !u->HasExtFlag(Unit::EXT)) return;
  // Sets the clamped state without moving act into prv_act and without storing a step, unlike
  // Compute_Act.
  u->act_raw = u->act = u->ext;
  u->net = InvClampNet(u->ext);
}

void RBpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  RBpUnit* ru = RBpUnit::FromUnit(u);
  if (!ru) return;
  BpNetwork* bnet = static_cast<BpNetwork*>(net);
  // Saved before act changes: activation averaging starts from it.
  ru->prv_act = ru->act;
  if (!ru->HasExtFlag(Unit::EXT)) {
    Compute_Act_impl(ru, bnet, thread_no);
  } else if (soft_clamp) {
    ru->net += soft_clamp_gain * ru->ext;
    Compute_Act_impl(ru, bnet, thread_no);
  } else {
    ru->act_raw = ru->act = ru->ext;
    // Keeping net consistent with the clamped activation lets averaging continue from it if the
    // clamp is later released.
    ru->net = InvClampNet(ru->ext);
  }
  // Stored last, so the entry holds this step's final activation.
  if (store_states) ru->StoreState();
}

void RBpUnitSpec::Compute_Act_impl(RBpUnit* u, BpNetwork* net, int thread_no) {
  if (time_avg == NET_INPUT) {
    u->da = u->net - u->prv_net;
    // Example: with prv_net 1, a new net of 3 and dt 0.25, da is 2 and net becomes 1.5, which is
    // then squashed.
    u->net = u->prv_net + dt * u->da;
    u->act = u->act_raw = act_range.min + act_range.range * sig.Eval(u->net);
  } else {
    const float a = act_range.min + act_range.range * sig.Eval(u->net);
    u->act_raw = a;
    u->da = a - u->prv_act;
    // Example: with prv_act 0.2, a raw activation of 0.8 and dt 0.5, da is 0.6 and act becomes
    // 0.5. The net input stays unaveraged in this mode.
    u->act = u->prv_act + dt * u->da;
  }
}

void RBpUnitSpec::Compute_dEdA(BpUnit* u, BpNetwork* net, int thread_no) {
  // The old derivative is kept before the base class recomputes it, for the averaging in
  // Compute_dEdNet.
  if (RBpUnit* ru = RBpUnit::FromUnit(u)) ru->prv_dEdA = ru->dEdA;
  BpUnitSpec::Compute_dEdA(u, net, thread_no);
}

void RBpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) {
  RBpUnit* ru = RBpUnit::FromUnit(u);
  if (!ru) return;
  // This mode averages dEdA before the base class derives dEdNet from it. Example: 0.4 before, 0.8
  // now and dt 0.25 give 0.5.
  if (time_avg == ACTIVATION) {
    ru->ddE = ru->dEdA - ru->prv_dEdA;
    ru->dEdA = ru->prv_dEdA + dt * ru->ddE;
  }
  // The connection specs read prv_act for weight changes, so the target takes the place of the
  // activation there; a later StepBack also carries it into act.
  if (teacher_force && ru->HasExtFlag(Unit::TARG)) ru->prv_act = ru->targ;
  ru->prv_dEdNet = ru->dEdNet;
  if (HardClamped(ru)) {
    ru->ddE = 0.0f;
    ru->dEdNet = 0.0f;
    return;
  }
  BpUnitSpec::Compute_dEdNet(u, net, thread_no);
  // Here the averaging follows the base computation, since dEdNet itself is the averaged quantity.
  if (time_avg == NET_INPUT) {
    ru->ddE = ru->dEdNet - ru->prv_dEdNet;
    ru->dEdNet = ru->prv_dEdNet + dt * ru->ddE;
  }
}

static BpConSpec* RBiasSpec(const UnitSpec* us) {
  ConSpec* cs = us->bias_spec.SPtr();
  return cs && cs->InheritsFrom(BpConSpec::StatTypeDef()) ? static_cast<BpConSpec*>(cs) : nullptr;
}

void RBpUnitSpec::Compute_dWt(Unit* u, Network* net, int thread_no) {
  // Even with updt_clamped_wts, a hard-clamped receiver has dEdNet 0, so RBpConSpec adds nothing.
  // In SymRBpConSpec the sender's half of the symmetric sum can still change the weight.
  if (HardClamped(u) && !updt_clamped_wts) return;
  UnitSpec::Compute_dWt(u, net, thread_no);
  // The call above goes to UnitSpec directly, bypassing BpUnitSpec, so the bias is handled
  // separately here.
  if (BpConSpec* bs = RBiasSpec(this)) bs->B_Compute_dWt(&u->bias, static_cast<BpUnit*>(u));
}

void RBpUnitSpec::Compute_Weights(Unit* u, Network* net, int thread_no) {
  // The same condition as in Compute_dWt, so units that gather no changes are not updated either.
  if (HardClamped(u) && !updt_clamped_wts) return;
  UnitSpec::Compute_Weights(u, net, thread_no);
  if (BpConSpec* bs = RBiasSpec(this)) bs->B_Compute_Weights(&u->bias, static_cast<BpUnit*>(u));
}

TA_TYPE_REG(RBpUnitSpec, BpUnitSpec, "Recurrent Backprop Unit Specification", "EXT_spec CAT_Bp") {
  reg.Enum<RBpUnitSpec::TimeAvgType>("TimeAvgType", {{"ACTIVATION", 0, "time-average the activations"},
                                                     {"NET_INPUT", 1, "time-average the net inputs"}});
  reg.Member(&RBpUnitSpec::dt, "dt", "", "grain of time computing on (must be in [0..1] range)");
  reg.Member(&RBpUnitSpec::time_avg, "time_avg", "", "type of time-averaging to perform");
  reg.Member(&RBpUnitSpec::soft_clamp, "soft_clamp", "",
             "apply input data as a net input instead of as a direct activation value to clamp to");
  reg.Member(&RBpUnitSpec::fast_hard_clamp_net, "fast_hard_clamp_net", "CONDEDIT_OFF_soft_clamp:true",
             "compute netin from hard clamped layers only once: ONLY IF ALL LAYERS HARD CLAMPED");
  reg.Member(&RBpUnitSpec::soft_clamp_gain, "soft_clamp_gain", "CONDEDIT_ON_soft_clamp:true", "gain on the soft clamping");
  reg.Member(&RBpUnitSpec::teacher_force, "teacher_force", "", "use teacher forcing");
  reg.Member(&RBpUnitSpec::store_states, "store_states", "", "store activity states (usually true, except in AP mode)");
  reg.Member(&RBpUnitSpec::initial_act, "initial_act", "", "initial activation value");
  reg.Member(&RBpUnitSpec::updt_clamped_wts, "updt_clamped_wts", "",
             "update weights for clamped units: need this for symmetric cons!");
  reg.Method(&RBpUnitSpec::ResetStored, "ResetStored", "CAT_Bp",
             "reset the stored state values, which clears bp sequence and resets time, but leaves current state intact",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&RBpUnitSpec::Compute_ClampExt, "Compute_ClampExt", "CAT_Bp",
             "compute activations resulting from clamped external input (for initial state)", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&RBpUnitSpec::Compute_HardClampNet, "Compute_HardClampNet", "CAT_Bp",
             "for fast-hard-clamp-net: call this first", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&RBpUnitSpec::Compute_Act_impl, "Compute_Act_impl", "CAT_Bp",
             "the activation step itself, with time averaging", {"u", "net", "thread_no"}, {"-1"});
}
