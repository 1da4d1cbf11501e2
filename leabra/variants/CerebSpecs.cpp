// The cerebellar specs: the conjunctive granule projection, the granule unit's timing and the
// Purkinje learning rule.

#include "CerebConj2PrjnSpec.h"
#include "CerebGranuleUnitSpec.h"
#include "CerebPfPcConSpec.h"

#include <cmath>

#include "BaseCons.h"
#include "Layer.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "RFPatch.h"
#include "Unit.h"

// ---------------------------------------------------------------- conjunctive projection

void CerebConj2PrjnSpec::Initialize() {
  // Lets the projection supply the starting weights; gauss_sigma has no use without it.
  init_wts = true;
  rf_width.Set(6, 6);
  // Half the default patch width, so patches one step apart in x or y share half of their senders.
  rf_move.x = 3.0f;
  rf_move.y = 3.0f;
  gauss_sigma = 1.0f;
  wrap = false;
  trg_recv_geom.Set(0, 0);
  trg_send_geom.Set(0, 0);
}

bool CerebConj2PrjnSpec::CanConnect(Projection* prjn, const char* fun) {
  // Having nothing to connect is an ordinary case and returns without a message. A layer without
  // unit groups gets the warning, because the outer and inner positions are both read off the
  // group layout.
  if (!prjn || !prjn->from.ptr() || !prjn->layer || prjn->layer->units.leaves == 0) return false;
  return !TestWarning(!prjn->layer->unit_groups, fun, "requires recv layer to have unit groups!");
}

// Walks the receiving units group by group and gives each one the patch of the sending map chosen
// by pos_of, which returns false to leave a unit out. The outer and inner variants differ only in
// that function, so a change to the patch handling here affects both.
template <class P> void CerebConj2PrjnSpec::ConnectPatches(Projection* prjn, P&& pos_of) {
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const taVector2i su_geo(slay->flat_geom.x, slay->flat_geom.y);
  const int n_gps = rlay->gp_geom.n;
  const int n_un = rlay->un_geom.n;
  PrjnBuilder b(prjn);
  for (int g = 0; g < n_gps; ++g) {
    for (int k = 0; k < n_un; ++k) {
      Unit* ru = rlay->UnitAtUnGpIdx(k, g);
      // A place in the group geometry may have no unit.
      if (!ru) continue;
      taVector2i pos(0, 0);
      if (!pos_of(g, k, pos)) continue;
      // The count is that of a full patch, 36 for the default 6 by 6.
      b.Recv(ru, rf_width.x * rf_width.y);
      RFPatch::Senders(b, ru, slay, RFPatch::Start(pos, rf_width, rf_move, wrap, su_geo), rf_width, wrap, su_geo,
                       self_con);
    }
  }
  // Comes after the loop, when the builder has been given the senders of all receiving units.
  b.Make();
}

void CerebConj2PrjnSpec::Connect_impl(Projection* prjn) {
  if (!CanConnect(prjn, "Connect_impl")) return;
  // The place in the receiving layer's projections alone decides the role, so exchanging the two
  // projections exchanges the outer and the inner map.
  if (prjn->recv_idx == 0) Connect_Outer(prjn);
  else Connect_Inner(prjn);
}

void CerebConj2PrjnSpec::Connect_Outer(Projection* prjn) {
  // Tested here as well, because the method is registered and can be called without going through
  // Connect_impl.
  if (!prjn || !prjn->layer || !prjn->layer->unit_groups || !prjn->from.ptr()) return;
  const XYNGeom& gg = prjn->layer->gp_geom;
  ConnectPatches(prjn, [&](int g, int, taVector2i& pos) {
    // Groups are numbered along x first: with 4 groups per row, group 6 is at (2, 1). The unit
    // index is ignored, so all units of a group share one patch. The max keeps a zero width from
    // dividing by zero.
    pos.Set(g % std::max(1, gg.x), g / std::max(1, gg.x));
    return pos.x + pos.y * gg.x < gg.n;
  });
}

