/*
 * Runs the weights of whole connection groups: drawing starting values, summing net input,
 * accumulating weight changes and adding them in. Init_Weights fills weights from a projection's
 * pattern or random draws, clears the changes, then mirrors weights onto reciprocal connections.
 * Later, Compute_Netin or the Send_Netin pair reads weights and sender activations, Compute_dWt
 * adds to DWT, and Compute_Weights applies DWT and reimposes limits. Most loops fork on whether
 * the group owns its value arrays or reaches them through a partner group. Where flat activations
 * exist, owned groups go through ConKernels. The end of the code registers the members and methods
 * by name.
 */
#include "ConSpec.h"
#include "SmartRefReg.h"

#include "ConKernels.h"
#include "Connection.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "UnitSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

#include <algorithm>
#include <typeinfo>

TA_SPECPTR_REG(ConSpec)

void ConSpec::Initialize() {
  // CheckObjectType_impl tests connection types against this; a derived spec whose code needs more
  // variables than WT and DWT has to raise it to its own connection type.
  min_obj_type = Connection::StatTypeDef();
  rnd.type = Random::UNIFORM;
  rnd.mean = 0.0;
  rnd.var = 0.5;
}

// The child list takes this object's own type, so sub-specs under a derived spec are based on that
// derived type.
void ConSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(GetTypeDef());
}

// The limits are copied field by field, so a field added to WeightLimits has to be added here too
// or copies will lack it.
void ConSpec::Copy_(const ConSpec& cp) {
  rnd = cp.rnd;
  wt_limits.type = cp.wt_limits.type;
  wt_limits.min = cp.wt_limits.min;
  wt_limits.max = cp.wt_limits.max;
  wt_limits.sym = cp.wt_limits.sym;
}

bool ConSpec::CheckObjectType_impl(taBase* obj) {
  // another spec that only names a connection spec (to adjust it, say) holds no connections
  if (obj->InheritsFrom(BaseSpec::StatTypeDef()) && !obj->InheritsFrom(UnitSpec::StatTypeDef())) return true;
  // Plain Connection stands in for an object that is none of the three kinds tested below.
  TypeDef* cn_td = Connection::StatTypeDef();
  // The order of these tests matters little for the result, but each cast relies on the
  // InheritsFrom test before it.
  if (obj->InheritsFrom(BaseCons::StatTypeDef())) cn_td = static_cast<BaseCons*>(obj)->con_type;
  else if (obj->InheritsFrom(Projection::StatTypeDef())) cn_td = static_cast<Projection*>(obj)->con_type;
  else if (obj->InheritsFrom(UnitSpec::StatTypeDef())) {
    UnitSpec* us = static_cast<UnitSpec*>(obj);
    // A unit spec with no bias connection type keeps the Connection default from above.
    if (us->bias_con_type) cn_td = us->bias_con_type;
  }
  // With no minimum set, anything passes; with one set, a group or projection whose con_type is
  // null fails.
  return !min_obj_type || (cn_td && cn_td->InheritsFrom(min_obj_type));
}

// Projections are accepted ahead of the inherited rule, since they hold connections and
// CheckObjectType_impl can read their con_type.
bool ConSpec::CheckType_impl(TypeDef* td) {
  if (td->InheritsFrom(Projection::StatTypeDef())) return true;
  return inherited::CheckType_impl(td);
}

// ---------------------------------------------------------------- limits and symmetry

void ConSpec::ApplyLimits(RecvCons* cg, Unit* ru, Network* net) {
  // NONE leaves early, so unlimited weights cost no pass over the group.
  if (wt_limits.type == WeightLimits::NONE) return;
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    for (int i = 0; i < cg->size; ++i) wt_limits.ApplyLimits(wts[i]);
  } else {
    for (int i = 0; i < cg->size; ++i) wt_limits.ApplyLimits(cg->PtrCn(i, WT, net));
  }
}

