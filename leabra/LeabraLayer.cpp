/*
 * Holds the run-time state of a Leabra layer and passes nearly all of its computation on to the
 * layer spec, handing it the layer and the network. Forwarded calls first check that both a
 * network and a spec exist, while the overrides of the plain layer's methods fall back to the
 * inherited behaviour instead. Building the units also sizes the kWTA sort buffers and the unit
 * group data from the layer's geometry, so a change of geometry has to be followed by a rebuild.
 * The registration at the end exposes state and methods to scripts and the interface.
 */
#include "LeabraLayer.h"
#include "SmartRefReg.h"
#include "TypeRegRef.h"

#include "LeabraContextLayerSpec.h"
#include "LeabraPrjn.h"
#include "LeabraUnGpData.h"
#include "LeabraUnit.h"
#include "LeabraUnit_Group.h"
#include "LeabraUnitSpec.h"
#include "LeabraNetwork.h"

#include <algorithm>

void LeabraLayer::TriggerContextUpdate() {
  // A null spec also gives a null cast, so the call does nothing for a layer with no spec or with
  // a spec that is not a context layer spec.
  if (auto* cs = dynamic_cast<LeabraContextLayerSpec*>(spec.SPtr())) cs->TriggerUpdate(this);
}

void LeabraLayer::Initialize() {
  // The base types make new projections, units and unit groups Leabra ones. The code further down
  // relies on Leabra types, though CheckInhibCons still tests each projection before casting it.
  projections.SetBaseType(LeabraPrjn::StatTypeDef());
  units.SetBaseType(LeabraUnit::StatTypeDef());
  units.gp.SetBaseType(LeabraUnit_Group::StatTypeDef());
  unit_spec.SetBaseType(LeabraUnitSpec::StatTypeDef());
  spec.SetBaseType(LeabraLayerSpec::StatTypeDef());
  // The inhibition members are not set here, because the LeabraInhib constructor has already run
  // Inhib_Initialize.
  hard_clamped = false;
  avg_l_avg = dav = sev = 0.0f;
  avg_netin_n = 0;
  norm_err = cos_err = cos_diff = cos_diff_avg = 0.0f;
  // This is a multiplier on the learning rate, so its neutral start is 1, not 0 as for the
  // statistics around it.
  cos_diff_lrate = 1.0f;
  cos_err_prv = cos_err_vs_prv = avg_act_diff = trial_cos_diff = 0.0f;
  da_updt = 0;
}

void LeabraLayer::Copy_(const LeabraLayer& cp) {
  // LeabraInhib cannot be assigned, so its part goes through its own copy function. The members of
  // this class are then listed by hand, and a new one has to be added here to be carried over.
  Inhib_Copy_(cp);
  spec = cp.spec;
  hard_clamped = cp.hard_clamped;
  sravg_vals = cp.sravg_vals;
  avg_l_avg = cp.avg_l_avg;
  dav = cp.dav;
  sev = cp.sev;
  avg_netin = cp.avg_netin;
  avg_netin_sum = cp.avg_netin_sum;
  avg_netin_n = cp.avg_netin_n;
  norm_err = cp.norm_err;
  cos_err = cp.cos_err;
  cos_diff = cp.cos_diff;
  cos_diff_avg = cp.cos_diff_avg;
  cos_diff_lrate = cp.cos_diff_lrate;
  cos_err_prv = cp.cos_err_prv;
  cos_err_vs_prv = cp.cos_err_vs_prv;
  avg_act_diff = cp.avg_act_diff;
  trial_cos_diff = cp.trial_cos_diff;
  da_updt = cp.da_updt;
  unit_idxs = cp.unit_idxs;   // ungp_data and the sort buffers are not copied: rebuilt
}

// Describes the units that a computation should run over: one unit group, as a start index and a
// count, when group access is asked for and the layer has unit groups, or else the whole layer.
// The group is a slice of the layer's leaf units, which works the same whether or not the groups
// exist as objects.
LeabraLayer::GroupUnits LeabraLayer::UnitsOf(Network* net, AccessMode acc_md, int gpidx) const {
  GroupUnits gu;
  gu.lay = this;
  if (acc_md == ACC_GP && unit_groups) {
    gu.n = un_geom.n;
    gu.st = gpidx * gu.n;
    // Trims a group that runs past the units really present. With 25 units per group and 60 units,
    // group 2 starts at 50 and keeps 10 units, while group 3 starts at 75 and gets 0 rather than a
    // negative count.
    if (gu.st + gu.n > units.leaves) gu.n = std::max(0, units.leaves - gu.st);
  } else {
    gu.n = units.leaves;
  }
  // The network's flat array is offered as a shortcut only if this layer's stretch of it is
  // plausible: an index above 0, room for every unit, and the layer's first unit really at that
  // place. With index 11 and 25 units the array must hold at least 36 entries. The last test
  // catches an array that no longer matches the layer; only the first unit is compared, so the
  // rest are taken to follow in leaf order.
  const int fi = units_flat_idx;
  if (net && units.leaves > 0 && fi > 0 && fi + units.leaves <= net->units_flat.size &&
      net->units_flat.FastEl(fi) == units.Leaf(0)) {
    // Points at the first unit of the layer, not of the group, so a group's start index still
    // counts from here.
    gu.flat = net->units_flat.Els() + fi;
  }
  return gu;
}