void CerebConj2PrjnSpec::Connect_Inner(Projection* prjn) {
  if (!CanConnect(prjn, "Connect_Inner")) return;
  const XYNGeom& ug = prjn->layer->un_geom;
  ConnectPatches(prjn, [&](int, int k, taVector2i& pos) {
    // The group index is ignored, so units at the same place in different groups share a patch of
    // this map. With the outer projection choosing by group, each pairing of an outer and an inner
    // patch falls to a different unit. With 5 units per row, unit 7 is at (2, 1).
    pos.Set(k % std::max(1, ug.x), k / std::max(1, ug.x));
    return true;
  });
}

void CerebConj2PrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  // A width of 0 has to stop here, since the loop divides by rf_width.x.
  if (!prjn || !cg || !prjn->layer || rf_width.x <= 0) return;
  Network* net = prjn->layer->own_net;
  const taVector2i half = rf_width / 2;
  float cx = (float)half.x, cy = (float)half.y;
  // A 6 by 6 patch has its middle between cells 2 and 3, so the centre moves from 3 to 2.5; a 5 by
  // 5 patch keeps cell 2 as its centre.
  if (half.x * 2 == rf_width.x && half.y * 2 == rf_width.y) {
    cx -= 0.5f;
    cy -= 0.5f;
  }
  const float sig_sq = gauss_sigma * gauss_sigma;
  // connection i is patch cell (i mod width, i div width): the order Connect makes them in
  for (int i = 0; i < cg->size; ++i) {
    // In a 6 by 6 patch, i = 14 is row 2, column 2, half a cell from the centre each way: d_sq is
    // 0.5, and a sigma of 1 gives exp(-0.25), about 0.78.
    const float y = (float)(i / rf_width.x) - cy;
    const float x = (float)(i % rf_width.x) - cx;
    const float d_sq = x * x + y * y;
    // a zero width is the limit of the curve: 1 at the centre, 0 elsewhere (not 0 / 0)
    cg->Cn(i, BaseCons::WT, net) = sig_sq > 0.0f ? std::exp(-0.5f * d_sq / sig_sq) : (d_sq == 0.0f ? 1.0f : 0.0f);
  }
}

bool CerebConj2PrjnSpec::TrgRecvFmSend(int send_x, int send_y) {
  taVector2i m(0, 0);
  m = rf_move;   // the toolkit's conversion: truncation
  // A move of 3.7 counts as 3, but 0.5 becomes 0 and is refused. Both target geometries then keep
  // their former values.
  if (TestError(m.x == 0 || m.y == 0, "TrgRecvFmSend", "rf_move must not be less than 1 in x or y:", rf_move.GetStr()))
    return false;
  const bool ok = RFPatch::TargetGeom(true, send_x, send_y, m, wrap, trg_recv_geom, trg_send_geom);
  // Sent even when ok is false, because the target geometries may have changed and displays have
  // to show them.
  SigEmitUpdated();
  return ok;
}

bool CerebConj2PrjnSpec::TrgSendFmRecv(int recv_x, int recv_y) {
  taVector2i m(0, 0);
  m = rf_move;   // the toolkit's conversion: truncation
  if (TestError(m.x == 0 || m.y == 0, "TrgSendFmRecv", "rf_move must not be less than 1 in x or y:", rf_move.GetStr()))
    return false;
  // The same calculation as in TrgRecvFmSend, with false to say that the given size is the
  // receiving one.
  const bool ok = RFPatch::TargetGeom(false, recv_x, recv_y, m, wrap, trg_recv_geom, trg_send_geom);
  SigEmitUpdated();
  return ok;
}

// ---------------------------------------------------------------- granule unit

void CerebGranuleUnitSpec::Compute_Act(Unit* un, Network* net, int thread_no) {
  // The base class computes this cycle's act first, which the timer step then compares with the
  // threshold.
  inherited::Compute_Act(un, net, thread_no);
  Compute_GranLearnAct(static_cast<LeabraUnit*>(un), static_cast<LeabraNetwork*>(net), thread_no);
}