// Copies each weight of this group onto the connection running the other way between the same two
// units. The copy is one-directional: when both groups of a pair are processed, the later one
// decides the shared value. For example, if A's group writes 0.3 into B's and B's then draws 0.4,
// B's own pass writes 0.4 back into A's.
void ConSpec::ApplySymmetry(RecvCons* cg, Unit* ru, Network* net) {
  if (!wt_limits.sym || !cg->prjn) return;
  Layer* ru_lay = cg->prjn->layer;
  // a reciprocal connection sits in a sender's group of a projection from ru's layer into the
  // sending layer: without one there is nothing to search for, connection by connection
  if (Layer* from = cg->prjn->from.ptr()) {
    // Looks for one projection into the sending layer that comes from ru's layer; finding none
    // skips the search for every connection. If the sending layer is unset, this shortcut is not
    // taken.
    bool recip = false;
    for (int i = 0; i < from->projections.size && !recip; ++i) recip = from->projections.FastEl(i)->from.ptr() == ru_lay;
    if (!recip) return;
  }
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->UnFmLst(i, flat);
    int ci = -1;
    // The search sets ci to the position inside the group it returns; both must be valid before
    // the weight is written.
    RecvCons* rc = BaseCons::FindRecipRecvCon(ci, su, ru, ru_lay);
    if (rc && ci >= 0) rc->Cn(ci, WT, net) = cg->Cn(i, WT, net);
  }
}

// ---------------------------------------------------------------- initialisation

void ConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  // With type NONE the drawn number is dropped and the weight keeps its value, though the limits
  // below still apply to it.
  const float r = (float)rnd.Gen(-1);
  float& wt = cg->Cn(idx, WT, net);
  if (rnd.type != Random::NONE) wt = r;
  C_ApplyLimits(wt, ru, su);
}

// Adds scaled noise to the present weight and applies the limits at once: weight 0.5, draw 0.2 and
// scale 0.1 give 0.52 before limiting.
void ConSpec::C_AddRndWeights(RecvCons* cg, int idx, Unit* ru, Unit* su, float scale, Network* net) {
  const float r = (float)rnd.Gen(-1);
  float& wt = cg->Cn(idx, WT, net);
  if (rnd.type != Random::NONE) wt += r * scale;
  C_ApplyLimits(wt, ru, su);
}

// Draws a whole group's weights in bulk. A false return means nothing was written and the caller
// must fall back to its loop over connections.
bool ConSpec::DrawWeights_Group(RecvCons* cg, Network* net) {
  const int n = cg->size;
  if (cg->OwnCons()) {
    // WT is an index into the value arrays, so a group with no more than WT variables has no
    // weight array to fill.
    if (cg->NConVars() <= WT) return false;
    float* wts = cg->OwnCnVar(WT);
    if (rnd.type != Random::NONE) rnd.GenArray(wts, n, -1);
    if (wt_limits.type != WeightLimits::NONE)
      for (int i = 0; i < n; ++i) wt_limits.ApplyLimits(wts[i]);
    return true;
  }
  // a pointing group: the draws in blocks, each written through its owner
  constexpr int kChunk = 256;
  // The block buffer keeps stack use fixed whatever the group size: 600 connections are drawn as
  // 256, 256 and 88.
  float buf[kChunk];
  for (int st = 0; st < n; st += kChunk) {
    const int k = std::min(kChunk, n - st);
    const bool draw = rnd.type != Random::NONE;
    if (draw) rnd.GenArray(buf, k, -1);
    for (int i = 0; i < k; ++i) {
      float& wt = cg->PtrCn(st + i, WT, net);
      if (draw) wt = buf[i];
      wt_limits.ApplyLimits(wt);
    }
  }
  return true;
}

// GCC gives the final overrider of a bound virtual member function and ConSpec's own from the
// member constant; elsewhere only ConSpec itself counts as keeping its Compute_Netin.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
bool ConSpec::PlainNetin() const {
  // The left side resolves through the object's dynamic type, the right side names ConSpec's own
  // function. They are equal exactly when no derived class has replaced Compute_Netin.
  ConSpec* self = const_cast<ConSpec*>(this);
  using NetinFn = float (*)(ConSpec*, RecvCons*, Unit*, Network*);
  return (NetinFn)(self->*(&ConSpec::Compute_Netin)) == (NetinFn)(&ConSpec::Compute_Netin);
}
#pragma GCC diagnostic pop
#else
// A stricter test: a derived spec that inherits Compute_Netin unchanged still answers false here,
// which loses a shortcut but not correctness.
bool ConSpec::PlainNetin() const { return typeid(*this) == typeid(ConSpec); }
#endif

// Sets one variable to the same value for the whole group, writing through the owning groups when
// this one merely points.
void ConSpec::FillConVar(BaseCons* cg, int var, float val, Network* net) {
  if (cg->OwnCons()) {
    std::fill(cg->OwnCnVar(var), cg->OwnCnVar(var) + cg->size, val);
    return;
  }
  ForEachConSlot(cg, net, [&](BaseCons* own, int j) { own->OwnCn(j, var) = val; });
}

