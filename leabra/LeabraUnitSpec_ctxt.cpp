// Temporal context and deep layer-5b activations: computed per unit, sent in full through
// the context and deep-5b projections, and collected. With exact rows on, every send goes
// into the task's fixed-point row (the calling thread's into row 0) and the collecting step
// converts the exact total once, so the context is the same for any thread count.

#include "LeabraUnitSpec.h"

#include "Deep5bConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraTICtxtConSpec.h"
#include "LeabraUnit.h"
#include "NetinFix.h"
#include "Projection.h"

// Carries activation from one pass to the next as context. A unit's deep5b value is computed
// first, then context or deep5b input is sent over the matching projections, collected by the Post
// step, and finally copied into act_ctxt. Sends go either into per-task rows or straight into a
// member of the receiver. Both Post steps empty the same rows, so one kind of input must be fully
// sent and collected before the other is sent.
void LeabraUnitSpec::SendFullInto(LeabraSendCons* cg, LeabraNetwork* net, int thread_no, float su_act,
                                  float LeabraUnit::*dst) {
  const int n = cg->size;
  if (n <= 0) return;
  const float x = su_act * cg->scale_eff;
  const float* wt = cg->OwnCnVar(BaseCons::WT);
  const int* idx = cg->UnIdxArray();
  // Rows are used when fixed point is on or a task number is given; a call with thread_no -1 in
  // float mode falls through to the direct write.
  if (net->netin_fixed || thread_no >= 0) {
    const int t = thread_no < 0 ? 0 : thread_no;
    if (net->netin_fixed) {
      if (int64_t* row = net->NetinFixRow(t, 0)) NetinFix::AxpyIdx(row, wt, x, idx, n);
    } else if (float* row = net->NetinFloatRow(t, 0)) {
      for (int i = 0; i < n; ++i) row[idx[i]] += x * wt[i];
    }
    return;
  }
  Unit** flat = net->units_flat.Els();
  // Adds straight into the receivers without any locking, so this path must not run on several
  // threads at once.
  for (int i = 0; i < n; ++i) static_cast<LeabraUnit*>(flat[idx[i]])->*dst += x * wt[i];
}

namespace {

// the unit's entries of the task rows, summed and cleared; false when nothing went into rows
bool CollectRows(LeabraUnit* u, LeabraNetwork* net, float& out) {
  const int fi = u->flat_idx;
  if (net->netin_fixed) {
    int64_t acc = 0;
    for (int t = 0; t < net->NetinRows(); ++t) {
      int64_t* row = net->NetinFixRow(t, 0);
      if (!row) break;
      acc += row[fi];
      // Cleared as it is read, so the next send starts from zero without a separate pass over the
      // rows.
      row[fi] = 0;
    }
    out = NetinFix::ToFloat(acc);
    return true;
  }
  // Without threads the sends have already added into the unit's own member; false tells the
  // caller not to overwrite it.
  if (!net->threads.using_threads) return false;
  float s = 0.0f;
  for (int t = 0; t < net->NThreadTasks(); ++t) {
    float* row = net->NetinFloatRow(t, 0);
    if (!row) break;
    s += row[fi];
    row[fi] = 0.0f;
  }
  out = s;
  return true;
}

}  // namespace

void LeabraUnitSpec::TI_Compute_Deep5bAct(LeabraUnit* u, LeabraNetwork* net) {
  if (cifer.on) {
    // In the first phase the value from before is kept, unless phase_updt asks for an update there
    // too.
    if (net->phase_no == 0 && !cifer.phase_updt) return;
    // Both thresholds must be reached. With thal 0.8 and act_eq 0.5 above them, deep5b becomes
    // 0.4, or 1 when binary5b is set; otherwise it falls to 0.
    if (u->thal >= cifer.thal_5b_thr && u->act_eq >= cifer.act_5b_thr)
      u->deep5b = cifer.binary5b ? 1.0f : u->act_eq * u->thal;
    else
      u->deep5b = 0.0f;
    return;
  }
  if (net->phase_no == 0) return;
  u->deep5b = u->act_eq;
}

void LeabraUnitSpec::TI_Send_CtxtNetin(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  // A blend of the two activations: ti_5b 0.25, act_eq 0.4 and deep5b 0.8 give 0.3 + 0.2 = 0.5.
  const float v = cifer.on ? (1.0f - cifer.ti_5b) * u->act_eq + cifer.ti_5b * u->deep5b : u->act_eq;
  if (v <= opt_thresh.send) return;
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    if (sg->size <= 0 || !sg->prjn || sg->prjn->off) continue;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec());
    // The type test is what makes the static_cast below valid; the spec's own IsTICtxtCon answer
    // says nothing about its class.
    if (!cs || !cs->IsTICtxtCon() || !cs->InheritsFrom(LeabraTICtxtConSpec::StatTypeDef())) continue;
    Layer* rl = sg->prjn->layer;
    if (!rl || !rl->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayer* rlay = static_cast<LeabraLayer*>(rl);
    LeabraLayerSpec* ls = rlay->GetLeabraLayerSpec();
    // The receiving layer decides whether its context is updated now; a layer without a spec is
    // not asked and receives the input.
    if (ls && !ls->TI_UpdateContextTest(rlay, net)) continue;
    static_cast<LeabraTICtxtConSpec*>(cs)->Send_CtxtNetin(sg, net, thread_no, v);
  }
}

void LeabraUnitSpec::TI_Send_CtxtNetin_Post(LeabraUnit* u, LeabraNetwork* net) {
  float s;
  // net_ctxt is replaced, not added to, and only when the sum came from rows; otherwise it already
  // holds the sum.
  if (CollectRows(u, net, s)) u->net_ctxt = s;
}

void LeabraUnitSpec::TI_Send_Deep5bNetin(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  const float v = u->deep5b;
  if (v <= opt_thresh.send) return;
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    if (sg->size <= 0 || !sg->prjn || sg->prjn->off) continue;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(sg->GetConSpec());
    if (!cs || !cs->IsDeep5bCon() || !cs->InheritsFrom(Deep5bConSpec::StatTypeDef())) continue;
    static_cast<Deep5bConSpec*>(cs)->Send_Deep5bNetin(sg, net, thread_no, v);
  }
}

void LeabraUnitSpec::TI_Send_Deep5bNetin_Post(LeabraUnit* u, LeabraNetwork* net) {
  float s;
  if (CollectRows(u, net, s)) u->deep5b_net = s;
}

// Must follow TI_Send_CtxtNetin_Post, as net_ctxt is not complete in the row modes until then.
void LeabraUnitSpec::TI_Compute_CtxtAct(LeabraUnit* u, LeabraNetwork* net) { u->act_ctxt = u->net_ctxt; }

void LeabraUnitSpec::TI_ClearContext(LeabraUnit* u, LeabraNetwork* net) {
  u->deep5b = u->deep5b_net = u->act_ctxt = u->net_ctxt = u->p_act_p = 0.0f;
}
