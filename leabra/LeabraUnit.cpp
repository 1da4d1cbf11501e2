/*
 * Holds the state of a Leabra unit and hands nearly all of the computation to its LeabraUnitSpec.
 * Steps that take a plain Network look the spec up and quietly do nothing without one; calls
 * offered to scripts with a network argument go through FwdSpec, which also demands the unit's own
 * network and reports an error. Applying inhibition and filling the delay buffer start here.
 * BuildUnits has the spec set up the spike and activation buffers, and CutLinks releases them. The
 * last part registers members and methods under the names scripts use.
 */
#include "LeabraUnit.h"

#include "LeabraCon.h"
#include "LeabraNetwork.h"
#include "LeabraUnitSpec.h"
#include "float_CircBuffer.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "SynDelaySpec.h"
#include "taGroup_impl.h"
#include "TypeRegRef.h"

// Start values of a fresh unit. A new field needs its start value here, a line in Copy_ unless the
// target must keep its own, and a registration at the end if scripts are to see it.
void LeabraUnit::Initialize() {
  act_eq = 0.0f;
  act_nd = 0.0f;
  act_lrn = 0.0f;
  // This average and avg_ss, avg_s, avg_m and avg_l start at 0.15 rather than 0, so whatever reads
  // them before their first update sees a moderately active unit, not a silent one.
  act_avg = 0.15f;
  act_m = 0.0f;
  act_p = 0.0f;
  act_dif = 0.0f;
  act_m2 = 0.0f;
  act_mid = 0.0f;
  act_dif2 = 0.0f;
  da = 0.0f;
  avg_ss = 0.15f;
  avg_s = 0.15f;
  avg_m = 0.15f;
  avg_l = 0.15f;
  thal = 0.0f;
  deep5b = 0.0f;
  deep5b_net = 0.0f;
  act_ctxt = 0.0f;
  net_ctxt = 0.0f;
  // While this is 0 the context projections from this unit do not learn: their weight change is a
  // product with the sender's p_act_p, so any phase difference in the receiver gives 0.
  p_act_p = 0.0f;
  davg = 0.0f;
  I_net = 0.0f;
  v_m = 0.0f;
  vm_dend = 0.0f;
  adapt = 0.0f;
  noise = 0.0f;
  dav = 0.0f;
  sev = 0.0f;
  net_scale = 0.0f;
  bias_scale = 0.0f;
  ctxt_scale = 0.0f;
  act_sent = 0.0f;
  net_raw = 0.0f;
  net_delta = 0.0f;
  g_i_raw = 0.0f;
  g_i_delta = 0.0f;
  g_i_syn = 0.0f;
  g_i_self = 0.0f;
  i_thr = 0.0f;
  // A factor on the spiking output, so it starts at full strength; 0 would mean no output at all.
  spk_amp = 1.0f;
  misc_1 = 0.0f;
  // Only a placeholder until InitLinks, when the unit has an owner to look at.
  in_subgp = false;
  // Zero could be a real cycle time, so a unit that has not spiked yet is marked with -1.
  spk_t = -1;
  // The bias connection's type is chosen here, ahead of BuildUnits, which sees to the connection
  // itself.
  bias.SetConType(LeabraCon::StatTypeDef());
}

// vm_dend, adapt, in_subgp and the buffers are the target's own: its place and its spec's
void LeabraUnit::Copy_(const LeabraUnit& cp) {
  // The copy goes field by field: one that is not listed keeps the target's value without any
  // message.
  act_eq = cp.act_eq;
  act_nd = cp.act_nd;
  act_lrn = cp.act_lrn;
  act_avg = cp.act_avg;
  act_m = cp.act_m;
  act_p = cp.act_p;
  act_dif = cp.act_dif;
  act_m2 = cp.act_m2;
  act_mid = cp.act_mid;
  act_dif2 = cp.act_dif2;
  da = cp.da;
  avg_ss = cp.avg_ss;
  avg_s = cp.avg_s;
  avg_m = cp.avg_m;
  avg_l = cp.avg_l;
  thal = cp.thal;
  deep5b = cp.deep5b;
  deep5b_net = cp.deep5b_net;
  act_ctxt = cp.act_ctxt;
  net_ctxt = cp.net_ctxt;
  p_act_p = cp.p_act_p;
  davg = cp.davg;
  I_net = cp.I_net;
  v_m = cp.v_m;
  noise = cp.noise;
  dav = cp.dav;
  sev = cp.sev;
  net_scale = cp.net_scale;
  bias_scale = cp.bias_scale;
  ctxt_scale = cp.ctxt_scale;
  // Belongs with the raw sums below. A send passes on only the change since act_sent, and net_raw
  // accumulates such changes: a unit that last sent 0.6 and is now at 0.7 sends 0.1. In a copied
  // network, sums taken over without act_sent would have the 0.6 counted a second time.
  act_sent = cp.act_sent;
  net_raw = cp.net_raw;
  net_delta = cp.net_delta;
  g_i_raw = cp.g_i_raw;
  g_i_delta = cp.g_i_delta;
  g_i_syn = cp.g_i_syn;
  g_i_self = cp.g_i_self;
  i_thr = cp.i_thr;
  spk_amp = cp.spk_amp;
  misc_1 = cp.misc_1;
  // Both are objects with several values of their own, copied by their own assignment.
  vcb = cp.vcb;
  gc = cp.gc;
  spk_t = cp.spk_t;
}