// The bulk draw bypasses C_Init_Weights, so it is allowed only while the PLAIN_WEIGHTS bit is set;
// otherwise false sends Init_Weights to the per-connection calls.
bool ConSpec::Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) {
  return (KeptInitSteps<ConSpec>() & PLAIN_WEIGHTS) && DrawWeights_Group(cg, net);
}

// Clears DWT in bulk, under the same bargain as the weight draw, and declines for an owning group
// that has no DWT array.
bool ConSpec::Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<ConSpec>() & PLAIN_DWT) || (cg->OwnCons() && cg->NConVars() <= DWT)) return false;
  FillConVar(cg, DWT, 0.0f, net);
  return true;
}

// True tells Init_Weights_post that the group is finished, which spares a loop of empty calls.
bool ConSpec::Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) {
  return KeptInitSteps<ConSpec>() & PLAIN_POST;   // ConSpec's own step does nothing
}

void ConSpec::Init_Weights(RecvCons* cg, Unit* ru, Network* net) {
  Unit** flat = net->units_flat.Els();
  ProjectionSpec* ps = cg->prjn ? cg->prjn->GetPrjnSpec() : nullptr;
  if (ps && ps->init_wts) {
    // the pattern sets the weights; the random spec only adds noise on request
    ps->C_Init_Weights(cg->prjn, cg, ru);
    // Noise goes on after the pattern has written its weights, because C_AddRndWeights adds to
    // what is already there.
    if (ps->add_rnd_wts) {
      const float scale = ps->add_rnd_wts_scale;
      for (int i = 0; i < cg->size; ++i) C_AddRndWeights(cg, i, ru, cg->UnFmLst(i, flat), scale, net);
    }
  } else if (!Init_Weights_Group(cg, ru, net)) {
    for (int i = 0; i < cg->size; ++i) C_Init_Weights(cg, i, ru, cg->UnFmLst(i, flat), net);
  }
  // Runs whichever source set the weights, so no change from earlier learning is left to be added
  // to the new values.
  Init_dWt(cg, ru, net);
  // Comes last because it copies finished weights; run any earlier, it would mirror values about
  // to be overwritten.
  ApplySymmetry(cg, ru, net);
}

void ConSpec::Init_Weights_post(BaseCons* cg, Unit* ru, Network* net) {
  if (Init_Weights_post_Group(cg, ru, net)) return;
  for (int i = 0; i < cg->size; ++i) C_Init_Weights_post(cg, i, ru, cg->Un(i, net), net);
}

void ConSpec::C_Init_dWt(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  cg->Cn(idx, DWT, net) = 0.0f;
}

void ConSpec::Init_dWt(RecvCons* cg, Unit* ru, Network* net) {
  if (Init_dWt_Group(cg, ru, net)) return;
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) C_Init_dWt(cg, i, ru, cg->UnFmLst(i, flat), net);
}

// ---------------------------------------------------------------- compute kernels

float ConSpec::Compute_Netin(RecvCons* cg, Unit* ru, Network* net) {
  // Sum of weight times sender activation, by the fastest route the group allows. The routes share
  // the ConKernels summation scheme, so they round alike.
  float sum;
  if (net->prjn_netin.Take(cg, sum)) return sum;   // summed with its projection
  const int n = cg->size;
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    const float* wts = cg->OwnCnVar(WT);
    if (const float* acts = net->ActFlat()) {
      // A start of 0 or more means the senders lie side by side: flat indices 40, 41, 42 give 40,
      // and the weights pair with acts from element 40 on. Indices 40, 42, 43 take the indexed
      // kernel instead.
      const int st = cg->ContigUnStart();
      if (st >= 0) return ConKernels::Dot(wts, acts + st, n);
      return ConKernels::DotIdx(wts, acts, un_idx, n);
    }
    // Without flat activations the values come from the unit objects, fetched in the same order.
    Unit** flat = net->units_flat.Els();
    return ConKernels::DotWith(wts, n, [&](int i) { return flat[un_idx[i]]->act; });
  }
  Unit** flat = net->units_flat.Els();
  return ConKernels::DotWith2(
      n, [&](int i) { return cg->PtrCn(i, WT, net); }, [&](int i) { return flat[un_idx[i]]->act; });
}

