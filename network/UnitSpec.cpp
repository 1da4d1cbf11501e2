/*
 * Supplies the default computations of a unit, with settings held in the spec and all running
 * state in the unit passed in. Most steps walk the unit's receiving or sending groups and hand
 * each active one to its connection spec, treating the bias as one extra connection where it takes
 * part. Net input comes either from Compute_Netin or from Send_Netin followed by
 * Compute_SentNetin, and Compute_Act then turns it into an activation. The error measures read
 * that activation against the target, and the graphing code drives Compute_Act over a range of net
 * inputs.
 */
#include "UnitSpec.h"
#include "SmartRefReg.h"

#include <typeinfo>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"
#include "taMisc.h"
#include "TypeRegRef.h"
#include "DataTable.h"
#include "taProject.h"

#include <algorithm>
#include <cmath>

TA_SPECPTR_REG(UnitSpec)

void UnitSpec::Initialize() {
  min_obj_type = Unit::StatTypeDef();
  bias_con_type = nullptr;
  sse_tol = 0.0f;
}

void UnitSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(GetTypeDef());
  taBase* net = GetOwner(Network::StatTypeDef());
  // A default bias spec is looked for only inside a network, and not during loading or while that
  // network is being copied; in a copy the pointer is set by Copy_.
  if (!taMisc::is_loading && net && !net->HasBaseFlag(COPYING))
    // a derived unit spec may ask for a derived bias spec through the pointer's base type
    bias_spec.SetDefaultSpec(this, bias_spec.base_type && bias_spec.base_type->InheritsFrom(ConSpec::StatTypeDef())
                                       ? bias_spec.base_type
                                       : ConSpec::StatTypeDef());
}

void UnitSpec::CutLinks() {
  bias_spec.CutLinks();
  inherited::CutLinks();
}

void UnitSpec::Copy_(const UnitSpec& cp) {
  act_range = cp.act_range;
  bias_con_type = cp.bias_con_type;
  bias_spec.SetSpec(cp.bias_spec.SPtr());
  sse_tol = cp.sse_tol;
}

void UnitSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  act_range.UpdateAfterEdit_NoGui();
}

// Layers are accepted as well as what the base class allows, although min_obj_type is Unit, so the
// spec can be applied to a whole layer.
bool UnitSpec::CheckObjectType_impl(taBase* obj) {
  if (obj->InheritsFrom(Layer::StatTypeDef())) return true;
  return inherited::CheckObjectType_impl(obj);
}

bool UnitSpec::CheckType_impl(TypeDef* td) {
  if (td->InheritsFrom(Layer::StatTypeDef())) return true;
  return inherited::CheckType_impl(td);
}

void UnitSpec::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (!bias_con_type) return;
  // Must come before the type check, which dereferences bias_spec.
  if (taMisc::CheckError(!bias_spec.SPtr(), quiet, ok, "Bias con type of:", bias_con_type->name,
                         "does not have a spec set!"))
    return;
  TypeDef* mo = bias_spec->min_obj_type;
  // A bias spec without a minimum type accepts any bias type. The message arguments are evaluated
  // even when there is no error, hence the guard on mo.
  taMisc::CheckError(mo && !bias_con_type->InheritsFrom(mo), quiet, ok, "Bias con type of:", bias_con_type->name,
                     "is not of the correct type for the bias con spec,which needs at least a:",
                     mo ? mo->name : taString());
}

// a receiving group takes part when it has connections and its sending layer is intact
static inline bool RecvActive(const RecvCons* cg) {
  return cg->size > 0 && cg->prjn && !cg->prjn->FromLesioned() && cg->GetConSpec();
}
// Like RecvActive, this includes the test for a connection spec, so callers can use GetConSpec()
// without checking it again.
static inline bool SendActive(const SendCons* cg) {
  return cg->size > 0 && cg->prjn && !cg->prjn->LayerLesioned() && cg->GetConSpec();
}
// Requires a connection owned by the unit with at least one variable, which is what makes reading
// its weight with OwnCn(0, ...) valid.
static inline bool HasBias(const Unit* u) { return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0; }

void UnitSpec::Init_Acts(Unit* u, Network* net) {
  u->Init_InputData();
  u->act = 0.0f;
  u->net = 0.0f;
}