// The cast to LeabraNetwork is unchecked, here and in the steps that follow, so the caller must
// pass a Leabra network. Without a Leabra unit spec the unit sends nothing and no error is raised.
void LeabraUnit::Send_NetinDelta(Network* net, int thread_no) {
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec()))
    us->Send_NetinDelta(this, static_cast<LeabraNetwork*>(net), thread_no);
}

// Has to follow the send of all units, since it sums the rows that the tasks filled. The spec's
// version takes no thread number, so thread_no stops here.
void LeabraUnit::Send_NetinDelta_Post(Network* net, int thread_no) {
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec()))
    us->Send_NetinDelta_Post(this, static_cast<LeabraNetwork*>(net));
}

// thread_no is part of the common step signature only; the spec's noise step does not take it.
void LeabraUnit::Trial_NoiseInit(Network* net, int thread_no) {
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec()))
    us->Trial_NoiseInit(this, static_cast<LeabraNetwork*>(net));
}

// Must run after the sends and their summing, because it turns the collected changes into the
// unit's complete net input.
void LeabraUnit::Compute_NetinInteg(Network* net, int thread_no) {
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec()))
    us->Compute_NetinInteg(this, static_cast<LeabraNetwork*>(net), thread_no);
}

// Defines one step with the common (net, thread_no) signature. CALL is the whole spec call, not
// just a name, because some spec methods take thread_no and others do not. Its this, net and
// thread_no refer to the generated method's own, and the commas inside its parentheses do not
// split the macro argument.
#define LEABRA_UNIT_STEP(NAME, CALL)                                            \
  void LeabraUnit::NAME(Network* net, int thread_no) {                          \
    if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec())) us->CALL; \
  }
