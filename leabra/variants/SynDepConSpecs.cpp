// The synaptic-depression connection specs, their records and parameter records. Group loops
// run over the sending group's own value arrays (wt, effwt, cai), receivers from the flat
// unit table; nothing is allocated.

#include "CaiSynDepConSpec.h"
#include "CycleSynDepConSpec.h"
#include "SRAvgCaiSynDepConSpec.h"
#include "TrialSynDepConSpec.h"
#include "XCalSRAvgConSpec.h"
#include "TypeRegRef.h"

#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnit.h"

// ---------------------------------------------------------------- shared pieces

bool effwt_slots::HasVar(const BaseCons* cg, int var, TypeDef* rec) {
  // A group that owns its connection values knows how many variables each has, so the slot number
  // is compared with that count. A group that only refers to values held elsewhere is judged by
  // its connection type, and one without a type counts as lacking the variable.
  if (cg->OwnCons()) return cg->NConVars() > var;
  return cg->con_type && cg->con_type->InheritsFrom(rec);
}

// Net input of one receiver computed from variable var, such as the effective weight, in place of
// the plain weight. Values of 0.5 and 0.25 with sender activations 1 and 0.8 sum to 0.7, and a
// scale_eff of 0.5 makes that 0.35. An empty group returns 0 before the network is touched. The
// cast requires cg to be a LeabraRecvCons.
float effwt_slots::Netin(RecvCons* cg, Network* net, int var, TypeDef* rec) {
  if (cg->size <= 0) return 0.0f;
  Unit** flat = net->units_flat.Els();
  float s = 0.0f;
  for (int i = 0; i < cg->size; ++i) s += cg->Cn(i, var, net) * cg->UnFmLst(i, flat)->act;
  return s * static_cast<LeabraRecvCons*>(cg)->scale_eff;
}

namespace {

inline LeabraUnit* LU(Unit* u) { return static_cast<LeabraUnit*>(u); }

// effwt = wt (and cai = 0 when cai_var >= 0) for connection idx of any group
void RestartEffWt(BaseCons* cg, int idx, Network* net, TypeDef* rec, int effwt_var, int cai_var) {
  // Testing the higher of the two slots covers both. With effwt in slot 5 and cai in slot 6 an
  // owning group needs at least 7 variables; a cai_var of -1 loses the comparison, so only effwt
  // is tested. Groups without the slots are left alone.
  if (!effwt_slots::HasVar(cg, cai_var > effwt_var ? cai_var : effwt_var, rec)) return;
  cg->Cn(idx, effwt_var, net) = cg->Cn(idx, BaseCons::WT, net);
  if (cai_var >= 0) cg->Cn(idx, cai_var, net) = 0.0f;
}
// the same for every connection of cg in one pass
void RestartEffWtGroup(BaseCons* cg, Network* net, TypeDef* rec, int effwt_var, int cai_var) {
  if (!effwt_slots::HasVar(cg, cai_var > effwt_var ? cai_var : effwt_var, rec)) return;
  // The callback gets the group that owns each value and the slot in it, so the same code serves
  // sending and receiving groups.
  ConSpec::ForEachConSlot(cg, net, [&](BaseCons* own, int j) {
    own->OwnCn(j, effwt_var) = own->OwnCn(j, BaseCons::WT);
    if (cai_var >= 0) own->OwnCn(j, cai_var) = 0.0f;
  });
}
// A sending group holds its own values, so no network is needed to find them.
void RestartEffWtSend(LeabraSendCons* cg, TypeDef* rec, int effwt_var, int cai_var) {
  RestartEffWtGroup(cg, nullptr, rec, effwt_var, cai_var);
}
// A receiving group reaches its values through the sending groups, which is why the network is
// passed on.
void RestartEffWtRecv(LeabraRecvCons* cg, Network* net, TypeDef* rec, int effwt_var, int cai_var) {
  RestartEffWtGroup(cg, net, rec, effwt_var, cai_var);
}

// calcium from joint activity, then effwt = SynDep(cai) * wt, over one sending group
void CaiDepress(const CaiSynDepSpec& cd, LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net, int effwt_var,
                int cai_var, bool effwt_too) {
  // Connections without calcium or effective-weight slots are skipped, since the raw arrays
  // fetched below would not exist for them.
  if (cg->NConVars() <= cai_var || cg->NConVars() <= effwt_var) return;
  float* cai = cg->OwnCnVar(cai_var);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float s = su->act_eq;
  // Calcium is the only state carried from call to call. Each step moves cai in place from the
  // act_eq of receiver and sender.
  for (int i = 0; i < cg->size; ++i) cd.CaUpdt(cai[i], LU(flat[idx[i]])->act_eq, s);
  // Compute_Cai ends here: calcium has moved on but effwt keeps its earlier value.
  if (!effwt_too) return;
  float* eff = cg->OwnCnVar(effwt_var);
  const float* wt = cg->OwnCnVar(BaseCons::WT);
  // The effective weight is rebuilt from wt and the calcium just updated, not from its own
  // previous value, so depression does not compound in effwt and a changed wt shows up at the next
  // call.
  for (int i = 0; i < cg->size; ++i) eff[i] = cd.SynDep(cai[i]) * wt[i];
}

}  // namespace