// Adds up C_Compute_Dist over the group serially; no root is taken of the total here.
float ConSpec::Compute_Dist(RecvCons* cg, Unit* ru, Network* net) {
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  float sum = 0.0f;
  for (int i = 0; i < cg->size; ++i) sum += C_Compute_Dist(cg->Cn(i, WT, net), flat[un_idx[i]]->act);
  return sum;
}

// The row is the calling task's own: tasks never write the same element. A sending group
// that does not own its values (the receivers own them) reads them from its partners.
static void SendNetinRow(SendCons* cg, Network* net, float* row, Unit* su) {
  const float a = su->act;
  const int* un_idx = cg->UnIdxArray();
  if (cg->OwnCons()) {
    const float* wts = cg->OwnCnVar(ConSpec::WT);
    // Consecutive receivers let the scaled weights be added straight onto a stretch of the row;
    // otherwise each weight is scattered to its receiver's index.
    const int st = cg->ContigUnStart();
    if (st >= 0) ConKernels::Axpy(a, wts, row + st, cg->size);
    else ConKernels::AxpyIdx(a, wts, row, un_idx, cg->size);
  } else {
    for (int i = 0; i < cg->size; ++i) ConSpec::C_Send_Netin(cg->PtrCn(i, ConSpec::WT, net), row, un_idx[i], a);
  }
}

// Adds su's contribution to its receivers in the buffer row of the calling task. Rows are indexed
// by unit first, then thread, and are added to, not cleared, so a unit's full input is the sum
// over the threads' rows.
void ConSpec::Send_Netin(SendCons* cg, Network* net, int thread_no, Unit* su) {
  float_Matrix& buf = net->send_netin_tmp;
  // A negative thread number, as from a call outside the task pool, uses row 0.
  if (thread_no < 0) thread_no = 0;
  // a buffer not sized for this network (no build yet) takes nothing
  if (buf.dims() != 2 || thread_no >= buf.dim(1) || buf.dim(0) < net->units_flat.size) return;
  SendNetinRow(cg, net, &buf.FastEl2d(0, thread_no), su);
}

void ConSpec::Send_Netin_PerPrjn(SendCons* cg, Network* net, int thread_no, Unit* su) {
  float_Matrix& buf = net->send_netin_tmp;
  if (thread_no < 0) thread_no = 0;
  // For a sending group, other_idx is the position of the matching group in the receiver's recv
  // list, so it picks the projection's slice of the buffer. A negative or too large one adds
  // nothing.
  const int pidx = cg->other_idx;
  if (buf.dims() != 3 || thread_no >= buf.dim(2) || pidx < 0 || pidx >= buf.dim(1) ||
      buf.dim(0) < net->units_flat.size)
    return;
  SendNetinRow(cg, net, &buf.FastEl3d(0, pidx, thread_no), su);
}

void ConSpec::Compute_dWt(RecvCons* cg, Unit* ru, Network* net) {
  const int* un_idx = cg->UnIdxArray();
  const float ru_act = ru->act;
  if (cg->OwnCons()) {
    float* dwts = cg->OwnCnVar(DWT);
    // C_Compute_dWt: dwt += ru_act * su_act
    if (const float* acts = net->ActFlat()) {
      // The kernels write out the rule of C_Compute_dWt themselves, so a change to that function
      // must be made here as well, or results would depend on whether flat activations are
      // present.
      const int st = cg->ContigUnStart();
      if (st >= 0) ConKernels::Axpy(ru_act, acts + st, dwts, cg->size);
      else ConKernels::AxpyGather(ru_act, acts, un_idx, dwts, cg->size);
      return;
    }
    Unit** flat = net->units_flat.Els();
    float* wts = cg->OwnCnVar(WT);
    for (int i = 0; i < cg->size; ++i) C_Compute_dWt(wts[i], dwts[i], ru_act, flat[un_idx[i]]->act);
  } else {
    Unit** flat = net->units_flat.Els();
    for (int i = 0; i < cg->size; ++i)
      C_Compute_dWt(cg->PtrCn(i, WT, net), cg->PtrCn(i, DWT, net), ru_act, flat[un_idx[i]]->act);
  }
}

void ConSpec::Compute_Weights(RecvCons* cg, Unit* ru, Network* net) {
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    for (int i = 0; i < cg->size; ++i) C_Compute_Weights(wts[i], dwts[i]);
  } else {
    for (int i = 0; i < cg->size; ++i) C_Compute_Weights(cg->PtrCn(i, WT, net), cg->PtrCn(i, DWT, net));
  }
  // Limits follow the whole update, since adding a change can carry a weight past its bounds.
  ApplyLimits(cg, ru, net);
}