// The spec method named in CALL must be the counterpart of NAME: nothing checks that the two
// match, and a wrong pair with fitting arguments would still compile.
LEABRA_UNIT_STEP(Trial_Init_Unit, Trial_Init_Unit(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Settle_Init_Unit, Settle_Init_Unit(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Settle_DecayState, Settle_DecayState(this, static_cast<LeabraNetwork*>(net)))
LEABRA_UNIT_STEP(Compute_NetinScale, Compute_NetinScale(this, static_cast<LeabraNetwork*>(net)))
LEABRA_UNIT_STEP(Compute_NetinScale_Senders, Compute_NetinScale_Senders(this, static_cast<LeabraNetwork*>(net)))
LEABRA_UNIT_STEP(Compute_SRAvg, Compute_SRAvg(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Compute_dWt_FirstMinus, Compute_dWt_FirstMinus(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Compute_dWt_FirstPlus, Compute_dWt_FirstPlus(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Compute_dWt_Nothing, Compute_dWt_Nothing(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Compute_dWt_Norm, Compute_dWt_Norm(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(Compute_StableWeights, Compute_StableWeights(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(TI_Send_CtxtNetin, TI_Send_CtxtNetin(this, static_cast<LeabraNetwork*>(net), thread_no))
LEABRA_UNIT_STEP(TI_Send_Deep5bNetin, TI_Send_Deep5bNetin(this, static_cast<LeabraNetwork*>(net), thread_no))
#undef LEABRA_UNIT_STEP

void LeabraUnit::Compute_CycSynDep(Network* net, int thread_no) {
  // Written out, but with the same behaviour as the generated steps: nothing happens without a
  // Leabra unit spec.
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec()))
    us->Compute_CycSynDep(this, static_cast<LeabraNetwork*>(net), thread_no);
}

// ---------------------------------------------------------------- structure

void LeabraUnit::InitLinks() {
  // The base class links come first, then the member objects get this unit as their owner.
  inherited::InitLinks();
  taBase::Own(vcb, this);
  taBase::Own(gc, this);
  // Reads the owner chain, so the unit must already sit in its group at this point. The answer is
  // stored, not worked out on each read: after a move to another group it is stale until
  // GetInSubGp runs again.
  GetInSubGp();
}

// Looks two owners up: the unit's owner is its group, and the group counts as a subgroup when it
// is itself held by a taSubGroup. Units sitting directly in a layer's top group therefore get
// false.
void LeabraUnit::GetInSubGp() {
  taBase* gp = GetOwner();
  taBase* gp_own = gp ? gp->GetOwner() : nullptr;
  // A unit without an owner, or whose group has none, ends at the null test and gets false.
  in_subgp = gp_own && gp_own->InheritsFrom(taSubGroup::StatTypeDef());
}

// Narrows the base class's answer to a LeabraLayer. The result is null both for a unit outside any
// layer and for one in a layer of another type, so callers have to test it.
LeabraLayer* LeabraUnit::own_lay() const {
  Layer* lay = Unit::own_lay();
  // The type test must come before the static_cast, which checks nothing itself.
  return lay && lay->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(lay) : nullptr;
}

// Returns false only when the base build fails, and then the buffers are left alone. A unit
// without a Leabra unit spec still counts as built; its buffers are just not set up here.
bool LeabraUnit::BuildUnits() {
  if (!inherited::BuildUnits()) return false;
  if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec())) {
    // The spec decides whether the unit needs these buffers, so after a change of the spec's delay
    // settings the units have to go through these calls again.
    us->Init_SpikeBuff(this);
    us->Init_ActBuff(this);
  }
  return true;
}

// ---------------------------------------------------------------- computed here

void LeabraUnit::Compute_ApplyInhib(LeabraLayerSpec* lay_spec, LeabraNetwork*, float inhib_val) {
  // TestError reports and returns its condition, so a missing layer spec leaves the unit's
  // inhibition unchanged. The network argument is unnamed because nothing here uses it.
  if (TestError(!lay_spec, "Compute_ApplyInhib", "needs a layer spec")) return;
  ApplyInhibVal(lay_spec->inhib, inhib_val);
}

// Gives the unit one of two inhibition values by comparing its i_thr with the cut. A tie counts as
// a winner: with thr_cut 0.4, an i_thr of 0.4 gets top_val and 0.39 gets loser_val. A NaN i_thr
// compares false and gets loser_val.
void LeabraUnit::Compute_ApplyInhib_LoserGain(LeabraLayerSpec* lay_spec, LeabraNetwork*, float thr_cut,
                                              float top_val, float loser_val) {
  if (TestError(!lay_spec, "Compute_ApplyInhib_LoserGain", "needs a layer spec")) return;
  // i_thr is read as stored, not computed here, so it must already be up to date for this cycle.
  ApplyInhibVal(lay_spec->inhib, i_thr >= thr_cut ? top_val : loser_val);
}

// Without a Leabra unit spec the result is 0 along with an error; the value alone does not tell
// the caller that the call failed.
float LeabraUnit::Compute_EThresh() {
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec());
  if (TestError(!us, "Compute_EThresh", "needs a Leabra unit spec")) return 0.0f;
  return us->Compute_EThresh(this);
}

// val_sub_thr is already measured from threshold, so the caller does the subtraction. No network
// is needed, hence the check for a spec alone rather than FwdSpec.
float LeabraUnit::Compute_ActValFmVmVal_rate(float val_sub_thr) {
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec());
  if (TestError(!us, "Compute_ActValFmVmVal_rate", "needs a Leabra unit spec")) return 0.0f;
  // The activation parameters and the function table are passed explicitly, and both come from the
  // unit's own spec.
  return us->Compute_ActValFmVmVal_rate_impl(val_sub_thr, us->act, us->nxx1_fun);
}

// An inactive delay is the normal case and returns before the buffer is looked at, so units
// without a buffer raise no error as long as the delay is off.
void LeabraUnit::AddToActBuf(SynDelaySpec& sds) {
  if (!sds.on) return;
  // the unit spec makes the buffer when its own delay is on: a delay record of another spec
  // finds none
  if (TestError(!act_buf, "AddToActBuf", "the unit has no activation buffer: its unit spec's syn_delay is off"))
    return;
  // The limit is the delay of the record passed in, which need not be the unit spec's own. What
  // goes in is act as it stands now, so the call belongs after the cycle's activation is computed.
  act_buf->CircAddLimit(act, sds.delay);
}

// Scripts pass a pointer that may be null, which must be caught before it is turned into a
// reference. The error carries the name AddToActBuf because that is how scripts know the method.
void LeabraUnit::AddToActBuf_Script(SynDelaySpec* sds) {
  if (!TestError(!sds, "AddToActBuf", "no synaptic delay spec given")) AddToActBuf(*sds);
}

// ---------------------------------------------------------------- forwarders

LeabraUnitSpec* LeabraUnit::FwdSpec(LeabraNetwork* net, const char* fun) {
  // The gate for calls from outside the schedule. It returns the spec only if net is given, is the
  // network this unit belongs to, and the unit has a Leabra unit spec; otherwise it reports an
  // error under the name fun and returns null.
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(GetUnitSpec());
  // A unit outside any network fails as well: own_net() is then null, and a non-null net differs
  // from it. One message covers all three causes.
  if (TestError(!net || net != own_net() || !us, fun, "needs the unit's own network and a Leabra unit spec"))
    return nullptr;
  return us;
}

// Defines a checked forwarder. NAME serves three times, as the unit's method, as the spec's method
// and, through #NAME, as the name in the error text, so unit and spec must use the same name.
#define LEABRA_UNIT_FWD(NAME)                                                         \
  void LeabraUnit::NAME(LeabraNetwork* net) {                                         \
    if (LeabraUnitSpec* us = FwdSpec(net, #NAME)) us->NAME(this, net);                \
  }
// The same for methods with a float result. A refused call returns 0, which can also be a genuine
// result, so only the reported error tells them apart.
#define LEABRA_UNIT_FWD_F(NAME)                                                       \
  float LeabraUnit::NAME(LeabraNetwork* net) {                                        \
    LeabraUnitSpec* us = FwdSpec(net, #NAME);                                         \
    return us ? us->NAME(this, net) : 0.0f;                                           \
  }
// This form fits only spec methods that take exactly the unit and the network. DecayState and
// Compute_M2SSE have a further argument and are written out after the list.
LEABRA_UNIT_FWD(Init_ActAvg)
LEABRA_UNIT_FWD(Init_Netins)
LEABRA_UNIT_FWD(Trial_DecayState)
LEABRA_UNIT_FWD(Trial_Init_SRAvg)
LEABRA_UNIT_FWD(Settle_Init_TargFlags)
LEABRA_UNIT_FWD(Compute_HardClamp)
LEABRA_UNIT_FWD(Compute_HardClampNoClip)
LEABRA_UNIT_FWD(ExtToComp)
LEABRA_UNIT_FWD(TargExtToComp)
LEABRA_UNIT_FWD_F(Compute_IThresh)
LEABRA_UNIT_FWD_F(Compute_MaxDa)
LEABRA_UNIT_FWD(Compute_MidMinus)
LEABRA_UNIT_FWD(PostSettle)
LEABRA_UNIT_FWD(TI_Compute_Deep5bAct)
LEABRA_UNIT_FWD(TI_Send_Deep5bNetin_Post)
LEABRA_UNIT_FWD(TI_Send_CtxtNetin_Post)
LEABRA_UNIT_FWD(TI_Compute_CtxtAct)
LEABRA_UNIT_FWD(TI_ClearContext)
LEABRA_UNIT_FWD(EncodeState)
LEABRA_UNIT_FWD(Compute_SelfReg_Trial)
LEABRA_UNIT_FWD_F(Compute_NormErr)
#undef LEABRA_UNIT_FWD
#undef LEABRA_UNIT_FWD_F

void LeabraUnit::DecayState(LeabraNetwork* net, float decay) {
  // decay is passed on without a range check here; 0 means no decay and 1 full decay.
  if (LeabraUnitSpec* us = FwdSpec(net, "DecayState")) us->DecayState(this, net, decay);
}

// Besides the returned error, has_targ tells the caller whether the unit has a target and so
// whether it belongs in a count or mean.
float LeabraUnit::Compute_M2SSE(LeabraNetwork* net, bool& has_targ) {
  LeabraUnitSpec* us = FwdSpec(net, "Compute_M2SSE");
  if (!us) {
    // The output must be set on this path too, or the caller would read whatever its variable
    // held. False with an error of 0 keeps a refused unit out of the statistics.
    has_targ = false;
    return 0.0f;
  }
  return us->Compute_M2SSE(this, net, has_targ);
}

// the thread entries from a script: checked, then as the schedule calls them
#define LEABRA_UNIT_ENTRY_SCRIPT(NAME)                                                \
  void LeabraUnit::NAME##_Script(LeabraNetwork* net, int thread_no) {                 \
    if (FwdSpec(net, #NAME)) NAME(net, thread_no);                                    \
  }
// The spec returned by FwdSpec serves only as a yes or no here, and the plain step then looks it
// up again. That way a script call takes the same path as the schedule's, including a subclass's
// override if the step is virtual. The error names the step without the _Script suffix, as scripts
// see it.
LEABRA_UNIT_ENTRY_SCRIPT(Trial_Init_Unit)
LEABRA_UNIT_ENTRY_SCRIPT(Settle_Init_Unit)
LEABRA_UNIT_ENTRY_SCRIPT(Settle_DecayState)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_NetinScale)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_NetinScale_Senders)
LEABRA_UNIT_ENTRY_SCRIPT(Send_NetinDelta)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_NetinInteg)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_CycSynDep)
LEABRA_UNIT_ENTRY_SCRIPT(TI_Send_Deep5bNetin)
LEABRA_UNIT_ENTRY_SCRIPT(TI_Send_CtxtNetin)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_SRAvg)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_dWt_FirstMinus)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_dWt_FirstPlus)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_dWt_Nothing)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_dWt_Norm)
LEABRA_UNIT_ENTRY_SCRIPT(Compute_StableWeights)
#undef LEABRA_UNIT_ENTRY_SCRIPT

