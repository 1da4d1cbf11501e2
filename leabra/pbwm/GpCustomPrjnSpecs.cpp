// The group-wise projection specs of the gating circuit.

#include "GpCustomPrjnSpecBase.h"
#include "PFCLVPrjnSpec.h"
#include "PVrToMatrixGoPrjnSpec.h"
#include "SNrPrjnSpec.h"

#include "LeabraLayer.h"
#include "MatrixLayerSpec.h"
#include "PFCLayerSpec.h"
#include "Projection.h"
#include "SNrThalLayerSpec.h"
#include "Unit.h"

// Gives each existing unit of the receiving group room for n_send groups of senders, so that later
// Connect_Gp calls can pass -1 for extra_sgp_alloc. With 12 units per sending group and n_send 3,
// a receiver reserves 36 places. The caller must have made sure that the projection has a sender.
void GpCustomPrjnSpecBase::AllocGp_Recv(Projection* prjn, Layer::AccessMode racc_md, int rgpidx,
                                        Layer::AccessMode sacc_md, int n_send) {
  Layer* rl = prjn->layer;
  Layer* sl = prjn->from.ptr();
  const int rn = rl->UnitAccess_NUnits(racc_md);
  const int sn = sl->UnitAccess_NUnits(sacc_md);
  for (int i = 0; i < rn; ++i) {
    if (Unit* ru = rl->UnitAccess(racc_md, i, rgpidx)) ru->RecvConsPreAlloc(n_send * sn, prjn);
  }
}

// The same for senders, sized from the receiving side: 3 receiving groups of 20 units make 60
// places per sender. It pairs with -1 for extra_rgp_alloc in later Connect_Gp calls.
void GpCustomPrjnSpecBase::AllocGp_Send(Projection* prjn, Layer::AccessMode sacc_md, int sgpidx,
                                        Layer::AccessMode racc_md, int n_recv) {
  Layer* rl = prjn->layer;
  Layer* sl = prjn->from.ptr();
  const int rn = rl->UnitAccess_NUnits(racc_md);
  const int sn = sl->UnitAccess_NUnits(sacc_md);
  for (int i = 0; i < sn; ++i) {
    if (Unit* su = sl->UnitAccess(sacc_md, i, sgpidx)) su->SendConsPreAlloc(n_recv * rn, prjn);
  }
}

// Reserves room on both sides first and then makes the links; either reservation can be skipped on
// its own. The counts cross over: extra_sgp_alloc sizes the receivers, since it counts sending
// groups, and extra_rgp_alloc sizes the senders.
void GpCustomPrjnSpecBase::Connect_Gp(Projection* prjn, Layer::AccessMode racc_md, int rgpidx,
                                      Layer::AccessMode sacc_md, int sgpidx, int extra_rgp_alloc,
                                      int extra_sgp_alloc) {
  Layer* rl = prjn->layer;
  Layer* sl = prjn->from.ptr();
  if (!rl || !sl) return;
  const int rn = rl->UnitAccess_NUnits(racc_md);
  const int sn = sl->UnitAccess_NUnits(sacc_md);
  if (extra_sgp_alloc >= 0) {
    const int n = extra_sgp_alloc > 0 ? sn * extra_sgp_alloc : sn;
    for (int i = 0; i < rn; ++i) {
      if (Unit* ru = rl->UnitAccess(racc_md, i, rgpidx)) ru->RecvConsPreAlloc(n, prjn);
    }
  }
  if (extra_rgp_alloc >= 0) {
    const int n = extra_rgp_alloc > 0 ? rn * extra_rgp_alloc : rn;
    for (int i = 0; i < sn; ++i) {
      if (Unit* su = sl->UnitAccess(sacc_md, i, sgpidx)) su->SendConsPreAlloc(n, prjn);
    }
  }
  for (int r = 0; r < rn; ++r) {
    Unit* ru = rl->UnitAccess(racc_md, r, rgpidx);
    if (!ru) continue;
    for (int s = 0; s < sn; ++s) {
      Unit* su = sl->UnitAccess(sacc_md, s, sgpidx);
      // A unit is linked to itself only if self_con allows it. The places reserved above are
      // counted before this test, so they can exceed the links made.
      if (!su || (!self_con && su == ru)) continue;
      ru->ConnectFrom(su, prjn);
    }
  }
}