void CerebGranuleUnitSpec::Compute_GranLearnAct(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  // a script can pass null; the network's own calls never do
  if (TestError(!u, "Compute_GranLearnAct", "needs a unit, got null")) return;
  // Zero means idle. Otherwise t counts the calls since the crossing, with the crossing itself as
  // 1.
  int t = (int)u->net_ctxt;
  if (t == 0) {
    u->act_lrn = 0.0f;
    // The comparison is strict, so an activation equal to act_thr does not start the timer. Once
    // it runs, further crossings are ignored until it is back at 0.
    if (u->act > cereb.act_thr) {
      u->act_ctxt = u->act;
      t = 1;
    } else {
      u->act_ctxt = 0.0f;
    }
  } else {
    ++t;
    // With the default times, the peak is still updated at t = 2 to 9 and then held; act_lrn is 0
    // until t = 59, equals the peak from 60 to 90, and the unit is reset at 91.
    if (t < cereb.inhib_start_time) {
      u->act_ctxt = std::max(u->act_ctxt, u->act);
      u->act_lrn = 0.0f;
    } else if (t < cereb.lrn_start_time) {
      u->act_lrn = 0.0f;
    } else if (t <= cereb.lrn_end_time) {
      u->act_lrn = u->act_ctxt;   // the learning window
    } else {
      u->act_lrn = 0.0f;
      u->act_ctxt = 0.0f;
      // The unit is idle again, but a new crossing can start the timer at the next call at the
      // earliest.
      t = 0;
    }
  }
  u->net_ctxt = (float)t;
}

void CerebGranuleUnitSpec::Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  inherited::Compute_NetinInteg(u, net, thread_no);
  // Follows the base call, which would otherwise overwrite the zeros. There is no upper limit, so
  // the input stays off through the learning window too, until Compute_GranLearnAct resets the
  // timer. The unit thus teaches with its stored peak while it is silenced.
  if ((int)u->net_ctxt > cereb.inhib_start_time) {
    u->net = 0.0f;
    u->i_thr = 0.0f;
  }
}

// ---------------------------------------------------------------- Purkinje learning

void CerebPfPcConSpec::Initialize() {
  nerr_lrate = 0.1f;
  wt_sig.dwt_norm = false;
  stable_mix.stable_pct = 0.0f;
  // Has to follow the assignment to stable_pct, so that anything derived from it is brought up to
  // date.
  stable_mix.UpdateAfterEdit_NoGui();
}

void CerebPfPcConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  const float a = su->act_lrn;
  // A granule unit outside its learning window has act_lrn 0 and changes no weights, whether or
  // not there is an error.
  if (a == 0.0f || (ignore_unlearnable && net->unlearnable_trial)) return;
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    // The connections hold indexes into the network's flat list of units, so that list must match
    // the one the connections were built for.
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    // With cur_lrate 0.01, a of 0.8 and act_eq 0.5, a targ of 1 takes 0.004 off dwt; with targ 0
    // and nerr_lrate 0.1, dwt grows by 0.0008. The growth does not depend on the receiver's
    // activation, but the decrease does.
    C_Compute_dWt_PfPc(dw[i], a, ru->act_eq, ru->targ);
  }
}

// ---------------------------------------------------------------- type information

namespace {
// Shared by the granule unit and Purkinje connection specs, so an option changed here changes for
// both.
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}  // namespace