void UnitSpec::Init_dWt(Unit* u, Network* net) {
  for (RecvCons* cg : u->recv)
    if (RecvActive(cg)) cg->GetConSpec()->Init_dWt(cg, u, net);
  // The bias has no sending unit, so it is passed as connection 0 of its group with a null sender.
  if (HasBias(u) && bias_spec.SPtr()) bias_spec->C_Init_dWt(&u->bias, 0, u, nullptr, net);
}

void UnitSpec::Init_Weights(Unit* u, Network* net) {
  u->snap = 0.0f;
  // Unlike the other loops, this one does not ask for RecvActive: groups from a lesioned layer get
  // initial weights too, as long as they have a connection spec.
  for (RecvCons* cg : u->recv)
    if (ConSpec* cs = cg->GetConSpec()) cs->Init_Weights(cg, u, net);
  if (HasBias(u) && bias_spec.SPtr()) {
    bias_spec->C_Init_Weights(&u->bias, 0, u, nullptr, net);
    // The bias weight change is initialised together with the weight, so no separate Init_dWt call
    // is needed for it here.
    bias_spec->C_Init_dWt(&u->bias, 0, u, nullptr, net);
  }
}

void UnitSpec::Init_Weights_post(Unit* u, Network* net) {
  for (RecvCons* cg : u->recv)
    if (RecvActive(cg)) cg->GetConSpec()->Init_Weights_post(cg, u, net);
  if (HasBias(u) && bias_spec.SPtr()) bias_spec->C_Init_Weights_post(&u->bias, 0, u, nullptr, net);
}

// Sums over the active groups, then adds the bias weight directly, without going through
// bias_spec. Groups giving 0.3 and 0.2 with a bias weight of 0.1 make a net input of 0.6. Only the
// unit's own net is written, so different units can be computed at the same time.
void UnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) {
  u->net = 0.0f;
  for (RecvCons* cg : u->recv)
    if (RecvActive(cg)) u->net += cg->GetConSpec()->Compute_Netin(cg, u, net);
  if (HasBias(u)) u->net += u->bias.OwnCn(0, BaseCons::WT);
}

// GCC gives the final overrider of a bound virtual member function; elsewhere only UnitSpec
// itself says so
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
bool UnitSpec::NetinFromConSpecs() const {
  UnitSpec* self = const_cast<UnitSpec*>(this);
  using NetinFn = void (*)(UnitSpec*, Unit*, Network*, int);
  // Compares the function a virtual call on this object would reach with UnitSpec's own. A derived
  // spec that overrides other methods but not Compute_Netin therefore still gives true.
  return (NetinFn)(self->*(&UnitSpec::Compute_Netin)) == (NetinFn)(&UnitSpec::Compute_Netin);
}
#pragma GCC diagnostic pop
#else
// The stricter answer: any derived spec gives false, even one that inherits Compute_Netin
// unchanged.
bool UnitSpec::NetinFromConSpecs() const { return typeid(*this) == typeid(UnitSpec); }
#endif

void UnitSpec::Send_Netin(Unit* u, Network* net, int thread_no) {
  // The calling thread's number, -1, would be an invalid row index, so it shares row 0 with task
  // 0.
  const int t = thread_no < 0 ? 0 : thread_no;
  const bool per_prjn = net->NetinPerPrjn();
  for (SendCons* cg : u->send) {
    if (!SendActive(cg)) continue;
    if (per_prjn) cg->GetConSpec()->Send_Netin_PerPrjn(cg, net, t, u);
    else cg->GetConSpec()->Send_Netin(cg, net, t, u);
  }
}

// Finishes the sender-based path for one unit. It replaces net rather than adding to it, and adds
// the bias here because Send_Netin does not send it: 0.5 sent with a bias weight of 0.1 gives 0.6,
// as Compute_Netin would.
void UnitSpec::Compute_SentNetin(Unit* u, Network* net, float sent_netin) {
  u->net = sent_netin;
  if (HasBias(u)) u->net += u->bias.OwnCn(0, BaseCons::WT);
}

// External input overrides the net input; otherwise activation is the net input itself, with
// act_range not applied. GraphActFun_impl calls this with a null network, so the body must not
// rely on net.
void UnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  u->act = u->HasExtFlag(Unit::EXT) ? u->ext : u->net;
}