void LeabraUnit::Send_NetinDelta_Post_Script(LeabraNetwork* net) {
  // The -1 only fills the signature: the post step above does not pass its thread number on. Hence
  // scripts are not asked for one.
  if (FwdSpec(net, "Send_NetinDelta_Post")) Send_NetinDelta_Post(net, -1);
}
void LeabraUnit::Trial_NoiseInit_Script(LeabraNetwork* net) {
  // As with the send's post step, the thread number is a filler that the noise step ignores.
  if (FwdSpec(net, "Trial_NoiseInit")) Trial_NoiseInit(net, -1);
}

// The unit owns these buffers, so they are released here, before the base class cuts its own
// links. A further owned buffer needs its line here as well.
void LeabraUnit::CutLinks() {
  taBase::DelPointer(&spike_e_buf);
  taBase::DelPointer(&spike_i_buf);
  taBase::DelPointer(&act_buf);
  inherited::CutLinks();
}

// The name strings are what scripts use, so renaming one breaks scripts even when the C++ name
// stays. The option words after them steer viewing, saving and copying.
TA_TYPE_REG(LeabraUnit, Unit, "Leabra unit, point-neuron approximation", "DMEM_SHARE_SETS_5 CAT_Leabra") {
  reg.Member(&LeabraUnit::act_eq, "act_eq", "CAT_Activation VIEW_HOT", "rate-code equivalent activity value (time-averaged spikes or just act)");
  reg.Member(&LeabraUnit::act_nd, "act_nd", "CAT_Activation VIEW_HOT", "non-depressed rate-code equivalent activity value (time-averaged spikes or just act) -- used for final phase-based variables used in learning and performance computations (e.g., act_m, act_p)");
  reg.Member(&LeabraUnit::act_lrn, "act_lrn", "CAT_Activation", "activation for learning -- potentially has higher contrast than act_nd -- only used for XCAL learning");
  reg.Member(&LeabraUnit::act_avg, "act_avg", "CAT_Activation", "average activation (of final plus phase activation state) over long time intervals (dt = act.avg_dt)");
  reg.Member(&LeabraUnit::act_m, "act_m", "CAT_Activation VIEW_HOT", "minus_phase activation (act_nd), set after settling, used for learning and performance stats");
  reg.Member(&LeabraUnit::act_p, "act_p", "CAT_Activation VIEW_HOT", "plus_phase activation (act_nd), set after settling, used for learning and performance stats");
  reg.Member(&LeabraUnit::act_dif, "act_dif", "CAT_Activation VIEW_HOT", "difference between plus and minus phase acts, gives unit err contribution");
  reg.Member(&LeabraUnit::act_m2, "act_m2", "CAT_Activation", "second minus_phase (e.g., nothing phase) activation (act_nd), set after settling");
  reg.Member(&LeabraUnit::act_mid, "act_mid", "CAT_Activation", "mid minus_phase -- roughly half-way through minus phase");
  reg.Member(&LeabraUnit::act_dif2, "act_dif2", "CAT_Activation", "difference between second set of phases, where relevant (e.g., act_p - act_m2 for MINUS_PLUS_NOTHING)");
  // NO_SAVE keeps a value out of saved files. It does not affect Copy_, which does take over da
  // and most other members marked this way.
  reg.Member(&LeabraUnit::da, "da", "CAT_Activation NO_SAVE", "delta activation: change in act from one cycle to next, used to stop settling");
  reg.Member(&LeabraUnit::avg_ss, "avg_ss", "CAT_Activation", "super-short time-scale activation average -- provides the lowest-level time integration");
  reg.Member(&LeabraUnit::avg_s, "avg_s", "CAT_Activation", "short time-scale activation average -- tracks the most recent activation states, and represents the plus phase for learning in XCAL algorithms");
  reg.Member(&LeabraUnit::avg_m, "avg_m", "CAT_Activation", "medium time-scale activation average -- integrates over entire trial of activation, and represents the minus phase for learning in XCAL algorithms");
  reg.Member(&LeabraUnit::avg_l, "avg_l", "CAT_Activation", "long time-scale average of medium-time scale (trial level) activation, used for the BCM-style floating threshold in XCAL");
  reg.Member(&LeabraUnit::thal, "thal", "CAT_Activation VIEW_HOT", "thalamic activation value, driven by a ThalamusLayerSpec -- used by cifer params in LeabraUnitSpec");
  reg.Member(&LeabraUnit::deep5b, "deep5b", "CAT_Activation VIEW_HOT", "deep layer 5b activation values -- these reflect the output gating signal modulated by the thal and act values");
  reg.Member(&LeabraUnit::deep5b_net, "deep5b_net", "CAT_Activation", "net input from deep layer 5b activations");
  reg.Member(&LeabraUnit::act_ctxt, "act_ctxt", "CAT_Activation VIEW_HOT", "temporal-integration (LeabraTI) context activation value -- computed from net_ctxt");
  reg.Member(&LeabraUnit::net_ctxt, "net_ctxt", "CAT_Activation", "temporal-integration (LeabraTI) context net input -- computed from context connections");
  reg.Member(&LeabraUnit::p_act_p, "p_act_p", "CAT_Activation", "prior trial act_p value -- needed for temporal-integration context learning");
  reg.Member(&LeabraUnit::davg, "davg", "CAT_Activation", "delta average activation -- computed from changes in the short time-scale activation average (avg_s) -- used for detecting jolts or transitions in the network, to drive learning");
  reg.Member(&LeabraUnit::vcb, "vcb", "CAT_Activation", "voltage-gated channel basis variables");
  // Saving differs between the two objects: gc is left out as momentary state, while vcb above it
  // is saved.
  reg.Member(&LeabraUnit::gc, "gc", "CAT_Activation DMEM_SHARE_SET_1 NO_SAVE", "current unit channel conductances");
  reg.Member(&LeabraUnit::I_net, "I_net", "CAT_Activation NO_SAVE", "net current produced by all channels");
  reg.Member(&LeabraUnit::v_m, "v_m", "CAT_Activation NO_SAVE", "membrane potential");
  reg.Member(&LeabraUnit::vm_dend, "vm_dend", "CAT_Activation NO_SAVE", "dendritic membrane potential -- reflects back-propagated spike values in spiking mode -- these are not subject to immediate AHP and thus decay exponentially, and are used for learning");
  reg.Member(&LeabraUnit::adapt, "adapt", "CAT_Activation NO_SAVE", "adaptation factor -- driven by both sub-threshold membrane potential and spiking activity -- subtracts directly from the membrane potential on every time step");
  reg.Member(&LeabraUnit::noise, "noise", "CAT_Activation NO_SAVE", "noise value added to unit (noise_type on unit spec determines where it is added) -- this can be used in learning in some cases");
  reg.Member(&LeabraUnit::dav, "dav", "CAT_Activation VIEW_HOT", "modulatory dopamine value (not to be confused with da: delta activation)");
  reg.Member(&LeabraUnit::sev, "sev", "CAT_Activation", "serotonin value");
  // Read-only for scripts because it follows from where the unit sits; GetInSubGp is the way to
  // bring it up to date.
  reg.Member(&LeabraUnit::in_subgp, "in_subgp", "READ_ONLY NO_SAVE CAT_Structure", "determine if unit is in a subgroup");
  reg.Member(&LeabraUnit::net_scale, "net_scale", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "total netinput scaling basis");
  reg.Member(&LeabraUnit::bias_scale, "bias_scale", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "bias weight scaling factor");
  reg.Member(&LeabraUnit::ctxt_scale, "ctxt_scale", "CAT_Activation NO_SAVE EXPERT", "total context netinput weight scaling factor -- computed from TI context projections -- used to rescale act_ctxt in the plus phase");
  reg.Member(&LeabraUnit::act_sent, "act_sent", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "last activation value sent (only send when diff is over threshold)");
  reg.Member(&LeabraUnit::net_raw, "net_raw", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "raw net input received from sending units (increments the deltas in send_delta)");
  reg.Member(&LeabraUnit::net_delta, "net_delta", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "delta net input received from sending units -- only used for non-threaded case");
  reg.Member(&LeabraUnit::g_i_raw, "g_i_raw", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "raw inhib net input received from sending units (increments the deltas in send_delta)");
  reg.Member(&LeabraUnit::g_i_delta, "g_i_delta", "CAT_Activation NO_VIEW NO_SAVE EXPERT", "delta inhibitory net input received from sending units -- only used for non-threaded case");
  reg.Member(&LeabraUnit::g_i_syn, "g_i_syn", "CAT_Activation NO_SAVE", "aggregated synaptic inhibition (from inhib projections) -- time integral of g_i_raw -- this is added with layer-level inhibition (fffb) to get the full inhibition in gc.i");
  reg.Member(&LeabraUnit::g_i_self, "g_i_self", "CAT_Activation NO_SAVE", "self inhibitory current -- requires separate integration and time-averaging");
  reg.Member(&LeabraUnit::i_thr, "i_thr", "CAT_Activation NO_SAVE", "inhibitory threshold value for computing kWTA");
  reg.Member(&LeabraUnit::spk_amp, "spk_amp", "CAT_Activation", "amplitude/probability of spiking output (for synaptic depression function if unit spec depress.on is on)");
  reg.Member(&LeabraUnit::misc_1, "misc_1", "CAT_Activation NO_SAVE", "miscellaneous variable for other algorithms that need it");
  // Since this is not saved, a loaded file does not bring back the time of the last spike.
  reg.Member(&LeabraUnit::spk_t, "spk_t", "CAT_Activation NO_SAVE", "time in ct_cycle units when spiking last occurred (-1 for not yet)");
  // the unit spec makes and drops the buffers (Init_ActBuff, Init_SpikeBuff) and the unit owns
  // them: scripts read them, but another object there would have two owners, and a copy or a
  // save of the unit leaves them out
  const char* kBuf = "CAT_Activation NO_VIEW NO_SAVE NO_COPY READ_ONLY OWN_POINTER";
  // The three buffers share one option string so that their ownership rules stay the same; a
  // further buffer owned by the unit should use it too.
  reg.Member(&LeabraUnit::act_buf, "act_buf", kBuf, "buffer of activation states for synaptic delay computation");
  reg.Member(&LeabraUnit::spike_e_buf, "spike_e_buf", kBuf, "buffer of excitatory net input from spikes for synaptic integration over discrete spikes");
  reg.Member(&LeabraUnit::spike_i_buf, "spike_i_buf", kBuf, "buffer of inhibitory net input from spikes for synaptic integration over discrete spikes");
  reg.Method(&LeabraUnit::BuildUnits, "BuildUnits", "CAT_Structure", "build unit: make sure bias connection is created and right type, and the delay buffers its spec asks for");
  reg.Method(&LeabraUnit::GetInSubGp, "GetInSubGp", "CAT_Structure", "determine if unit is in a subgroup (sets in_subgp)");
  reg.Method(&LeabraUnit::Compute_ActValFmVmVal_rate, "Compute_ActValFmVmVal_rate", "CAT_Activation", "compute the rate-code activation for a value measured from threshold, with the spec's activation parameters and noisy XX1 function", {"val_sub_thr"});
  // Registers the pointer version under the plain name, so script calls pass the null test first.
  // The _Script entries below work in the same way.
  reg.Method(&LeabraUnit::AddToActBuf_Script, "AddToActBuf", "CAT_Activation", "add the current activation to the synaptic delay buffer (when the delay is on)", {"sds"});
  // These category strings are shared by the method registrations that follow.
  const char* kA = "CAT_Activation";
  const char* kL = "CAT_Learning";
  const char* kT = "CAT_TI";
  const char* kS = "CAT_Statistic";
  reg.Method(&LeabraUnit::Init_ActAvg, "Init_ActAvg", kA, "initialize average activation values, used to control learning", {"net"});
  reg.Method(&LeabraUnit::Init_Netins, "Init_Netins", kA, "initialize netinput computation variables (delta-based requires several intermediate variables)", {"net"});
  reg.Method(&LeabraUnit::DecayState, "DecayState", kA, "decay activation states towards initial values by given amount (0 = no decay, 1 = full decay)", {"net", "decay"});
  // The first list names the arguments in parameter order; the second gives the default for the
  // last one, so a script may leave out thread_no and get -1.
  reg.Method(&LeabraUnit::Trial_Init_Unit_Script, "Trial_Init_Unit", kA, "trial unit-level initialization functions: DecayState, NoiseInit, Trial_Init_SRAvg", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Trial_DecayState, "Trial_DecayState", kA, "decay activation states towards initial values: at trial-level boundary", {"net"});
  reg.Method(&LeabraUnit::Trial_NoiseInit_Script, "Trial_NoiseInit", kA, "initialize noise at trial level", {"net"});
  reg.Method(&LeabraUnit::Trial_Init_SRAvg, "Trial_Init_SRAvg", kL, "reset the sender-receiver coproduct average (CtLeabra_X/CAL)", {"net"});
  reg.Method(&LeabraUnit::Settle_Init_Unit_Script, "Settle_Init_Unit", kA, "settle unit-level initialization functions: Init_TargFlags, DecayState, NetinScale", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Settle_Init_TargFlags, "Settle_Init_TargFlags", kA, "initialize external input flags based on phase", {"net"});
  // No default is given for thread_no here or in the two scaling steps below, so a script has to
  // pass it. The value has no effect, as these three steps do not hand it to the spec.
  reg.Method(&LeabraUnit::Settle_DecayState_Script, "Settle_DecayState", kA, "decay activation states towards initial values: at phase-level boundary at start of settling", {"net", "thread_no"});
  reg.Method(&LeabraUnit::Compute_NetinScale_Script, "Compute_NetinScale", kA, "compute net input scaling values", {"net", "thread_no"});
  // Called by hand, this must wait until Compute_NetinScale has run for all the receiving units,
  // not just for this one, or old scales are copied.
  reg.Method(&LeabraUnit::Compute_NetinScale_Senders_Script, "Compute_NetinScale_Senders", kA, "compute net input scaling values for sending cons -- copies from values computed in the recv guys -- has to be done as a second phase of the Settle_Init_Unit stage after all the recv ones are computed", {"net", "thread_no"});
  reg.Method(&LeabraUnit::Compute_HardClamp, "Compute_HardClamp", kA, "force units to external values provided by environment: also optimizes settling by only computing netinput once", {"net"});
  reg.Method(&LeabraUnit::Compute_HardClampNoClip, "Compute_HardClampNoClip", kA, "hard-clamp units without clipping values to clamp_range (use for second plus phase clamping to settled values)", {"net"});
  reg.Method(&LeabraUnit::ExtToComp, "ExtToComp", kA, "change external inputs to comparisons (remove input)", {"net"});
  reg.Method(&LeabraUnit::TargExtToComp, "TargExtToComp", kA, "change target & external inputs to comparisons (remove targ & input)", {"net"});
  reg.Method(&LeabraUnit::Send_NetinDelta_Script, "Send_NetinDelta", kA, "send netinput; sender based and only when act changes above a threshold", {"net", "thread_no"}, {"-1"});
  // After a script has sent with a task's thread number, the sums sit in that task's row until
  // this is called.
  reg.Method(&LeabraUnit::Send_NetinDelta_Post_Script, "Send_NetinDelta_Post", kA, "send netinput post-processing: sums the per-task rows into the unit", {"net"});
  reg.Method(&LeabraUnit::Compute_NetinInteg_Script, "Compute_NetinInteg", kA, "integrate newly-computed netinput delta values into a resulting complete netinput value for the network (does time-averaging here)", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_IThresh, "Compute_IThresh", kA, "called by Compute_NetinStats: compute the inhibitory threshold for kWTA functions", {"net"});
  reg.Method(&LeabraUnit::Compute_MaxDa, "Compute_MaxDa", kA, "compute the maximum delta-activation (change in activation); used to control settling", {"net"});
  reg.Method(&LeabraUnit::Compute_MidMinus, "Compute_MidMinus", kA, "do special processing midway through the minus phase, as determined by the mid_minus_cycle parameter, if > 0 -- currently used for the PBWM algorithm", {"net"});
  reg.Method(&LeabraUnit::Compute_CycSynDep_Script, "Compute_CycSynDep", kA, "compute cycle-level synaptic depression (must be defined by appropriate conspec subclass) -- called at end of each cycle of computation if net_misc.cyc_syn_dep is on", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::PostSettle, "PostSettle", kA, "set stuff after settling is over (act_m, act_p, etc)", {"net"});
  reg.Method(&LeabraUnit::TI_Compute_Deep5bAct, "TI_Compute_Deep5bAct", kT, "compute deep 5b activations", {"net"});
  reg.Method(&LeabraUnit::TI_Send_Deep5bNetin_Script, "TI_Send_Deep5bNetin", kT, "send deep5b netinputs through Deep5bConSpec connections", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::TI_Send_Deep5bNetin_Post, "TI_Send_Deep5bNetin_Post", kT, "send context netinputs through LeabraTICtxtConSpec connections -- post processing rollup", {"net"});
  reg.Method(&LeabraUnit::TI_Send_CtxtNetin_Script, "TI_Send_CtxtNetin", kT, "send context netinputs through LeabraTICtxtConSpec connections", {"net", "thread_no"}, {"-1"});
  // Comes between the context send of all units and TI_Compute_CtxtAct, which works from the
  // net_ctxt completed here.
  reg.Method(&LeabraUnit::TI_Send_CtxtNetin_Post, "TI_Send_CtxtNetin_Post", kT, "send context netinputs through LeabraTICtxtConSpec connections -- post processing rollup", {"net"});
  reg.Method(&LeabraUnit::TI_Compute_CtxtAct, "TI_Compute_CtxtAct", kT, "compute context activations", {"net"});
  reg.Method(&LeabraUnit::TI_ClearContext, "TI_ClearContext", kT, "clear the act_ctxt and net_ctxt context variables -- can be useful to do at discontinuities of experience", {"net"});
  reg.Method(&LeabraUnit::EncodeState, "EncodeState", kL, "encode current state information after end of current trial (hook for time-based learning)", {"net"});
  reg.Method(&LeabraUnit::Compute_SelfReg_Trial, "Compute_SelfReg_Trial", kA, "compute self-regulation (accommodation, hysteresis) at end of trial", {"net"});
  reg.Method(&LeabraUnit::Compute_SRAvg_Script, "Compute_SRAvg", kL, "compute sending-receiving activation product averages (CtLeabra_X/CAL)", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_dWt_FirstMinus_Script, "Compute_dWt_FirstMinus", kL, "compute weight change after first minus phase has been encountered: for out-of-phase LeabraTI context layers (or anything similar)", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_dWt_FirstPlus_Script, "Compute_dWt_FirstPlus", kL, "compute weight change after first plus phase has been encountered: standard layers do a weight change here, except under CtLeabra_X/CAL", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_dWt_Nothing_Script, "Compute_dWt_Nothing", kL, "compute weight change after final nothing phase: standard layers do a weight change here under both learning rules", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_dWt_Norm_Script, "Compute_dWt_Norm", kL, "compute normalization of weight changes -- must be done as a second pass after initial weight changes", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_StableWeights_Script, "Compute_StableWeights", kL, "compute the stable weights for connections that have separate stable weights", {"net", "thread_no"}, {"-1"});
  reg.Method(&LeabraUnit::Compute_NormErr, "Compute_NormErr", kS, "compute normalized binary error -- called in Compute_Stats", {"net"});
  // has_targ is a bool reference that the method writes to, so this one is registered through
  // RegRefMethod instead of reg.Method.
  RegRefMethod(reg, &LeabraUnit::Compute_M2SSE, "Compute_M2SSE", kS, "compute sum squared error of act_m2 activation vs target (has_targ: the unit has a target)", {"net", "has_targ"});
}