// ---------------------------------------------------------------- parameter records

void CycleSynDepSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The floor must come before depl is derived, so that depl is based on the rate actually used.
  if (rec < 0.00001f) rec = 0.00001f;
  // With the defaults this is (1 - 0.4) * 0.002 = 0.0012. An asymp_act above 1 would make it
  // negative and turn depletion into growth, hence the clip to 0 below.
  depl = (1.0f - asymp_act) * rec;
  if (depl < 0.0f) depl = 0.0f;
}

void CaiSynDepSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Spreads the gain over the range left above the threshold: the defaults give 0.3 / (1 - 0.2) =
  // 0.375. It must be recomputed whenever either parameter changes.
  sd_ca_thr_rescale = sd_ca_gain / (1.0f - sd_ca_thr);
}

// ---------------------------------------------------------------- trial depression

void TrialSynDepConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // A recovery rate of zero or less is replaced by 1, the default, rather than by a small floor as
  // in the cycle-level record.
  if (syn_dep.rec <= 0.0f) syn_dep.rec = 1.0f;
}

void TrialSynDepConSpec::C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  // The inherited step comes first because it may still settle the weight that effwt is then
  // copied from.
  inherited::C_Init_Weights_post(cg, idx, ru, su, net);
  RestartEffWt(cg, idx, net, TrialSynDepCon::StatTypeDef(), EFFWT, -1);
}

// Does for a whole group what C_Init_Weights_post does for one connection, so a change to one
// needs the same change in the other. It returns false before touching anything unless the
// PLAIN_POST bit is set, and true only once the whole group is done.
bool TrialSynDepConSpec::Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<TrialSynDepConSpec>() & PLAIN_POST)) return false;
  InitLeabraPost_Group(cg, net);
  RestartEffWtGroup(cg, net, TrialSynDepCon::StatTypeDef(), EFFWT, -1);
  return true;
}

// Depression is tied to the weight-change step: each call computes the weight changes and then
// moves the effective weights once. That makes it act per trial and not per cycle. The two XCAL
// and CAL variants below follow the same order, so the depression applies whichever learning rule
// is in use.
void TrialSynDepConSpec::Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  inherited::Compute_dWt_LeabraCHL(cg, su, net);
  Depress_Wt(cg, su, net);
}

void TrialSynDepConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  inherited::Compute_dWt_CtLeabraXCAL(cg, su, net);
  Depress_Wt(cg, su, net);
}

void TrialSynDepConSpec::Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  inherited::Compute_dWt_CtLeabraCAL(cg, su, net);
  Depress_Wt(cg, su, net);
}

// Advances effwt in place from the plain weight and the sender's activation. Receiver activations
// are not used, unlike in the cycle-level version, so connections of one sender differ here only
// in their weights and their depression so far.
void TrialSynDepConSpec::Depress_Wt(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (cg->NConVars() <= EFFWT) return;
  float* eff = cg->OwnCnVar(EFFWT);
  const float* wt = cg->OwnCnVar(WT);
  const float s = su->act_eq;
  for (int i = 0; i < cg->size; ++i) C_Depress_Wt(eff[i], wt[i], s);
}