TA_TYPE_REG(CerebConj2PrjnSpec, ProjectionSpec,
            "cerebellar-inspired conjunctive projection spec, 2nd order conjunctions between two topographic input "
            "maps -- first one in layer prjn is outer group (across unit groups), 2nd one is inner group (within unit "
            "groups)",
            "") {
  reg.Member(&CerebConj2PrjnSpec::rf_width, "rf_width", "", "size of the receptive field -- should be an even number");
  reg.Member(&CerebConj2PrjnSpec::rf_move, "rf_move", "",
             "how much to move in input coordinates per each receiving increment (unit group or unit within group, "
             "depending on whether inner or outer) -- typically 1/2 rf_width");
  reg.Member(&CerebConj2PrjnSpec::gauss_sigma, "gauss_sigma", "CONDEDIT_ON_init_wts",
             "gaussian width parameter for initial weight values to give a tuning curve");
  reg.Member(&CerebConj2PrjnSpec::wrap, "wrap", "",
             "if true, then connectivity has a wrap-around structure so it starts at -rf_move (wrapped to right/top) "
             "and goes +rf_move past the right/top edge (wrapped to left/bottom)");
  // Read-only because the two target methods write these geometries as results. Connecting does
  // not read them, so they have no effect on the projection.
  reg.Member(&CerebConj2PrjnSpec::trg_recv_geom, "trg_recv_geom", "READ_ONLY SHOW",
             "target receiving layer geometry (either gp or unit, depending on outer vs. inner) -- computed from "
             "send and rf_width/move");
  reg.Member(&CerebConj2PrjnSpec::trg_send_geom, "trg_send_geom", "READ_ONLY SHOW",
             "target sending layer geometry -- computed from recv and rf_width/move");
  reg.Method(&CerebConj2PrjnSpec::Connect_Inner, "Connect_Inner", "",
             "inner connect: unit position within the unit group determines sender location", {"prjn"});
  reg.Method(&CerebConj2PrjnSpec::Connect_Outer, "Connect_Outer", "",
             "outer connect: unit_group position determines sender location", {"prjn"});
  reg.Method(&CerebConj2PrjnSpec::TrgRecvFmSend, "TrgRecvFmSend", "BUTTON",
             "compute target recv layer geometry based on given sending layer geometry -- updates trg_recv_geom and "
             "trg_send_geom members, including fixing send to be an appropriate even multiple of rf_move -- returns "
             "true if send values provided result are same 'good' ones that come out the end",
             {"send_x", "send_y"});
  reg.Method(&CerebConj2PrjnSpec::TrgSendFmRecv, "TrgSendFmRecv", "BUTTON",
             "compute target send layer geometry based on given recv layer geometry -- updates trg_recv_geom and "
             "trg_send_geom members, including fixing recv to be an appropriate even multiple of rf_move -- returns "
             "true if recv values provided result are same 'good' ones that come out the end",
             {"recv_x", "recv_y"});
}

TA_TYPE_REG(CerebGranuleSpecs, SpecMemberBase, "parameters for the cerebellar granule unit", "INLINE CAT_Leabra") {
  reg.Member(&CerebGranuleSpecs::act_thr, "act_thr", "DEF_0.5",
             "activation threshold for initiating eligibility for learning and triggering the inhibitory window");
  reg.Member(&CerebGranuleSpecs::inhib_start_time, "inhib_start_time", "DEF_10",
             "how long after unit crosses act_thr do we start inhibiting");
  reg.Member(&CerebGranuleSpecs::lrn_start_time, "lrn_start_time", "DEF_60",
             "starting time window (in cycles) for learning -- how long after activity crosses act_thr threshold does "
             "the learning window start?");
  reg.Member(&CerebGranuleSpecs::lrn_end_time, "lrn_end_time", "DEF_90",
             "ending time window (in cycles) for learning -- the learning window closes after this time");
}

TA_TYPE_REG(CerebGranuleUnitSpec, LeabraUnitSpec,
            "cerebellum granule unit -- enforces phasic temporal activity and provides lagged learning signals",
            kSpecOpts) {
  reg.Member(&CerebGranuleUnitSpec::cereb, "cereb", "CAT_Activation", "specs for cerebellar granule units");
  // The last list repeats the default of -1 that the declaration gives thread_no; the two must be
  // kept the same.
  reg.Method(&CerebGranuleUnitSpec::Compute_GranLearnAct, "Compute_GranLearnAct", "CAT_Activation",
             "compute the granule unit learning activation as a function of time", {"u", "net", "thread_no"},
             {"", "", "-1"});
}

TA_TYPE_REG(CerebPfPcConSpec, LeabraConSpec,
            "The parallel-fiber to Purkinje cell connection spec -- special learning rule driven by IO error values "
            "clamped onto the Purkinje cell -- if targ value is 0, then no error (weights slowly increase) else an "
            "error and LTD occurs",
            kSpecOpts) {
  reg.Member(&CerebPfPcConSpec::nerr_lrate, "nerr_lrate", "CAT_Learning",
             "no-error learning rate value -- weights increase at this rate * cur_lrate (i.e., this is relative to "
             "the basic learning rate -- typically smaller)");
}