// Only picks the groups that take part; the learning rule itself is in each group's connection
// spec, so groups with different specs can learn differently.
void UnitSpec::Compute_dWt(Unit* u, Network* net, int thread_no) {
  for (RecvCons* cg : u->recv)
    if (RecvActive(cg)) cg->GetConSpec()->Compute_dWt(cg, u, net);
}

void UnitSpec::Compute_Weights(Unit* u, Network* net, int thread_no) {
  for (RecvCons* cg : u->recv)
    if (RecvActive(cg)) cg->GetConSpec()->Compute_Weights(cg, u, net);
}

// The has_targ result separates a unit without a target from one whose error is zero, as both
// return 0.
float UnitSpec::Compute_SSE(Unit* u, Network* net, bool& has_targ) {
  has_targ = false;
  if (!u->HasExtFlag(Unit::TARG | Unit::COMP)) return 0.0f;
  has_targ = true;
  float d = u->targ - u->act;
  // Errors smaller than the tolerance count as zero, and an error equal to it counts in full. With
  // sse_tol 0.5 and a target of 1, an activation of 0.75 gives 0, while 0.5 gives 0.25.
  if (std::fabs(d) >= sse_tol) return d * d;
  return 0.0f;
}

// Splits target and activation into graded counts: the shared part is true positive, the excess of
// one over the other is a false negative or false positive, and what is left up to 1 is true
// negative. A target of 0.75 with activation 0.5 gives 0.5, 0 false positive, 0.25 false negative
// and 0.25 true negative. The four add up to 1, and stay non-negative only for values between 0
// and 1.
bool UnitSpec::Compute_PRerr(Unit* u, Network* net, float& true_pos, float& false_pos, float& false_neg,
                             float& true_neg) {
  true_pos = false_pos = false_neg = true_neg = 0.0f;
  if (!u->HasExtFlag(Unit::TARG | Unit::COMP)) return false;
  if (u->targ > u->act) {
    true_pos = u->act;
    false_neg = u->targ - u->act;
    true_neg = 1.0f - u->targ;
  } else {
    true_pos = u->targ;
    false_pos = u->act - u->targ;
    true_neg = 1.0f - u->act;
  }
  return true;
}

// Rebuilds through the owning network's BuildUnits, so it is not limited to units using this spec;
// without a network it does nothing.
void UnitSpec::BuildBiasCons() {
  Network* net = GetMyOwner<Network>();
  if (net) net->BuildUnits();
}

// Entry point for scripts, which may pass a null unit: that gives 0 and has_targ false instead of
// a dereference.
float UnitSpec::Compute_SSE_Script(Unit* u, Network* net, bool& has_targ) {
  has_targ = false;
  return u ? Compute_SSE(u, net, has_targ) : 0.0f;
}

bool UnitSpec::Compute_PRerr_Script(Unit* u, Network* net, float& true_pos, float& false_pos, float& false_neg,
                                    float& true_neg) {
  true_pos = false_pos = false_neg = true_neg = 0.0f;
  return u && Compute_PRerr(u, net, true_pos, false_pos, false_neg, true_neg);
}

// Prepares an emptied table with the two columns and returns null when none can be made. On
// success the table is left inside an open StructUpdate, which the caller must close with
// StructUpdate(false) after adding its rows.
DataTable* UnitSpec::ActFunGraphTable(DataTable* graph_data, int& netin_col, int& act_col) {
  if (!graph_data) {
    taProject* proj = GetMyOwner<taProject>();
    if (TestError(!proj, "GraphActFun", "no table given and this spec is in no project to make one in")) return nullptr;
    graph_data = proj->GetNewAnalysisDataTable(name + "_ActFun", true);
    if (!graph_data) return nullptr;
  }
  graph_data->StructUpdate(true);
  graph_data->ResetData();
  netin_col = act_col = -1;
  graph_data->FindMakeColName("Netin", netin_col, VT_FLOAT);
  graph_data->FindMakeColName("Act", act_col, VT_FLOAT);
  return graph_data;
}

bool UnitSpec::ActFunSweepOk(float min, float max, int ncycles) {
  // Taking the difference in double keeps it from overflowing float, and a non-finite bound
  // becomes a step count that is sure to be refused. A sweep from -5 to 5 is about 1000 steps,
  // fine with one cycle each but refused with 200000, which would make 2e8 updates. A reversed
  // range counts as zero steps and passes.
  const double steps = std::isfinite(min) && std::isfinite(max) ? std::max(0.0, ((double)max - min) / 0.01) : 1e300;
  return !TestError(steps > 1.0e6 || steps * std::max(1, ncycles) > 1.0e8, "GraphActFun", "a sweep of net inputs from",
                    taString(min), "to", taString(max), "with", taString(ncycles),
                    "cycles each is refused: at most a million steps of 0.01 and a hundred million updates");
}