// Picks a wiring from the number of LV groups (L), this sender's stripes (P) and the totals over
// the layer's PFC projections; the first matching test wins. Example: senders with 2 and 3 stripes
// give T 5 and c 2, and the second one sees p 1 and o 2.
void PFCLVPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn->from.ptr()) return;
  Layer* lv = prjn->layer;
  // this projection's place among the PFC projections of the LV layer: p before it, o their
  // stripes; over all of them T stripes in c projections (one without a sender counts none)
  int p = 0, o = 0, T = 0, c = 0;
  bool seen = false;
  for (int i = 0; i < lv->projections.size; ++i) {
    Projection* pj = lv->projections.FastEl(i);
    if (!dynamic_cast<PFCLVPrjnSpec*>(pj->GetPrjnSpec())) continue;
    const int ns = pj->from.ptr() ? pj->from.ptr()->gp_geom.n : 0;
    if (pj == prjn) seen = true;
    else if (!seen) {
      p++;
      o += ns;
    }
    T += ns;
    c++;
  }
  const int L = lv->gp_geom.n;
  const int P = prjn->from.ptr()->gp_geom.n;
  // a PFC unit that feeds a full group and its own stripe's group reserves room for both
  // in its first call (2 groups' worth) and nothing in the later ones
  auto full_then_stripes = [&](int full_gp, int first_gp) {
    // The full group's receivers reserve a place for every PFC unit. In the loop, stripe i goes to
    // group first_gp + i, whose receivers still reserve one stripe's worth each.
    Connect_Gp(prjn, Layer::ACC_GP, full_gp, Layer::ACC_LAY, 0, 2, 0);
    for (int i = 0; i < P; ++i) Connect_Gp(prjn, Layer::ACC_GP, first_gp + i, Layer::ACC_GP, i, -1, 0);
  };
  if (L <= 1) {
    Connect_Gp(prjn, Layer::ACC_LAY, 0, Layer::ACC_LAY, 0);
  } else if (L == P) {
    for (int i = 0; i < P; ++i) Connect_Gp(prjn, Layer::ACC_GP, i, Layer::ACC_GP, i);
  } else if (L == P + 1) {
    full_then_stripes(0, 1);
  } else if (L == T) {
    // The stripes of all senders lie end to end. With 2 and 3 stripes and L 5, the second sender
    // fills groups 2 to 4.
    for (int i = 0; i < P; ++i) Connect_Gp(prjn, Layer::ACC_GP, o + i, Layer::ACC_GP, i);
  } else if (L == T + 1) {
    // All senders share group 0 as their full group, and o + 1 steps past it: with L 6, the second
    // sender's stripes go to groups 3 to 5.
    full_then_stripes(0, o + 1);
  } else if (L == T + c) {
    // Each sender has its own full group followed by its stripes, so the offset also counts the p
    // full groups before it. With L 7, the first sender uses groups 0 to 2, and the second has its
    // full group at 3 and its stripes at 4 to 6.
    full_then_stripes(o + p, o + p + 1);
  } else {
    TestError(true, "Connect_impl",
              "Number of LV unit groups (stripes) must be either 1, equal to number of PFC stripes (sending prjn), or "
              "PFC stripes + 1 -- was not any of these -- connection failed");
  }
}

namespace {
// the single gating type of a Matrix or PFC layer; NO_GATE_TYPE for any other layer
SNrThalLayerSpec::GatingTypes LayerGatingType(Layer* l) {
  if (!l || !l->InheritsFrom(LeabraLayer::StatTypeDef())) return SNrThalLayerSpec::NO_GATE_TYPE;
  LeabraLayerSpec* ls = static_cast<LeabraLayer*>(l)->GetLeabraLayerSpec();
  if (PFCLayerSpec* ps = dynamic_cast<PFCLayerSpec*>(ls)) return ps->pfc_type;
  if (MatrixLayerSpec* ms = dynamic_cast<MatrixLayerSpec*>(ls)) return ms->gating_type;
  return SNrThalLayerSpec::NO_GATE_TYPE;
}

SNrThalLayerSpec* SNrSpecOf(Layer* l) {
  // A non-null result also tells the caller that the layer is a LeabraLayer, which the casts in
  // SNrPrjnSpec::Connect_impl depend on.
  if (!l || !l->InheritsFrom(LeabraLayer::StatTypeDef())) return nullptr;
  return dynamic_cast<SNrThalLayerSpec*>(static_cast<LeabraLayer*>(l)->GetLeabraLayerSpec());
}
}  // namespace