// Removes all depression by setting each effwt back to its wt. The trial record has no calcium, so
// -1 is passed for that slot.
void TrialSynDepConSpec::Reset_EffWt(LeabraSendCons* cg) {
  RestartEffWtSend(cg, TrialSynDepCon::StatTypeDef(), EFFWT, -1);
}

// The same restart seen from a receiver: it touches only that receiver's connections, where the
// sending form covers all targets of one sender.
void TrialSynDepConSpec::Reset_EffWt(LeabraRecvCons* cg, LeabraNetwork* net) {
  RestartEffWtRecv(cg, net, TrialSynDepCon::StatTypeDef(), EFFWT, -1);
}

// ---------------------------------------------------------------- cycle depression

void CycleSynDepConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The nested record derives depl from rec and asymp_act in its own update, so it has to be told
  // when the spec is edited.
  syn_dep.UpdateAfterEdit_NoGui();
}

void CycleSynDepConSpec::C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  inherited::C_Init_Weights_post(cg, idx, ru, su, net);
  RestartEffWt(cg, idx, net, CycleSynDepCon::StatTypeDef(), EFFWT, -1);
}

// Group form of the step above, with the same false result when PLAIN_POST is not reported. The
// weights are finished first and effwt is copied from them second.
bool CycleSynDepConSpec::Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<CycleSynDepConSpec>() & PLAIN_POST)) return false;
  InitLeabraPost_Group(cg, net);
  RestartEffWtGroup(cg, net, CycleSynDepCon::StatTypeDef(), EFFWT, -1);
  return true;
}

// One step of depression and recovery for each connection of a sender, driven by the activations
// of both ends. The result depends on the previous effwt, so the number of calls matters: one call
// stands for one cycle, and an extra call depresses or recovers the weights further. Reset_EffWt
// starts the sequence again from wt.
void CycleSynDepConSpec::Compute_CycSynDep(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (cg->NConVars() <= EFFWT) return;
  float* eff = cg->OwnCnVar(EFFWT);
  const float* wt = cg->OwnCnVar(WT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float s = su->act_eq;
  // The index array gives each receiver's place in the flat unit table, in the same order as eff
  // and wt.
  for (int i = 0; i < cg->size; ++i) C_Compute_CycSynDep(eff[i], wt[i], LU(flat[idx[i]])->act_eq, s);
}

void CycleSynDepConSpec::Reset_EffWt(LeabraSendCons* cg) {
  RestartEffWtSend(cg, CycleSynDepCon::StatTypeDef(), EFFWT, -1);
}

void CycleSynDepConSpec::Reset_EffWt(LeabraRecvCons* cg, LeabraNetwork* net) {
  RestartEffWtRecv(cg, net, CycleSynDepCon::StatTypeDef(), EFFWT, -1);
}

// ---------------------------------------------------------------- calcium depression

void CaiSynDepConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Refreshes sd_ca_thr_rescale, which would otherwise keep the value of the old gain and
  // threshold.
  ca_dep.UpdateAfterEdit_NoGui();
}

void CaiSynDepConSpec::C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  inherited::C_Init_Weights_post(cg, idx, ru, su, net);
  // Passing CAI clears the calcium too. Restoring effwt alone would not last, since the next
  // Compute_CycSynDep would depress it again from the calcium left over.
  RestartEffWt(cg, idx, net, CaiSynDepCon::StatTypeDef(), EFFWT, CAI);
}

// Whole-group counterpart that restarts effwt and cai together, after the leabra post step has
// dealt with the weights.
bool CaiSynDepConSpec::Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<CaiSynDepConSpec>() & PLAIN_POST)) return false;
  InitLeabraPost_Group(cg, net);
  RestartEffWtGroup(cg, net, CaiSynDepCon::StatTypeDef(), EFFWT, CAI);
  return true;
}