// ---------------------------------------------------------------- network-level

void ConSpec::Init_Weights_Net() {
  // A spec that sits outside a network has nothing to initialise and returns quietly.
  Network* net = GetMyOwner<Network>();
  if (!net) return;
  net->Init_Weights();
  net->UpdateAllViews();
}

// GetPrjnName edits its string argument in place; this form works on a copy and returns it, so nm
// stays untouched. With a null projection the name comes back unchanged.
taString ConSpec::GetPrjnName_Script(Projection* prjn, const taString& nm) {
  taString rval = nm;
  if (prjn) GetPrjnName(*prjn, rval);
  return rval;
}

TA_SMARTREF_REG(ConSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(ConSpec, BaseSpec, " Connection specs: for processing over a set of connections all from the same projection",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND NEEDS_OBJ_ARGS") {
  reg.Enum<ConSpec::ConVars>("ConVars",
                             {{"WT", ConSpec::WT, "the synaptic weight of connection"},
                              {"DWT", ConSpec::DWT, "change in synaptic weight as computed by learning mechanism"}},
                             "", " Connection variables -- must align with Connection obj");
  reg.Member(&ConSpec::rnd, "rnd", "CAT_ConSpec",
             "Weight randomization specification. Note that NONE means no value at all, not the mean, and should be "
             "used if some other source is setting the weights, e.g., from a projectionspec or loading from a file etc");
  reg.Member(&ConSpec::wt_limits, "wt_limits", "CAT_ConSpec", "limits on weight sign, symmetry");
  reg.Method(&ConSpec::ApplySymmetry, "ApplySymmetry", "CAT_Learning",
             " apply weight symmetrizing between reciprocal units", {"cg", "ru", "net"});
  reg.Method(&ConSpec::C_AddRndWeights, "C_AddRndWeights", "CAT_Learning",
             " add random noise to existing weight values -- assumes limits will be applied later",
             {"cg", "idx", "ru", "su", "scale", "net"});
  reg.Method(&ConSpec::Init_Weights, "Init_Weights", "CAT_Learning", " initialize weights for group", {"cg", "ru", "net"});
  reg.Method(&ConSpec::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             " post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)",
             {"cg", "ru", "net"});
  reg.Method(&ConSpec::Init_dWt, "Init_dWt", "CAT_Learning", " initialize weight-change variables for whole set",
             {"cg", "ru", "net"});
  reg.Method(&ConSpec::Compute_Netin, "Compute_Netin", "CAT_Activation", " compute net input for weights in this con group",
             {"cg", "ru", "net"});
  reg.Method(&ConSpec::Send_Netin, "Send_Netin", "CAT_Activation",
             " sender-based net input computation", {"cg", "net", "thread_no", "su"});
  reg.Method(&ConSpec::Send_Netin_PerPrjn, "Send_Netin_PerPrjn", "CAT_Activation",
             " sender-based net input computation, per projection", {"cg", "net", "thread_no", "su"});
  reg.Method(&ConSpec::Compute_Dist, "Compute_Dist", "CAT_Activation",
             " compute net distance for con group (ie. euclidean distance)", {"cg", "ru", "net"});
  reg.Method(&ConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", " compute the delta-weight change",
             {"cg", "ru", "net"});
  reg.Method(&ConSpec::Compute_Weights, "Compute_Weights", "CAT_Learning", " update weights (ie. add delta-wt to wt)",
             {"cg", "ru", "net"});
  // The script name is GetPrjnName, while the function bound to it is the form that returns the
  // string.
  reg.Method(&ConSpec::GetPrjnName_Script, "GetPrjnName", "",
             " this is the default projection name generated for projections using this con spec; returns the amended name",
             {"prjn", "nm"});
  // The trailing list supplies a default for quiet, so a script may leave it out.
  reg.Method(&ConSpec::CheckConfig_RecvCons, "CheckConfig_RecvCons", "",
             " check for for misc configuration settings required by different algorithms", {"cg", "quiet"}, {"false"});
  reg.Method(&ConSpec::Init_Weights_Net, "Init_Weights_Net", "BUTTON CAT_Learning",
             " initializes all weights in the network");
  reg.Method(&ConSpec::DMem_AlwaysLocal, "DMem_AlwaysLocal", "CAT_DMem",
             " overload this function to prevent this projection from being pruned for non-local units under dmem processing "
             "(for \"special\" connection types)");
}