// Handles both directions: the gating type of the layer that is not the SNrThal one gives the
// index st where its stripes begin, and stripe i is joined to SNrThal stripe st + i. With st 4,
// stripe 2 meets stripe 6. Nothing is connected if that layer has no gating type or st is
// negative.
void SNrPrjnSpec::Connect_impl(Projection* prjn) {
  Layer* sl = prjn->from.ptr();
  Layer* rl = prjn->layer;
  if (!sl) return;
  int n_in, n_mnt, n_out, n_mnt_out, n_out_mnt;
  if (SNrThalLayerSpec* ss = SNrSpecOf(rl)) {
    const SNrThalLayerSpec::GatingTypes gt = LayerGatingType(sl);
    if (gt == SNrThalLayerSpec::NO_GATE_TYPE) return;
    const int st = ss->SNrThalStartIdx(static_cast<LeabraLayer*>(rl), gt, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
    if (st < 0) return;
    for (int i = 0; i < sl->gp_geom.n; ++i) Connect_Gp(prjn, Layer::ACC_GP, st + i, Layer::ACC_GP, i);
  } else if (SNrThalLayerSpec* ss = SNrSpecOf(sl)) {
    const SNrThalLayerSpec::GatingTypes gt = LayerGatingType(rl);
    if (gt == SNrThalLayerSpec::NO_GATE_TYPE) return;
    const int st = ss->SNrThalStartIdx(static_cast<LeabraLayer*>(sl), gt, n_in, n_mnt, n_out, n_mnt_out, n_out_mnt);
    if (st < 0) return;
    for (int i = 0; i < rl->gp_geom.n; ++i) Connect_Gp(prjn, Layer::ACC_GP, i, Layer::ACC_GP, st + i);
  } else {
    TestError(true, "Connect_impl", "either the recv or send layer must be a SNrThal layer, recv layer:", rl->name,
              "send layer:", sl->name);
  }
}

void PVrToMatrixGoPrjnSpec::Connect_impl(Projection* prjn) {
  Layer* sl = prjn->from.ptr();
  Layer* rl = prjn->layer;
  if (!sl) return;
  MatrixLayerSpec* ms = nullptr;
  if (rl->InheritsFrom(LeabraLayer::StatTypeDef()))
    ms = dynamic_cast<MatrixLayerSpec*>(static_cast<LeabraLayer*>(rl)->GetLeabraLayerSpec());
  if (TestError(!ms, "Connect_impl", "recv layer is not a MatrixLayerSpec.  recv layer:", rl->name)) return;
  if (TestError(sl->units.leaves < 4, "Connect_impl", "PVr layer doesn't have at least 4 units:", sl->name)) return;
  int su_idx = -1;
  switch (ms->gating_type) {
    // The mixed types go with the first half of their name: MNT_OUT shares unit 2 with
    // maintenance, and OUT_MNT shares unit 3 with output.
    case SNrThalLayerSpec::INPUT:
    case SNrThalLayerSpec::MNT:
    case SNrThalLayerSpec::MNT_OUT: su_idx = 2; break;
    case SNrThalLayerSpec::OUTPUT:
    case SNrThalLayerSpec::OUT_MNT: su_idx = 3; break;
    default: return;
  }
  Unit* su = sl->units.Leaf(su_idx);
  if (!su) return;
  // without unit groups every stripe index addresses the same units: visit them once
  const int S = rl->unit_groups ? rl->gp_geom.n : 1;
  const int U = rl->UnitAccess_NUnits(Layer::ACC_GP);
  // The one sender needs room for the whole layer, for example 24 places for 4 stripes of 6 units,
  // while each receiver needs a single place.
  su->SendConsPreAlloc(S * U, prjn);
  for (int g = 0; g < S; ++g) {
    for (int i = 0; i < U; ++i) {
      if (Unit* ru = rl->UnitAccess(Layer::ACC_GP, i, g)) ru->RecvConsPreAlloc(1, prjn);
    }
  }
  for (int g = 0; g < S; ++g) {
    for (int i = 0; i < U; ++i) {
      if (Unit* ru = rl->UnitAccess(Layer::ACC_GP, i, g)) ru->ConnectFrom(su, prjn);
    }
  }
}

TA_TYPE_REG(GpCustomPrjnSpecBase, ProjectionSpec, "basic custom group-level projection spec", "VIRT_BASE") {
  reg.Method(&GpCustomPrjnSpecBase::AllocGp_Recv, "AllocGp_Recv", "CAT_Structure",
             "allocate connections for receiving unit group: n_send = number of sending groups' worth",
             {"prjn", "racc_md", "rgpidx", "sacc_md", "n_send"});
  reg.Method(&GpCustomPrjnSpecBase::AllocGp_Send, "AllocGp_Send", "CAT_Structure",
             "allocate connections for sending unit group: n_recv = number of receiving groups' worth",
             {"prjn", "sacc_md", "sgpidx", "racc_md", "n_recv"});
  // The two trailing defaults stand for extra_rgp_alloc and extra_sgp_alloc and have to agree with
  // those in the class declaration.
  reg.Method(&GpCustomPrjnSpecBase::Connect_Gp, "Connect_Gp", "CAT_Structure",
             "make a full connection between the units of two unit groups -- extra_*_alloc reserves room for that "
             "many groups' worth (0 = one group, -1 = already reserved)",
             {"prjn", "racc_md", "rgpidx", "sacc_md", "sgpidx", "extra_rgp_alloc", "extra_sgp_alloc"}, {"0", "0"});
}

TA_TYPE_REG(PFCLVPrjnSpec, GpCustomPrjnSpecBase,
            "Special projection for making the appropriate connections from PFC layers to LV layers: one full group, "
            "stripe to stripe, or a full group followed by the stripes, depending on the stripe counts",
            "") {}

TA_TYPE_REG(SNrPrjnSpec, GpCustomPrjnSpecBase,
            "projection from the gating-type specific layers (Matrix Go, PFC) to or from the SNrThal layer that holds "
            "the stripes of all gating types: connects each stripe with its SNrThal stripe",
            "") {}

TA_TYPE_REG(PVrToMatrixGoPrjnSpec, ProjectionSpec,
            "gets a single unit from the PVr layer -- the 1 unit for output gating and the .5 unit for "
            "maintenance/input gating -- connects to every unit of the Matrix Go layer",
            "") {}