// a script may call these with no network (or on a layer whose spec was removed): refused
// with an error rather than followed into a null pointer
bool LeabraLayer::FwdBad(LeabraNetwork* net, const char* fun) const {
  // True means the call must be refused, so callers test this before they follow spec. The name
  // passed in fun is the one reported with the error.
  return TestError(!net || !spec.SPtr(), fun, "needs the layer's network and a layer spec");
}

// Defines a layer method that calls the spec method of the same name. NAME serves as the method,
// the spec call and, through #NAME, the text of the error, so both classes must use the same name
// and the spec method must take exactly a layer and a network.
#define LEABRA_LAYER_FWD(NAME)                            \
  void LeabraLayer::NAME(LeabraNetwork* net) {            \
    if (!FwdBad(net, #NAME)) spec->NAME(this, net);       \
  }
// The variant for methods with a result. A refused call returns R(), which is 0 for float and
// false for bool, so a refused test such as Compute_SRAvg_Test answers no and a refused statistic
// reads as 0.
#define LEABRA_LAYER_FWD_R(R, NAME)                       \
  R LeabraLayer::NAME(LeabraNetwork* net) {               \
    return FwdBad(net, #NAME) ? R() : spec->NAME(this, net); \
  }
// Each line expands to a complete method definition, which is why none ends in a semicolon. The
// order of the list has no effect on the order in which the methods are run.
LEABRA_LAYER_FWD(Init_ActAvg)
LEABRA_LAYER_FWD(Init_Netins)
LEABRA_LAYER_FWD(Trial_Init_Layer)
LEABRA_LAYER_FWD(Trial_DecayState)
LEABRA_LAYER_FWD(Trial_NoiseInit)
LEABRA_LAYER_FWD(Trial_Init_SRAvg)
LEABRA_LAYER_FWD(Compute_Active_K)
LEABRA_LAYER_FWD(Settle_Init_Layer)
LEABRA_LAYER_FWD(Settle_Init_TargFlags)
LEABRA_LAYER_FWD(Settle_Init_TargFlags_Layer)
LEABRA_LAYER_FWD(Compute_HardClamp)
LEABRA_LAYER_FWD(ExtToComp)
LEABRA_LAYER_FWD(TargExtToComp)
LEABRA_LAYER_FWD(Compute_ExtraNetin)
LEABRA_LAYER_FWD(Compute_NetinStats)
LEABRA_LAYER_FWD(Compute_Inhib)
LEABRA_LAYER_FWD(Compute_LayInhibToGps)
LEABRA_LAYER_FWD(Compute_ApplyInhib)
LEABRA_LAYER_FWD(Compute_CycleStats)
LEABRA_LAYER_FWD_R(float, Compute_TopKAvgAct)
LEABRA_LAYER_FWD_R(float, Compute_TopKAvgNetin)
LEABRA_LAYER_FWD(Compute_MidMinus)
LEABRA_LAYER_FWD(PostSettle_Pre)
LEABRA_LAYER_FWD(PostSettle)
LEABRA_LAYER_FWD(Compute_ActM_AvgMax)
LEABRA_LAYER_FWD(Compute_ActP_AvgMax)
LEABRA_LAYER_FWD_R(bool, TI_UpdateContextTest)
LEABRA_LAYER_FWD(TI_Compute_Deep5bAct)
LEABRA_LAYER_FWD(TI_Compute_CtxtAct)
LEABRA_LAYER_FWD(TI_ClearContext)
LEABRA_LAYER_FWD(EncodeState)
LEABRA_LAYER_FWD(Compute_SelfReg_Trial)
LEABRA_LAYER_FWD(Compute_SRAvg_State)
LEABRA_LAYER_FWD(Compute_SRAvg_Layer)
LEABRA_LAYER_FWD_R(bool, Compute_SRAvg_Test)
LEABRA_LAYER_FWD(Compute_dWt_Layer_pre)
LEABRA_LAYER_FWD_R(bool, Compute_dWt_FirstMinus_Test)
LEABRA_LAYER_FWD_R(bool, Compute_dWt_FirstPlus_Test)
LEABRA_LAYER_FWD_R(bool, Compute_dWt_Nothing_Test)
LEABRA_LAYER_FWD(SetUnitLearnFlags)
LEABRA_LAYER_FWD_R(float, Compute_NormErr)
LEABRA_LAYER_FWD_R(float, Compute_CosDiff)
LEABRA_LAYER_FWD_R(float, Compute_AvgActDiff)
LEABRA_LAYER_FWD_R(float, Compute_TrialCosDiff)
LEABRA_LAYER_FWD_R(float, Compute_CosDiff2)
LEABRA_LAYER_FWD(AdaptKWTAPt)
LEABRA_LAYER_FWD(Compute_AbsRelNetin)
LEABRA_LAYER_FWD(Compute_AvgAbsRelNetin)
LEABRA_LAYER_FWD(Compute_TrgRelNetin)
LEABRA_LAYER_FWD(Compute_AdaptRelNetin)
LEABRA_LAYER_FWD(Compute_AdaptAbsNetin)
#undef LEABRA_LAYER_FWD
#undef LEABRA_LAYER_FWD_R

void LeabraLayer::DecayState(LeabraNetwork* net, float decay) {
  // Written out by hand, like the next two, because the extra argument does not fit the forwarding
  // macros.
  if (!FwdBad(net, "DecayState")) spec->DecayState(this, net, decay);
}
void LeabraLayer::SetCurLrate(LeabraNetwork* net, int epoch) {
  if (!FwdBad(net, "SetCurLrate")) spec->SetCurLrate(this, net, epoch);
}
float LeabraLayer::Compute_CosErr(LeabraNetwork* net, int& n_vals) {
  // A refused call returns 0 and leaves n_vals untouched, so the caller has to give it a value
  // beforehand if it reads it afterwards.
  return FwdBad(net, "Compute_CosErr") ? 0.0f : spec->Compute_CosErr(this, net, n_vals);
}
void LeabraLayer::Inhib_Copy_Script(taBase* cp) {
  // The argument is a taBase, and LeabraInhib is an unrelated second base of the object behind it,
  // so only a dynamic cast can cross from one to the other. It gives null both for a null argument
  // and for an object without inhibition state, and one test refuses both.
  auto* src = dynamic_cast<LeabraInhib*>(cp);
  if (TestError(!src, "Inhib_Copy_", "needs a Leabra layer or unit group data to copy from")) return;
  Inhib_Copy_(*src);
}
void LeabraLayer::CheckInhibCons(LeabraNetwork* net) {
  // Only the network is tested, not the spec as in FwdBad, because the work is done by the
  // projections and the layer spec is not used.
  if (TestError(!net, "CheckInhibCons", "needs the layer's network")) return;
  // Projections of another kind are passed over; the type test is what makes the static cast
  // valid.
  FOREACH_LEAF(Projection, p, projections)
    if (p->InheritsFrom(LeabraPrjn::StatTypeDef())) static_cast<LeabraPrjn*>(p)->CheckInhibCons(net);
}
void LeabraLayer::SetLearnRule(LeabraNetwork* net) {
  // Unlike the forwarded calls, this one does nothing and reports no error when the spec or the
  // network is absent.
  if (spec.SPtr() && net) spec->SetLearnRule(this, net);
}
namespace {
// the Leabra network a layer runs in, or null for another kind of network
LeabraNetwork* AsLeabra(Network* net) {
  // Null goes in and null comes out, so callers need a single test to cover both a missing network
  // and one of another kind.
  return net && net->InheritsFrom(LeabraNetwork::StatTypeDef()) ? static_cast<LeabraNetwork*>(net) : nullptr;
}
}  // namespace

float LeabraLayer::Compute_SSE(Network* net, int& n_vals, bool unit_avg, bool sqrt) {
  LeabraNetwork* ln = AsLeabra(net);
  // Falls back to the plain layer's error sum without an error message, since this override can be
  // reached through the base class with any kind of network.
  if (!ln || !spec.SPtr()) return inherited::Compute_SSE(net, n_vals, unit_avg, sqrt);
  return spec->Compute_SSE(this, ln, n_vals, unit_avg, sqrt);
}

// the guarded overrides: a layer without a spec behaves as a plain layer
void LeabraLayer::BuildUnits_Threads(Network* net) {
  LeabraNetwork* ln = AsLeabra(net);
  // Exactly one of the two versions is called from here. The spec's version takes the place of the
  // inherited one, and the same pattern holds for Init_Acts and Init_Weights below.
  if (ln && spec.SPtr()) spec->BuildUnits_Threads(this, ln);
  else inherited::BuildUnits_Threads(net);
}
void LeabraLayer::Init_Acts(Network* net) {
  LeabraNetwork* ln = AsLeabra(net);
  if (ln && spec.SPtr()) spec->Init_Acts(this, ln);
  else inherited::Init_Acts(net);
}
void LeabraLayer::Init_Weights(Network* net) {
  LeabraNetwork* ln = AsLeabra(net);
  if (ln && spec.SPtr()) spec->Init_Weights(this, ln);
  else inherited::Init_Weights(net);
}

void LeabraLayer::Init_InputData(Network* net) {
  inherited::Init_InputData(net);
  // Whether the layer is hard clamped depends on the input it gets, so the flag from the earlier
  // input must not outlive it; Compute_HardClamp decides it anew.
  hard_clamped = false;
}

// an edit can change the geometry the kept partitions were made for
void LeabraLayer::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // This only resets the buffers. Allocating them for a changed geometry is left to
  // BuildKwtaBuffs, which BuildUnits calls.
  ResetSortBuf();
}

void LeabraLayer::CheckThisConfig_impl(bool quiet, bool& ok) {
  if (lesioned()) return;   // a lesioned layer is not checked at all
  inherited::CheckThisConfig_impl(quiet, ok);
  // The spec can only turn ok to false, never back to true, so a failure found by the inherited
  // check stands. A layer without a spec skips this step.
  if (LeabraLayerSpec* ls = spec.SPtr())
    if (!ls->CheckConfig_Layer(this, quiet)) ok = false;
}

void LeabraLayer::ResetSortBuf() {
  lay_kbuffs.ResetAllBuffs();
  gp_kbuffs.ResetAllBuffs();
}

// Sizes everything the kWTA computation needs from the current geometry, so it must run after that
// geometry is settled. The layer buffers get one partition over the whole layer, and the group
// buffers one partition for each group. With 4 groups of 25 units, gp_kbuffs is allocated as 25 by
// 4 and ungp_data gets 4 entries.
void LeabraLayer::BuildKwtaBuffs() {
  ResetSortBuf();
  lay_kbuffs.AllocAllBuffs(flat_geom.n, 1);
  gp_kbuffs.AllocAllBuffs(un_geom.n, gp_geom.n);
  // The old entries go first, since the spec may now ask for another data type. The type is then
  // set before the size, so that the new entries are made as that type; without a spec the
  // standard LeabraUnGpData is used.
  ungp_data.Reset();
  LeabraLayerSpec* ls = spec.SPtr();
  ungp_data.SetBaseType(ls ? ls->UnGpDataType() : LeabraUnGpData::StatTypeDef());
  ungp_data.SetSize(gp_geom.n);
}

void LeabraLayer::BuildUnits() {
  // The buffers are reset before the units change, so that no partition of the old units is left
  // while the inherited build runs. BuildKwtaBuffs follows the build to allocate them again for
  // the new layout.
  ResetSortBuf();
  inherited::BuildUnits();
  BuildKwtaBuffs();
}

void LeabraLayer::InitLinks() {
  inherited::InitLinks();
  // Creates the standard buffers for both sets at link time; their sizes are set later by
  // BuildKwtaBuffs.
  lay_kbuffs.CreateStdBuffs();
  gp_kbuffs.CreateStdBuffs();
  // Asks for a default spec of type LeabraLayerSpec, as the forwarded methods refuse to work
  // without one.
  spec.SetDefaultSpec(this, LeabraLayerSpec::StatTypeDef());
}

void LeabraLayer::CutLinks() {
  // Goes in the reverse order of InitLinks: the layer's own spec link is cut before the inherited
  // links.
  spec.CutLinks();
  inherited::CutLinks();
}

void LeabraLayer::CheckSpecs() {
  spec.CheckSpec(GetTypeDef());
  inherited::CheckSpecs();
}

bool LeabraLayer::SetLayerSpec(LayerSpec* sp) {
  // A null spec, or one that does not accept this layer's type, returns false and leaves the
  // present spec in place. Otherwise the result is that of SetSpec.
  if (!sp || !sp->CheckObjectType(this)) return false;
  return spec.SetSpec(sp);
}

TA_SMARTREF_REG(LeabraLayerRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(LeabraLayerPtr, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(LeabraLayer, Layer, "Leabra Layer: implicit inhibition for soft kWTA behavior",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_Leabra MULT_INHERIT STEM_BASE") {
  // LeabraInhib has no registered members of its own, so its members are registered here as
  // members of the layer, with their member pointers cast to the owner class.
  LEABRA_INHIB_REG(LeabraLayer);
  reg.Member(&LeabraLayer::spec, "spec", "CAT_Structure", "the spec for this layer: controls all behavior of layer");
  reg.Method(&LeabraLayer::CheckSpecs, "CheckSpecs", "CAT_Structure", "check for NULL spec pointers and fix them");
  reg.Method(&LeabraLayer::SetLayerSpec, "SetLayerSpec", "BUTTON DROP1 DYN1 CAT_Structure INIT_ARGVAL_ON_spec.spec", "set the layer specification", {"sp"});
  reg.Method(&LeabraLayer::GetLayerSpec, "GetLayerSpec", "CAT_Structure", "get the layer spec for this layer (if used)");
  // From here on the run-time values carry NO_SAVE, while spec above does not: these are state of
  // a running network, not part of the layer's setup.
  reg.Member(&LeabraLayer::sravg_vals, "sravg_vals", "NO_SAVE CAT_Learning", "sender-receiver average computation values, e.g., for normalizing sravg values");
  reg.Member(&LeabraLayer::avg_l_avg, "avg_l_avg", "NO_SAVE READ_ONLY EXPERT CAT_Activation", "layer-wise average of avg_l values in the layers");
  reg.Member(&LeabraLayer::dav, "dav", "NO_SAVE READ_ONLY EXPERT CAT_Learning", "dopamine-like modulatory value (where applicable)");
  reg.Member(&LeabraLayer::sev, "sev", "NO_SAVE READ_ONLY EXPERT CAT_Learning", "serotonin-like modulatory value (where applicable)");
  reg.Member(&LeabraLayer::avg_netin, "avg_netin", "NO_SAVE READ_ONLY EXPERT CAT_Activation", "net input values for the layer, averaged over an epoch-level timescale");
  // Sum and count are tagged for summing across processes, but the average is not. Sums and counts
  // can be added: 6 over 3 and 2 over 1 make 8 over 4, an average of 2, whereas adding the two
  // averages would give 4.
  reg.Member(&LeabraLayer::avg_netin_sum, "avg_netin_sum", "NO_SAVE READ_ONLY EXPERT DMEM_AGG_SUM CAT_Activation", "sum of net input values for the layer, for computing average over an epoch-level timescale");
  reg.Member(&LeabraLayer::avg_netin_n, "avg_netin_n", "NO_SAVE READ_ONLY EXPERT DMEM_AGG_SUM CAT_Activation", "number of times sum is updated for computing average");
  reg.Member(&LeabraLayer::norm_err, "norm_err", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "normalized binary error value for this layer, computed subject to the parameters on the network");
  reg.Member(&LeabraLayer::cos_err, "cos_err", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cosine (normalized dot product) error on this trial for this layer, comparing targ vs. act_m");
  reg.Member(&LeabraLayer::cos_diff, "cos_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cosine (normalized dot product) difference between act_p and act_m activations on this trial for this layer");
  reg.Member(&LeabraLayer::cos_diff_avg, "cos_diff_avg", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "running average of cosine (normalized dot product) difference between act_p and act_m");
  reg.Member(&LeabraLayer::cos_diff_lrate, "cos_diff_lrate", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "learning rate multiplier computed from cos_diff and cos_diff_avg");
  reg.Member(&LeabraLayer::cos_err_prv, "cos_err_prv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cosine error of the previous trial's p_act_p against this trial's targets");
  reg.Member(&LeabraLayer::cos_err_vs_prv, "cos_err_vs_prv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cos_err - cos_err_prv");
  reg.Member(&LeabraLayer::avg_act_diff, "avg_act_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average act_diff (act_p - act_m) for this layer");
  reg.Member(&LeabraLayer::trial_cos_diff, "trial_cos_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cosine (normalized dot product) trial-level difference between act_p and p_act_p");
  reg.Member(&LeabraLayer::da_updt, "da_updt", "NO_SAVE READ_ONLY EXPERT CAT_Learning", "true if da triggered an update (either + to store or - reset)");
  // NO_COPY agrees with Copy_, which leaves this list and the buffers below out; a copied layer
  // gets them from BuildKwtaBuffs.
  reg.Member(&LeabraLayer::ungp_data, "ungp_data", "NO_SAVE NO_COPY TREE_SHOW HIDDEN CAT_Activation", "unit group data (for kwta computation and other things) -- allows actual unit groups to be virtual (virt_groups flag)");
  reg.Member(&LeabraLayer::unit_idxs, "unit_idxs", "NO_SAVE HIDDEN CAT_Activation", "unit indexes -- used for random selection of units");
  reg.Member(&LeabraLayer::lay_kbuffs, "lay_kbuffs", "NO_SAVE HIDDEN NO_COPY CAT_Activation", "layer-wide kwta computation buffers");
  reg.Member(&LeabraLayer::gp_kbuffs, "gp_kbuffs", "NO_SAVE HIDDEN NO_COPY CAT_Activation", "unit-group-wise kwta computation buffers");
  reg.Method(&LeabraLayer::BuildKwtaBuffs, "BuildKwtaBuffs", "CAT_Activation",
             "(re)build the kwta sort buffers and the unit-group data");
  reg.Method(&LeabraLayer::ResetSortBuf, "ResetSortBuf", "CAT_Activation", "reset the sort buffers");
  reg.Method(&LeabraLayer::SetLearnRule, "SetLearnRule", "CAT_Learning", "set the current learning rule into the layer's specs and projections", {"net"});
  reg.Method(&LeabraLayer::Init_ActAvg, "Init_ActAvg", "CAT_Activation", "initialize the average activation values of every unit", {"net"});
  reg.Method(&LeabraLayer::Init_Netins, "Init_Netins", "CAT_Activation", "initialize the net-input computation variables of every unit", {"net"});
  reg.Method(&LeabraLayer::DecayState, "DecayState", "CAT_Activation", "decay activation states towards initial values by given amount (0 = no decay, 1 = full decay)", {"net", "decay"});
  reg.Method(&LeabraLayer::SetCurLrate, "SetCurLrate", "CAT_Learning", "set the current learning rate of the layer's unit spec and projections for the epoch", {"net", "epoch"});
  reg.Method(&LeabraLayer::Trial_Init_Layer, "Trial_Init_Layer", "CAT_TrialInit", "layer-level trial initialization: resets the sender-receiver averaging counters", {"net"});
  reg.Method(&LeabraLayer::Trial_DecayState, "Trial_DecayState", "CAT_TrialInit", "NOT CALLED DURING STD PROCESSING decay activations and other state between events", {"net"});
  reg.Method(&LeabraLayer::Trial_NoiseInit, "Trial_NoiseInit", "CAT_TrialInit", "NOT CALLED DURING STD PROCESSING initialize various noise factors at start of trial", {"net"});
  reg.Method(&LeabraLayer::Trial_Init_SRAvg, "Trial_Init_SRAvg", "CAT_TrialInit", "NOT CALLED DURING STD PROCESSING reset the sender-receiver coproduct average (CtLeabra_X/CAL)", {"net"});
  reg.Method(&LeabraLayer::Compute_Active_K, "Compute_Active_K", "CAT_TrialInit", "prior to settling: compute actual activity levels based on spec, inputs, etc", {"net"});
  reg.Method(&LeabraLayer::Settle_Init_Layer, "Settle_Init_Layer", "CAT_SettleInit", "initialize the layer at the start of a settle", {"net"});
  reg.Method(&LeabraLayer::Settle_Init_TargFlags, "Settle_Init_TargFlags", "CAT_SettleInit", "initialize the target flags of the layer and its units for the current phase", {"net"});
  reg.Method(&LeabraLayer::Compute_HardClamp, "Compute_HardClamp", "CAT_SettleInit", "prior to settling: hard-clamp inputs", {"net"});
  reg.Method(&LeabraLayer::ExtToComp, "ExtToComp", "CAT_SettleInit", "change external inputs to comparisons (remove input)", {"net"});
  reg.Method(&LeabraLayer::TargExtToComp, "TargExtToComp", "CAT_SettleInit", "change target and external inputs to comparisons (remove input)", {"net"});
  reg.Method(&LeabraLayer::Compute_ExtraNetin, "Compute_ExtraNetin", "CAT_Cycle", "compute extra netinput based on any kind of algorithmic computation (nothing in the base spec)", {"net"});
  reg.Method(&LeabraLayer::Compute_NetinStats, "Compute_NetinStats", "CAT_Cycle", "compute the net-input and inhibitory-threshold statistics of the layer", {"net"});
  reg.Method(&LeabraLayer::Compute_Inhib, "Compute_Inhib", "CAT_Cycle", "compute the inhibition of the layer and its unit groups", {"net"});
  reg.Method(&LeabraLayer::Compute_LayInhibToGps, "Compute_LayInhibToGps", "CAT_Cycle", "share the layer's inhibition down to its unit groups", {"net"});
  reg.Method(&LeabraLayer::Compute_ApplyInhib, "Compute_ApplyInhib", "CAT_Cycle", "apply the computed inhibition to the units", {"net"});
  reg.Method(&LeabraLayer::Compute_CycleStats, "Compute_CycleStats", "CAT_Cycle", "compute cycle-level stats -- acts AvgMax, MaxDa, OutputName, etc", {"net"});
  reg.Method(&LeabraLayer::Compute_TopKAvgAct, "Compute_TopKAvgAct", "CAT_Statistic", "compute the average act_eq of the top k most active units (needs a kwta function)", {"net"});
  reg.Method(&LeabraLayer::Compute_TopKAvgNetin, "Compute_TopKAvgNetin", "CAT_Statistic", "compute the average net input of the top k most active units (needs a kwta function)", {"net"});
  reg.Method(&LeabraLayer::Compute_MidMinus, "Compute_MidMinus", "CAT_Cycle", "do special processing midway through the minus phase", {"net"});
  reg.Method(&LeabraLayer::PostSettle_Pre, "PostSettle_Pre", "CAT_SettleFinal", "hook before any layer's PostSettle (nothing in the base spec)", {"net"});
  reg.Method(&LeabraLayer::PostSettle, "PostSettle", "CAT_SettleFinal", "after settling: record the phase activations and statistics", {"net"});
  reg.Method(&LeabraLayer::Compute_ActM_AvgMax, "Compute_ActM_AvgMax", "CAT_Statistic", "compute the minus-phase activation statistics", {"net"});
  reg.Method(&LeabraLayer::Compute_ActP_AvgMax, "Compute_ActP_AvgMax", "CAT_Statistic", "compute the plus-phase activation statistics", {"net"});
  reg.Method(&LeabraLayer::TI_UpdateContextTest, "TI_UpdateContextTest", "CAT_TI", "whether the layer's temporal context is updated", {"net"});
  reg.Method(&LeabraLayer::TI_Compute_Deep5bAct, "TI_Compute_Deep5bAct", "CAT_TI", "compute the deep layer 5b activations of the units", {"net"});
  reg.Method(&LeabraLayer::TI_Compute_CtxtAct, "TI_Compute_CtxtAct", "CAT_TI", "compute the context activations of the units from their context input", {"net"});
  reg.Method(&LeabraLayer::TI_ClearContext, "TI_ClearContext", "CAT_TI", "clear the temporal context of the units", {"net"});
  reg.Method(&LeabraLayer::EncodeState, "EncodeState", "CAT_Learning", "encode current state information at end of trial (nothing in the base spec)", {"net"});
  reg.Method(&LeabraLayer::Compute_SelfReg_Trial, "Compute_SelfReg_Trial", "CAT_Activation", "update the self-regulation (accommodation, hysteresis) at the end of the trial", {"net"});
  reg.Method(&LeabraLayer::Compute_SRAvg_State, "Compute_SRAvg_State", "CAT_Learning", "set the layer's sender-receiver averaging state for this cycle", {"net"});
  reg.Method(&LeabraLayer::Compute_SRAvg_Layer, "Compute_SRAvg_Layer", "CAT_Learning", "count the layer's sender-receiver averaging steps", {"net"});
  reg.Method(&LeabraLayer::Compute_SRAvg_Test, "Compute_SRAvg_Test", "CAT_Learning", "whether connections into this layer compute sender-receiver averages", {"net"});
  reg.Method(&LeabraLayer::Compute_dWt_Layer_pre, "Compute_dWt_Layer_pre", "CAT_Learning", "hook before the weight changes (nothing in the base spec)", {"net"});
  reg.Method(&LeabraLayer::Compute_dWt_FirstMinus_Test, "Compute_dWt_FirstMinus_Test", "CAT_Learning", "whether the layer learns after the first minus phase", {"net"});
  reg.Method(&LeabraLayer::Compute_dWt_FirstPlus_Test, "Compute_dWt_FirstPlus_Test", "CAT_Learning", "whether the layer learns after the first plus phase", {"net"});
  reg.Method(&LeabraLayer::Compute_dWt_Nothing_Test, "Compute_dWt_Nothing_Test", "CAT_Learning", "whether the layer learns after the nothing phase", {"net"});
  reg.Method(&LeabraLayer::SetUnitLearnFlags, "SetUnitLearnFlags", "CAT_Learning", "set the learn flag on every unit of the layer", {"net"});
  reg.Method(&LeabraLayer::Compute_NormErr, "Compute_NormErr", "CAT_Statistic", "compute normalized binary error of the layer (also stored in norm_err)", {"net"});
  // Compute_CosErr has a reference argument, n_vals, through which it hands back a count, so it is
  // registered through RegRefMethod instead of reg.Method.
  RegRefMethod(reg, &LeabraLayer::Compute_CosErr, "Compute_CosErr", "CAT_Statistic", "compute cosine (normalized dot product) error between act_m and targ unit values (also stored in cos_err; n_vals: the number of values compared)", {"net", "n_vals"});
  reg.Method(&LeabraLayer::Compute_CosDiff, "Compute_CosDiff", "CAT_Statistic", "compute cosine (normalized dot product) phase difference between act_m and act_p unit values (also stored in cos_diff)", {"net"});
  reg.Method(&LeabraLayer::Compute_AvgActDiff, "Compute_AvgActDiff", "CAT_Statistic", "compute average act_diff (act_p - act_m) of the layer (also stored in avg_act_diff)", {"net"});
  reg.Method(&LeabraLayer::Compute_TrialCosDiff, "Compute_TrialCosDiff", "CAT_Statistic", "compute cosine (normalized dot product) trial activation difference between p_act_p and act_p unit values (also stored in trial_cos_diff)", {"net"});
  reg.Method(&LeabraLayer::Compute_CosDiff2, "Compute_CosDiff2", "CAT_Statistic", "compute cosine (normalized dot product) phase difference 2 between act_m2 and act_p unit values", {"net"});
  reg.Method(&LeabraLayer::AdaptKWTAPt, "AdaptKWTAPt", "CAT_SettleFinal", "adapt the kWTA point based on average activation values", {"net"});
  reg.Method(&LeabraLayer::Compute_AbsRelNetin, "Compute_AbsRelNetin", "CAT_Statistic", "compute the absolute layer-level and relative netinput from the projections into this layer", {"net"});
  reg.Method(&LeabraLayer::Compute_AvgAbsRelNetin, "Compute_AvgAbsRelNetin", "CAT_Statistic", "compute time-average absolute layer-level and relative netinput from the projections into this layer", {"net"});
  reg.Method(&LeabraLayer::Compute_TrgRelNetin, "Compute_TrgRelNetin", "CAT_Learning", "compute target rel netin based on projection direction information plus the adapt_rel_net values in the conspec", {"net"});
  reg.Method(&LeabraLayer::Compute_AdaptRelNetin, "Compute_AdaptRelNetin", "CAT_Learning", "adapt the relative input values by changing the conspec wt_scale.rel parameter", {"net"});
  reg.Method(&LeabraLayer::Compute_AdaptAbsNetin, "Compute_AdaptAbsNetin", "CAT_Learning", "adapt the absolute net input values by changing the conspec wt_scale.abs parameter", {"net"});
  reg.Method(&LeabraLayer::Inhib_Initialize, "Inhib_Initialize", "CAT_Activation", "initialize the inhibition values (k, pct, phase_dif_ratio, ...) as at construction");
  reg.Method(&LeabraLayer::Inhib_Init_Acts, "Inhib_Init_Acts", "CAT_Activation", "initialize the activation-dependent inhibition values", {"lay"});
  reg.Method(&LeabraLayer::Inhib_SetVals, "Inhib_SetVals", "CAT_Activation", "set the inhibition values g_i and g_i_orig", {"val"});
  reg.Method(&LeabraLayer::Inhib_ResetSortBuf, "Inhib_ResetSortBuf", "CAT_Activation", "empty the active and inactive sort lists");
  // Scripts see the name Inhib_Copy_, but the call goes to the wrapper, which takes a taBase and
  // checks it. The function really called Inhib_Copy_ takes a LeabraInhib reference, and that
  // class is not a taBase.
  reg.Method(&LeabraLayer::Inhib_Copy_Script, "Inhib_Copy_", "CAT_Activation", "copy the inhibition values from another layer or unit group data", {"cp"});
  reg.Method(&LeabraLayer::CheckInhibCons, "CheckInhibCons", "CAT_Structure", "check for inhibitory connections in the projections into this layer: the network records whether any are used", {"net"});
  reg.Method(&LeabraLayer::SortBuffList, "SortBuffList", "CAT_Activation", "get the kwta sort buffer list for the layer (ACC_LAY) or its unit groups (ACC_GP)", {"acc_md"});
  reg.Method(&LeabraLayer::UnGpData, "UnGpData", "CAT_Activation", "get unit group data structure for given unit group index", {"gpidx"});
  // Read-only to the user, because the flag records what clamping did and is not a setting;
  // Initialize and Init_InputData both clear it.
  reg.Member(&LeabraLayer::hard_clamped, "hard_clamped", "NO_SAVE READ_ONLY SHOW CAT_Activation",
             "if true, indicates that this layer was actually hard clamped -- this is normally set by the Compute_HardClamp function called by Settle_Init() or NewInputData_Init() -- it is used to provide more efficient processing by skipping net input computations for units in hard-clamped layers");
}
