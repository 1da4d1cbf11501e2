#include "LeabraUnitSpec.h"

#include <cmath>

#include "Layer.h"
#include "LeabraConSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "NetinFix.h"
#include "Projection.h"

void LeabraUnitSpec::Initialize() {}

void LeabraUnitSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(LeabraUnitSpec::StatTypeDef());
}

namespace {

// sends d through every sending group whose receiving layer takes input
void SendAll(LeabraUnit* u, LeabraNetwork* net, int thread_no, float d) {
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    if (sg->size <= 0 || !sg->prjn || !sg->prjn->layer || sg->prjn->layer->lesioned()) continue;
    sg->Send_NetinDelta(net, thread_no, d);
  }
}

}  // namespace

void LeabraUnitSpec::Send_NetinDelta(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  const bool unthreaded = thread_no < 0;
  if (unthreaded) {
    net->send_pct_tot++;
    if (net->NetinPerPrjn()) thread_no = 0;
  }
  const float act_ts = u->act;
  if (act_ts > opt_thresh.send) {
    const float d = act_ts - u->act_sent;
    if (std::fabs(d) > opt_thresh.delta) {
      if (unthreaded) net->send_pct_n++;
      SendAll(u, net, thread_no, d);
      u->act_sent = act_ts;
    }
  } else if (u->act_sent > opt_thresh.send) {
    if (unthreaded) net->send_pct_n++;
    SendAll(u, net, thread_no, -u->act_sent);
    u->act_sent = 0.0f;
  }
}

namespace {

// unit fi's entries of projection slot p over the first nt task rows, read and cleared
float TakeRows(LeabraNetwork* net, int p, int fi, int nt) {
  if (net->netin_fixed) {
    int64_t acc = 0;
    for (int t = 0; t < nt; ++t) {
      int64_t* row = net->NetinFixRow(t, p);
      if (!row) break;
      acc += row[fi];
      row[fi] = 0;
    }
    return NetinFix::ToFloat(acc);   // the one conversion of the exact total
  }
  float s = 0.0f;
  for (int t = 0; t < nt; ++t) {
    float* row = net->NetinFloatRow(t, p);
    if (!row) break;
    s += row[fi];
    row[fi] = 0.0f;
  }
  return s;
}

}  // namespace

void LeabraUnitSpec::Send_NetinDelta_Post(LeabraUnit* u, LeabraNetwork* net) {
  const int fi = u->flat_idx;
  // each unit reads and clears its own entries; fixed-point sends from the calling thread
  // write rows too, so then every task's row is summed
  const int nt = (net->netin_fixed || net->netin_sent_threaded) ? net->NetinRows() : 1;
  if (net->NetinPerPrjn()) {
    for (int p = 0; p < u->recv.size; ++p) {
      LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
      const float s = TakeRows(net, p, fi, nt);
      rg->net_delta = s;
      LeabraConSpec* cs = LeabraConSpec::FromSpec(rg->GetConSpec());
      if (cs && cs->inhib) u->g_i_delta += s;
      else u->net_delta += s;
    }
    return;
  }
  if (!net->netin_fixed && !net->netin_sent_threaded) return;   // the deltas are already in the unit
  u->net_delta = TakeRows(net, 0, fi, nt);
}

void LeabraUnitSpec::Compute_NetinScale(LeabraUnit* u, LeabraNetwork* net, float savg) {
  const bool plus = net->phase == LeabraNetwork::PLUS_PHASE;
  float sum_rel_e = 0.0f, sum_rel_i = 0.0f;
  for (int p = 0; p < u->recv.size; ++p) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
    Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(rg->GetConSpec());
    if (rg->size <= 0 || !from || from->lesioned() || !cs) continue;
    cs->Compute_NetinScale(rg, from, savg, plus);
    (cs->inhib ? sum_rel_i : sum_rel_e) += cs->GetWtScale(plus).rel;
  }
  for (int p = 0; p < u->recv.size; ++p) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
    Layer* from = rg->prjn ? rg->prjn->from.ptr() : nullptr;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(rg->GetConSpec());
    if (rg->size <= 0 || !from || from->lesioned() || !cs) continue;
    const float sum = cs->inhib ? sum_rel_i : sum_rel_e;
    if (sum > 0.0f) rg->scale_eff /= sum;
  }
  u->net_scale = sum_rel_e;
}

void LeabraUnitSpec::Compute_NetinScale_Senders(LeabraUnit* u, LeabraNetwork* net) {
  for (int g = 0; g < u->send.size; ++g) static_cast<LeabraSendCons*>(u->send.FastEl(g))->SetScaleFmRecv(net);
}

TA_TYPE_REG(LeabraUnitSpec, UnitSpec, "Leabra unit specifications, point-neuron approximation",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND STEM_BASE CAT_Leabra") {
  reg.Member(&LeabraUnitSpec::opt_thresh, "opt_thresh", "CAT_Learning",
             "optimization thresholds for speeding up processing when units are basically inactive");
  reg.Method(&LeabraUnitSpec::Send_NetinDelta, "Send_NetinDelta", "CAT_Activation",
             "send netinput; sender based and only when act changes above a threshold", {"u", "net", "thread_no"});
  reg.Method(&LeabraUnitSpec::Send_NetinDelta_Post, "Send_NetinDelta_Post", "CAT_Activation",
             "post-processing of sender-based net input: sums the per-task rows into the unit", {"u", "net"});
  reg.Method(&LeabraUnitSpec::Compute_NetinScale, "Compute_NetinScale", "CAT_Activation",
             "compute net input scaling values for the unit's receiving projections", {"u", "net", "savg"});
  reg.Method(&LeabraUnitSpec::Compute_NetinScale_Senders, "Compute_NetinScale_Senders", "CAT_Activation",
             "copy the receiving projections' net input scales to the sending groups", {"u", "net"});
}