// Integrates calcium without touching the effective weights, so sending goes on with the
// depression last computed.
void CaiSynDepConSpec::Compute_Cai(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  CaiDepress(ca_dep, cg, su, net, EFFWT, CAI, false);
}

// Integrates calcium and then updates effwt from it. This already includes the work of
// Compute_Cai, so calling both in one cycle would integrate calcium twice.
void CaiSynDepConSpec::Compute_CycSynDep(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  CaiDepress(ca_dep, cg, su, net, EFFWT, CAI, true);
}

// Returns a sender's connections to the undepressed state, with effwt equal to wt and calcium at
// 0.
void CaiSynDepConSpec::Init_SdEffWt(LeabraSendCons* cg) {
  RestartEffWtSend(cg, CaiSynDepCon::StatTypeDef(), EFFWT, CAI);
}

// Receiver-side form, which finds the same two values through the network.
void CaiSynDepConSpec::Init_SdEffWt(LeabraRecvCons* cg, LeabraNetwork* net) {
  RestartEffWtRecv(cg, net, CaiSynDepCon::StatTypeDef(), EFFWT, CAI);
}

void SRAvgCaiSynDepConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  ca_dep.UpdateAfterEdit_NoGui();
}

void SRAvgCaiSynDepConSpec::C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  inherited::C_Init_Weights_post(cg, idx, ru, su, net);
  // The slots are this class's own EFFWT and CAI, which differ from those of CaiSynDepConSpec. The
  // record type must match them, as it decides the test for groups that do not own their values.
  RestartEffWt(cg, idx, net, SRAvgCaiSynDepCon::StatTypeDef(), EFFWT, CAI);
}

bool SRAvgCaiSynDepConSpec::Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<SRAvgCaiSynDepConSpec>() & PLAIN_POST)) return false;
  InitLeabraPost_Group(cg, net);
  RestartEffWtGroup(cg, net, SRAvgCaiSynDepCon::StatTypeDef(), EFFWT, CAI);
  return true;
}

// The rules for send-receive averages are shared with XCalSRAvgConSpec through a static helper.
// This class is not derived from that one, so it passes itself and its own record type.
bool SRAvgCaiSynDepConSpec::CheckConfig_RecvCons(RecvCons* cg, bool quiet) {
  return XCalSRAvgConSpec::CheckSRAvgRules(*this, cg, quiet, SRAvgCaiSynDepCon::StatTypeDef());
}

// Replaces the inherited rule instead of adding to it: the weight change comes from the averages
// kept on each connection, in slots SRAVG_S and SRAVG_M. No depression step follows, as it happens
// per cycle in Compute_CycSynDep.
void SRAvgCaiSynDepConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  XCalSRAvgConSpec::Compute_dWt_SRAvg(*this, cg, su, net, SRAVG_S, SRAVG_M);
}

void SRAvgCaiSynDepConSpec::Compute_Cai(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  CaiDepress(ca_dep, cg, su, net, EFFWT, CAI, false);
}

// Shares CaiDepress with the plain calcium spec, so both follow the same calcium dynamics and
// differ only in where the values sit.
void SRAvgCaiSynDepConSpec::Compute_CycSynDep(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  CaiDepress(ca_dep, cg, su, net, EFFWT, CAI, true);
}

void SRAvgCaiSynDepConSpec::Init_SdEffWt(LeabraSendCons* cg) {
  RestartEffWtSend(cg, SRAvgCaiSynDepCon::StatTypeDef(), EFFWT, CAI);
}

void SRAvgCaiSynDepConSpec::Init_SdEffWt(LeabraRecvCons* cg, LeabraNetwork* net) {
  RestartEffWtRecv(cg, net, SRAvgCaiSynDepCon::StatTypeDef(), EFFWT, CAI);
}

// ---------------------------------------------------------------- registration

namespace {
const char* kConOpts = "NO_UPDATE_AFTER CAT_Network CAT_Leabra";
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
const char* kMembOpts = "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra";
const char* kEffWtDesc = "effective weight value (can be depressed) -- used for sending ativation";
const char* kCaiDesc = "intracellular Ca concentration -- integrated over cycles, used for synaptic depression";
}  // namespace