void UnitSpec::GraphActFun_impl(DataTable* graph_data, float min, float max, Unit& un) {
  // Checked before the table is prepared, so a refused sweep does not erase the data already in
  // it.
  if (!ActFunSweepOk(min, max)) return;
  int nt_idx = -1, ac_idx = -1;
  graph_data = ActFunGraphTable(graph_data, nt_idx, ac_idx);
  if (!graph_data) return;
  for (float x = min; x <= max; x += 0.01f) {
    // The unit passed in serves as scratch space: its net and act are overwritten for every row.
    un.net = x;
    Compute_Act(&un, nullptr, -1);
    const int row = graph_data->AddBlankRow();
    graph_data->SetValAsFloat(x, Variant(nt_idx), row);
    graph_data->SetValAsFloat(un.act, Variant(ac_idx), row);
  }
  // Closes the update opened in ActFunGraphTable.
  graph_data->StructUpdate(false);
}

TA_SMARTREF_REG(UnitSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(UnitSpec, BaseSpec, " Generic Unit Specification",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND NEEDS_OBJ_ARGS") {
  reg.Member(&UnitSpec::act_range, "act_range", "CAT_Activation", "range of activation for units");
  reg.Member(&UnitSpec::bias_con_type, "bias_con_type", "HIDDEN TYPE_Connection NULL_OK CAT_Structure",
             "type of bias connection to make");
  reg.Member(&UnitSpec::bias_spec, "bias_spec", "CAT_Structure", "con spec that controls the bias connection on the unit");
  reg.Member(&UnitSpec::sse_tol, "sse_tol", "CAT_Statistic",
             "tolerance for computing sum-squared error and other error metrics on a per-unit basis");
  reg.Method(&UnitSpec::Init_Acts, "Init_Acts", "CAT_Activation", " initialize unit state variables", {"u", "net"});
  reg.Method(&UnitSpec::Init_dWt, "Init_dWt", "CAT_Learning", " initialize the weight change variables", {"u", "net"});
  reg.Method(&UnitSpec::Init_Weights, "Init_Weights", "CAT_Learning", " init weight state variables", {"u", "net"});
  reg.Method(&UnitSpec::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             " post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)",
             {"u", "net"});
  reg.Method(&UnitSpec::Compute_Netin, "Compute_Netin", "CAT_Activation", " compute net input: receiver based",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&UnitSpec::Send_Netin, "Send_Netin", "CAT_Activation", " send net input to all units I send to",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&UnitSpec::Compute_SentNetin, "Compute_SentNetin", "CAT_Activation",
             " called by network-level Send_Netin function to integrate sent netin value", {"u", "net", "sent_netin"});
  reg.Method(&UnitSpec::Compute_Act, "Compute_Act", "CAT_Activation", " compute the activation value of the unit",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&UnitSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", " compute change in weights",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&UnitSpec::Compute_Weights, "Compute_Weights", "CAT_Learning", " update weights from deltas",
             {"u", "net", "thread_no"}, {"-1"});
  // Scripts see the null-checked wrapper under the plain name Compute_SSE; Compute_PRerr is
  // registered the same way.
  RegRefMethod(reg, &UnitSpec::Compute_SSE_Script, "Compute_SSE", "CAT_Statistic",
               " compute sum squared error for this unit (zero when it has no target; has_targ: it has one)",
               {"u", "net", "has_targ"});
  RegRefMethod(reg, &UnitSpec::Compute_PRerr_Script, "Compute_PRerr", "CAT_Statistic",
               " compute the graded precision and recall counts of this unit; false when it has no target",
               {"u", "net", "true_pos", "false_pos", "false_neg", "true_neg"});
  reg.Method(&UnitSpec::BuildBiasCons, "BuildBiasCons", "MENU MENU_ON_Actions CAT_Structure",
             " build the bias connections according to specified type");
  reg.Method(&UnitSpec::CheckConfig_Unit, "CheckConfig_Unit", "CAT_ObjectMgmt",
             " check for unit-level configuration settings", {"u", "quiet"}, {"false"});
}