// In all four records effwt is left out of saved files, since it is running state that restarts
// from the saved wt.
TA_TYPE_REG(TrialSynDepCon, LeabraCon, "synaptic depression connection at the trial level", kConOpts) {
  reg.Member(&TrialSynDepCon::effwt, "effwt", "NO_SAVE", kEffWtDesc);
}
TA_TYPE_REG(CycleSynDepCon, LeabraCon, "synaptic depression connection at the cycle level", kConOpts) {
  reg.Member(&CycleSynDepCon::effwt, "effwt", "NO_SAVE", kEffWtDesc);
}
TA_TYPE_REG(CaiSynDepCon, LeabraCon, "synaptic depression connection at the cycle level, based on calcium", kConOpts) {
  reg.Member(&CaiSynDepCon::effwt, "effwt", "NO_SAVE", kEffWtDesc);
  reg.Member(&CaiSynDepCon::cai, "cai", "NO_SAVE", kCaiDesc);
}
TA_TYPE_REG(SRAvgCaiSynDepCon, LeabraSRAvgCon,
            "send-recv average connection with synaptic depression at the cycle level, based on calcium", kConOpts) {
  reg.Member(&SRAvgCaiSynDepCon::effwt, "effwt", "NO_SAVE", kEffWtDesc);
  reg.Member(&SRAvgCaiSynDepCon::cai, "cai", "NO_SAVE", kCaiDesc);
}

TA_TYPE_REG(TrialSynDepSpec, SpecMemberBase, "specs for synaptic depression", kMembOpts) {
  reg.Member(&TrialSynDepSpec::rec, "rec", "DEF_1", "rate of recovery from depression");
  reg.Member(&TrialSynDepSpec::depl, "depl", "DEF_1.1",
             "rate of depletion of synaptic efficacy as a function of sender-receiver activations");
}
TA_TYPE_REG(CycleSynDepSpec, SpecMemberBase, "specs for synaptic depression", kMembOpts) {
  reg.Member(&CycleSynDepSpec::rec, "rec", "DEF_0.002", "rate of recovery from depression");
  reg.Member(&CycleSynDepSpec::asymp_act, "asymp_act", "DEF_0.4",
             "asymptotic activation value (as proportion of 1) for a fully active unit (determines depl value)");
  // Shown but not editable, because CycleSynDepSpec recomputes it from rec and asymp_act on every
  // update. In the trial record above, depl is an ordinary parameter.
  reg.Member(&CycleSynDepSpec::depl, "depl", "READ_ONLY SHOW",
             "rate of depletion of synaptic efficacy as a function of sender-receiver activations (computed from "
             "rec, asymp_act)");
  // Registered through RegRefMethod because the call changes its effwt argument. SynDep further
  // down returns its result and can use the plain form.
  RegRefMethod(reg, &CycleSynDepSpec::Depress, "Depress", "",
               "depress the effective weight effwt from the weight and the receiver's and sender's activations",
               {"effwt", "wt", "ru_act", "su_act"});
}
TA_TYPE_REG(CaiSynDepSpec, SpecMemberBase, "specs for synaptic depression based in synaptic integration of calcium",
            kMembOpts) {
  reg.Member(&CaiSynDepSpec::ca_inc, "ca_inc", "DEF_0.2", "time constant for increases in Ca_i (from NMDA etc currents) -- default base value is .01 per cycle -- multiply by network->ct_learn.syndep_int to get this value (default = 20)");
  reg.Member(&CaiSynDepSpec::ca_dec, "ca_dec", "DEF_0.2", "time constant for decreases in Ca_i (from Ca pumps pushing Ca back out into the synapse) -- default base value is .01 per cycle -- multiply by network->ct_learn.syndep_int to get this value (default = 20)");
  reg.Member(&CaiSynDepSpec::sd_ca_thr, "sd_ca_thr", "DEF_0.2", "synaptic depression ca threshold: only when ca_i has increased by this amount (thus synaptic ca depleted) does it affect firing rates and thus synaptic depression");
  reg.Member(&CaiSynDepSpec::sd_ca_gain, "sd_ca_gain", "DEF_0.3", "multiplier on cai value for computing synaptic depression -- modulates overall level of depression independent of rate parameters");
  reg.Member(&CaiSynDepSpec::sd_ca_thr_rescale, "sd_ca_thr_rescale", "READ_ONLY", "rescaling factor taking into account sd_ca_gain and sd_ca_thr (= sd_ca_gain/(1 - sd_ca_thr))");
  RegRefMethod(reg, &CaiSynDepSpec::CaUpdt, "CaUpdt", "", "update the calcium value cai from the receiver's and sender's activations",
               {"cai", "ru_act", "su_act"});
  reg.Method(&CaiSynDepSpec::SynDep, "SynDep", "", "the depression factor of a calcium value", {"cai"});
}

TA_TYPE_REG(TrialSynDepConSpec, LeabraConSpec,
            "synaptic depression connection at the trial level (as opposed to cycle level)", kSpecOpts) {
  // The number is the slot of effwt within TrialSynDepCon, counted from 0, so it has to change if
  // the record's layout does. Depress_Wt accordingly needs at least 6 variables per connection.
  reg.Enum<TrialSynDepConSpec::TrialSynDepConVars>("TrialSynDepConVars", {{"EFFWT", 5, "effective weight"}});
  reg.Member(&TrialSynDepConSpec::syn_dep, "syn_dep", "CAT_Activation", "synaptic depression specifications");
}
TA_TYPE_REG(CycleSynDepConSpec, LeabraConSpec,
            "synaptic depression connection at the cycle level (as opposed to the trial level) -- this is the "
            "simpler version -- Ca_i based version below",
            kSpecOpts) {
  reg.Enum<CycleSynDepConSpec::CycleSynDepConVars>("CycleSynDepConVars", {{"EFFWT", 5, "effective weight"}});
  reg.Member(&CycleSynDepConSpec::syn_dep, "syn_dep", "CAT_Activation", "synaptic depression specifications");
  RegRefStaticMethod(reg, &CycleSynDepConSpec::C_Reset_EffWt, "C_Reset_EffWt", "CAT_Activation",
                     "reset the effective weight of one connection to its weight", {"effwt", "wt"});
}
TA_TYPE_REG(CaiSynDepConSpec, LeabraConSpec,
            "synaptic depression connection at the cycle level, based on synaptic integration of calcium", kSpecOpts) {
  // Calcium sits directly after effwt, so a group needs 7 variables before CaiDepress will work on
  // it.
  reg.Enum<CaiSynDepConSpec::CaiSynDepConVars>("CaiSynDepConVars",
                                               {{"EFFWT", 5, "effective weight"}, {"CAI", 6, "calcium"}});
  reg.Member(&CaiSynDepConSpec::ca_dep, "ca_dep", "CAT_Activation", "calcium-based depression of synaptic efficacy");
}
TA_TYPE_REG(SRAvgCaiSynDepConSpec, LeabraConSpec,
            "send-recv average at the connection level learning in XCal, synaptic depression connection at the "
            "cycle level, based on synaptic integration of calcium",
            kSpecOpts) {
  // Both slots lie two places further along than in CaiSynDepCon, because this record builds on
  // LeabraSRAvgCon and not on LeabraCon. Using the other class's numbers here would overwrite
  // different variables.
  reg.Enum<SRAvgCaiSynDepConSpec::SRAvgCaiSynDepConVars>("SRAvgCaiSynDepConVars",
                                                         {{"EFFWT", 7, "effective weight"}, {"CAI", 8, "calcium"}});
  reg.Member(&SRAvgCaiSynDepConSpec::ca_dep, "ca_dep", "CAT_Activation",
             "calcium-based depression of synaptic efficacy");
  // Handles one connection at a time. The group method Compute_CycSynDep goes through CaiDepress
  // and does not call it, so a change to the depression formula has to be made with both in mind.
  RegRefMethod(reg, &SRAvgCaiSynDepConSpec::C_Compute_CycSynDep, "C_Compute_CycSynDep", "CAT_Activation",
               "connection-level synaptic depression: ca mediated", {"effwt", "wt", "cai"});
}
