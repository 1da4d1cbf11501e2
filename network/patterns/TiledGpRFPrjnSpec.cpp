/*
 * Connects whole unit groups to whole unit groups, each receiving group taking a rectangular tile
 * of sending groups. ForEachTile is the common core: it walks the tiling and hands each pair of
 * group indices to a callback, which counts, connects or collects candidates. While connecting, a
 * Pairs object keeps pairs_ set, so that Link passes pairs to the builder, and Make then creates
 * the connections. ProbAddCons_impl walks the same tiles to add random connections that do not
 * exist yet. With reciprocal set, the sending layer supplies the tiling and the tiled layer
 * receives.
 */
#include "TiledGpRFPrjnSpec.h"

#include "BaseCons.h"
#include "Layer.h"
#include "MTRnd.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "int_Array.h"
#include "taMath_float.h"

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// With these defaults neighbouring tiles share half their groups: along x, receiving group 0 sees
// sending groups 0 to 3 and group 1 sees 2 to 5.
void TiledGpRFPrjnSpec::Initialize() {
  send_gp_size.Set(4, 4);
  send_gp_skip.Set(2, 2);
  wrap = false;
  reciprocal = false;
  gauss_sig = 1.0f;
  trg_recv_geom.Set(0, 0);
  trg_send_geom.Set(0, 0);
}

// pairs_ is not copied, since it is only meaningful during a connect run of the object that set
// it.
void TiledGpRFPrjnSpec::Copy_(const TiledGpRFPrjnSpec& cp) {
  send_gp_size = cp.send_gp_size;
  send_gp_skip = cp.send_gp_skip;
  wrap = cp.wrap;
  reciprocal = cp.reciprocal;
  gauss_sig = cp.gauss_sig;
  wt_range = cp.wt_range;
  trg_recv_geom = cp.trg_recv_geom;
  trg_send_geom = cp.trg_send_geom;
}

// The result may be negative with wrap: at skip 2, group 0 starts at -2 and group 3 at 4.
// TileGpIdx folds such positions back into the layer.
taVector2i TiledGpRFPrjnSpec::TileStart(int ruc_x, int ruc_y) const {
  if (wrap) return taVector2i((ruc_x - 1) * send_gp_skip.x, (ruc_y - 1) * send_gp_skip.y);
  return taVector2i(ruc_x * send_gp_skip.x, ruc_y * send_gp_skip.y);
}

// Returns -1 for a position without a group, either outside the geometry when not wrapping, or
// inside it but past the groups the layer really has. Callers test for this before using the
// index.
int TiledGpRFPrjnSpec::TileGpIdx(Layer* tiled, int suc_x, int suc_y) const {
  taVector2i suc(suc_x, suc_y);
  const taVector2i geo(tiled->gp_geom.x, tiled->gp_geom.y);
  if (wrap) {
    suc.Wrap(geo);
  } else if (suc.x < 0 || suc.y < 0 || suc.x >= geo.x || suc.y >= geo.y) {
    return -1;
  }
  const int idx = tiled->UnitGpIdxFmPos(suc);
  return tiled->UnitGpIdxIsValid(idx) ? idx : -1;
}

// Missing layers and an empty receiving layer end the call silently; only a layer without unit
// groups gives a warning, which carries the name passed in method.
bool TiledGpRFPrjnSpec::CheckLayers(Projection* prjn, const char* method) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return false;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return false;
  if (TestWarning(!rlay->unit_groups, method, "requires recv layer to have unit groups!")) return false;
  if (TestWarning(!slay->unit_groups, method, "requires send layer to have unit groups!")) return false;
  return true;
}

// Calls f(tg, g) for each tiling group and each existing group under its tile, row by row. The
// order is fixed, so separate sweeps over unchanged layers see the same pairs in the same
// sequence; connection order and the counting in Connect_Reciprocal depend on this. With wrap, a
// tile wider than the layer reaches the same group more than once.
template <class F> void TiledGpRFPrjnSpec::ForEachTile(Layer* tiling, Layer* tiled, F&& f) const {
  int tg = 0;
  for (int ry = 0; ry < tiling->gp_geom.y; ++ry) {
    for (int rx = 0; rx < tiling->gp_geom.x; ++rx, ++tg) {
      // a layer with fewer groups than gp_geom.x * gp_geom.y has no units there
      if (!tiling->UnitGpIdxIsValid(tg)) continue;
      const taVector2i st = TileStart(rx, ry);
      for (int sy = st.y; sy < st.y + send_gp_size.y; ++sy) {
        for (int sx = st.x; sx < st.x + send_gp_size.x; ++sx) {
          const int g = TileGpIdx(tiled, sx, sy);
          if (g >= 0) f(tg, g);
        }
      }
    }
  }
}

// Connect_UnitGroup (and its overrides) name their pairs through Link while pairs_ is set
struct TiledGpRFPrjnSpec::Pairs {
  TiledGpRFPrjnSpec* spec;
  PrjnBuilder b;
  // Tying pairs_ to the lifetime of this object means that every way out of the connecting method
  // resets it, and Link never keeps a pointer to a destroyed builder.
  Pairs(TiledGpRFPrjnSpec* s, Projection* prjn) : spec(s), b(prjn) { spec->pairs_ = &b; }
  ~Pairs() { spec->pairs_ = nullptr; }
};

void TiledGpRFPrjnSpec::Connect_impl(Projection* prjn) {
  if (!CheckLayers(prjn, "Connect_impl")) return;
  if (reciprocal) {
    Connect_Reciprocal(prjn);
    return;
  }
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // The most senders a unit can get: 4 x 4 groups of 10 units make 160. Tiles cut off at the edge,
  // or a skipped self-connection, use less.
  const int n_cons = send_gp_size.x * send_gp_size.y * slay->un_geom.n;
  Pairs pairs(this, prjn);
  for (int g = 0; g < rlay->gp_geom.n; ++g) {
    if (!rlay->UnitGpIdxIsValid(g)) continue;
    for (int ui = 0; ui < rlay->un_geom.n; ++ui) {
      if (Unit* ru = rlay->UnitAtUnGpIdx(ui, g)) pairs.b.RecvRoom(ru, n_cons);
    }
  }
  // Goes through the virtual-style entry Connect_UnitGroup rather than pairing units here, so the
  // direction and self_con rules stay in one place.
  ForEachTile(rlay, slay, [&](int rg, int sg) { Connect_UnitGroup(prjn, rlay, slay, rg, sg, false); });
  pairs.b.Make();
}

// Outside a connect run pairs_ is null and the unit connects directly, with alloc_loop passed on
// so that a caller can make a counting pass first. With the builder that pass is ignored, because
// RecvRoom has already reserved the space.
void TiledGpRFPrjnSpec::Link(Unit* ru, Unit* su, Projection* prjn, bool alloc_loop) {
  if (pairs_) {
    if (!alloc_loop) pairs_->Pair(ru, su);
  } else {
    ru->ConnectFrom(su, prjn, alloc_loop, false, false, 0.0f);
  }
}

// recv_lay and rgpidx name the side that supplies the tiling, send_lay and sgpidx the tiled side.
// The reciprocal flag, not the parameter names, decides which of them receives.
void TiledGpRFPrjnSpec::Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx, int sgpidx,
                                          bool alloc_loop) {
  if (!prjn || !recv_lay || !send_lay) return;
  const int rn = recv_lay->un_geom.n;
  const int sn = send_lay->un_geom.n;
  if (!reciprocal) {
    for (int r = 0; r < rn; ++r) {
      Unit* ru = recv_lay->UnitAtUnGpIdx(r, rgpidx);
      if (!ru) continue;
      for (int s = 0; s < sn; ++s) {
        Unit* su = send_lay->UnitAtUnGpIdx(s, sgpidx);
        if (!su || (!self_con && su == ru)) continue;
        Link(ru, su, prjn, alloc_loop);
      }
    }
    return;
  }
  // Reciprocal: units of the tiled group receive, and they form the outer loop so that each one
  // names its senders in a row.
  for (int s = 0; s < sn; ++s) {
    Unit* ru = send_lay->UnitAtUnGpIdx(s, sgpidx);
    if (!ru) continue;
    for (int r = 0; r < rn; ++r) {
      Unit* su = recv_lay->UnitAtUnGpIdx(r, rgpidx);
      if (!su || (!self_con && su == ru)) continue;
      Link(ru, su, prjn, alloc_loop);
    }
  }
}

// Two sweeps are needed because the number of tiles over a group varies with its place in the
// layer: the first counts senders per group, the second names the pairs. It expects reciprocal to
// be set, as Connect_UnitGroup takes the direction from that flag.
void TiledGpRFPrjnSpec::Connect_Reciprocal(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* lay = prjn->layer;       // tiled by the forward projection; its units receive here
  Layer* fm = prjn->from.ptr();   // the forward projection's receiving layer: supplies the tiling
  const int lay_gx = lay->gp_geom.x;
  const int lay_gy = lay->gp_geom.y;
  int_Array count;
  count.SetSize(lay_gx * lay_gy);
  for (int i = 0; i < count.size; ++i) count.FastEl(i) = 0;
  ForEachTile(fm, lay, [&](int, int g) {
    // Every tile over group g brings all units of one tiling group. With size 4, skip 2, no wrap,
    // 8 x 8 tiled groups, 3 x 3 tiling groups and 10 units each, group (2,2) lies under four tiles
    // and counts 40, while the corner group counts 10.
    if (g < count.size) count.FastEl(g) += fm->un_geom.n;
  });
  Pairs pairs(this, prjn);
  for (int g = 0; g < lay->gp_geom.n && g < count.size; ++g) {
    for (int ui = 0; ui < lay->un_geom.n; ++ui) {
      if (Unit* ru = lay->UnitAtUnGpIdx(ui, g)) pairs.b.RecvRoom(ru, count.FastEl(g));
    }
  }
  ForEachTile(fm, lay, [&](int rg, int sg) { Connect_UnitGroup(prjn, fm, lay, rg, sg, false); });
  pairs.b.Make();
}

// Works in stages: list the candidate pairs, draw a number for each, index the existing
// connections, then add the accepted pairs. Returns the sum of what AddConsFrom reports, or 0 when
// the layers do not qualify.
int TiledGpRFPrjnSpec::ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt) {
  if (!CheckLayers(prjn, "ProbAddCons_impl")) return 0;
  Layer* a_lay = prjn->layer;   // supplies the tiling groups
  Layer* b_lay = prjn->from.ptr();
  // After the swap a_lay again supplies the tiling, so a single loop serves both directions; only
  // the order inside Cand tells who receives.
  if (reciprocal) std::swap(a_lay, b_lay);
  // every pair of the tiling in the order it is visited, one draw each (a block of draws,
  // the same numbers as one call each); a drawn pair the projection already has is passed
  // over, the others are added in that order
  struct Cand {
    Unit* ru;
    Unit* su;
  };
  std::vector<Cand> cands;
  ForEachTile(a_lay, b_lay, [&](int agpidx, int bgpidx) {
    for (int k = 0; k < a_lay->un_geom.n; ++k) {
      Unit* au = a_lay->UnitAtUnGpIdx(k, agpidx);
      if (!au) continue;
      for (int l = 0; l < b_lay->un_geom.n; ++l) {
        Unit* bu = b_lay->UnitAtUnGpIdx(l, bgpidx);
        if (!bu || (!self_con && au == bu)) continue;
        cands.push_back(reciprocal ? Cand{bu, au} : Cand{au, bu});
      }
    }
  });
  // Draws are made for all candidates before existing connections are looked at, so how many
  // numbers are used does not depend on what is already connected.
  std::vector<double> rnd(cands.size(), 0.0);
  if (MTRnd* rng = MTRnd::GetRnd(-1)) rng->fill_res53(rnd.data(), (int)rnd.size());
  Network* net = prjn->layer->own_net;
  // The hash only narrows the search. Different pairs may share a key, which is why find compares
  // both pointers and the container allows several entries per key.
  auto key = [](const Unit* ru, const Unit* su) {
    return std::hash<const void*>()(ru) * 1000003u ^ std::hash<const void*>()(su);
  };
  std::unordered_multimap<size_t, std::pair<const Unit*, const Unit*>> has;
  auto find = [&](const Unit* ru, const Unit* su) {
    auto [lo, hi] = has.equal_range(key(ru, su));
    for (auto it = lo; it != hi; ++it)
      if (it->second.first == ru && it->second.second == su) return true;
    return false;
  };
  // Indexing the existing connections once avoids searching a receiver's whole connection list for
  // each accepted candidate.
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    RecvCons* rg = ru->recv.FindPrjn(prjn);
    for (int i = 0; rg && i < rg->size; ++i) {
      const Unit* su = rg->Un(i, net);
      has.emplace(key(ru, su), std::make_pair(ru, su));
    }
  }
  int rval = 0;
  std::vector<Unit*> run;
  Unit* run_ru = nullptr;
  // Hands the collected senders of one receiver to AddConsFrom in a single call. It does nothing
  // while run_ru is null, which makes the first call in the loop harmless.
  auto flush = [&] {
    if (run_ru) rval += AddConsFrom(run_ru, run.data(), (int)run.size(), prjn, init_wt);
    run.clear();
    run_ru = nullptr;
  };
  for (size_t c = 0; c < cands.size(); ++c) {
    // A candidate is kept when its draw is at most p_add_con: at 0.1, a draw of 0.05 passes and
    // 0.3 does not.
    if (rnd[c] > p_add_con) continue;
    Unit* ru = cands[c].ru;
    Unit* su = cands[c].su;
    if (find(ru, su)) continue;
    // Recording the new pair at once stops a second candidate for the same pair, as wrapped tiles
    // can produce, from being added again.
    has.emplace(key(ru, su), std::make_pair(ru, su));
    // A run ends when the receiver changes. Forward runs gather senders of a group; in reciprocal
    // mode the receiver is the inner loop, so runs are short unless the tiled groups hold a single
    // unit.
    if (ru != run_ru) flush();
    run_ru = ru;
    run.push_back(su);
  }
  // The last run has no following receiver to trigger its flush.
  flush();
  return rval;
}

// Applies the inherited weights only. The distance gaussian takes effect solely through calls to
// SetWtFmDist.
void TiledGpRFPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
}

void TiledGpRFPrjnSpec::SetWtFmDist(Projection* prjn, RecvCons* cg, Unit* ru, float dist, int cg_idx) {
  if (!cg) return;
  if (TestError(!cg->InRange(cg_idx), "SetWtFmDist", "connection index", taString(cg_idx),
                "is out of range: the group has", taString(cg->size), "connections"))
    return;
  // The unnormalised gaussian is 1 at distance 0 and falls towards 0, so weights run from
  // wt_range.max down towards wt_range.min. For a range of 0.1 to 0.9, distance 0 gives 0.1 + 0.8
  // * 1 = 0.9.
  const float wt = wt_range.min + (wt_range.max - wt_range.min) * taMath_float::gauss_den_nonorm(dist, gauss_sig);
  if (cg->OwnCons()) {
    // A group that owns its connections is written directly, provided it stores a weight variable
    // at all; otherwise the call leaves it unchanged.
    if (cg->NConVars() > BaseCons::WT) cg->OwnCn(cg_idx, BaseCons::WT) = wt;
    return;
  }
  // A group that does not own its connections is reached through the network, taken from the
  // projection's layer or, failing that, from the receiving unit.
  Network* net = (prjn && prjn->layer) ? prjn->layer->own_net : nullptr;
  if (!net && ru) net = ru->own_net();
  cg->SafeFastCn(cg_idx, BaseCons::WT, net) = wt;
}

// Reads trg_send_geom as input and overwrites it with the nearest consistent size not above it.
// With skip 2 and no wrap, 10 gives 4 receiving groups and stays 10, hence true; 7 gives 2 groups
// and becomes 6, hence false. Callers must rule out a zero skip first, since it is a divisor.
bool TiledGpRFPrjnSpec::TrgGeomsFmSend() {
  const taVector2i send_in = trg_send_geom;
  if (wrap) {
    trg_recv_geom = trg_send_geom / send_gp_skip;
    trg_send_geom = trg_recv_geom * send_gp_skip;
  } else {
    trg_recv_geom = trg_send_geom / send_gp_skip - 1;
    trg_send_geom = (trg_recv_geom + 1) * send_gp_skip;
  }
  return trg_send_geom == send_in;
}

bool TiledGpRFPrjnSpec::TrgRecvFmSend(int send_x, int send_y) {
  if (TestError(send_gp_skip.x == 0 || send_gp_skip.y == 0, "TrgRecvFmSend",
                "send_gp_skip must not be 0 in x or y:", send_gp_skip.GetStr()))
    return false;
  trg_send_geom.Set(send_x, send_y);
  const bool rval = TrgGeomsFmSend();
  SigEmitUpdated();
  return rval;
}

bool TiledGpRFPrjnSpec::TrgSendFmRecv(int recv_x, int recv_y) {
  if (TestError(send_gp_skip.x == 0 || send_gp_skip.y == 0, "TrgSendFmRecv",
                "send_gp_skip must not be 0 in x or y:", send_gp_skip.GetStr()))
    return false;
  trg_recv_geom.Set(recv_x, recv_y);
  if (wrap) trg_send_geom = trg_recv_geom * send_gp_skip;
  else trg_send_geom = (trg_recv_geom + 1) * send_gp_skip;
  // Its return value concerns the sending side and is not needed; the call is made to recompute
  // trg_recv_geom for the comparison below. With skip 2 and no wrap, 5 gives 12, and 12 / 2 - 1
  // gives 5 again.
  TrgGeomsFmSend();
  SigEmitUpdated();
  return trg_recv_geom == taVector2i(recv_x, recv_y);
}

TA_TYPE_REG(TiledGpRFPrjnSpec, ProjectionSpec,
            "Tiled receptive field projection spec for entirely group-to-group connections: each receiving unit group receives from a tile of sending unit groups, and neighbouring receiving groups see overlapping tiles",
            "") {
  reg.Member(&TiledGpRFPrjnSpec::send_gp_size, "send_gp_size", "",
             "number of groups in the sending receptive field");
  reg.Member(&TiledGpRFPrjnSpec::send_gp_skip, "send_gp_skip", "",
             "number of groups to skip per each recv group (typically 1/2 of the size for nice overlap)");
  reg.Member(&TiledGpRFPrjnSpec::wrap, "wrap", "",
             "if true, then connectivity has a wrap-around structure so it starts at -skip (wrapped to right/top) and goes +skip past the right/top edge (wrapped to left/bottom)");
  reg.Member(&TiledGpRFPrjnSpec::reciprocal, "reciprocal", "",
             "make the reciprocal of the specified connectivity pattern -- i.e., this is the projection from the receiving layer of a tiled projection back to its sending layer: the tiling is computed as if the sending layer were receiving");
  reg.Member(&TiledGpRFPrjnSpec::gauss_sig, "gauss_sig", "",
             "gaussian sigma (width), in normalized units where entire distance across sending layer is 1.0 -- used only by SetWtFmDist");
  reg.Member(&TiledGpRFPrjnSpec::wt_range, "wt_range", "CONDSHOW_ON_init_wts",
             "range of weakest (min) to strongest (max) weight values generated by SetWtFmDist");
  // Both target geometries are read-only because the two buttons always write them as a matching
  // pair.
  reg.Member(&TiledGpRFPrjnSpec::trg_recv_geom, "trg_recv_geom", "READ_ONLY SHOW",
             "target receiving layer group geometry -- computed by TrgRecvFmSend from a sending geometry, or given to TrgSendFmRecv");
  reg.Member(&TiledGpRFPrjnSpec::trg_send_geom, "trg_send_geom", "READ_ONLY SHOW",
             "target sending layer group geometry -- computed by TrgSendFmRecv from a receiving geometry, or given to TrgRecvFmSend");
  reg.Method(&TiledGpRFPrjnSpec::Connect_impl, "Connect_impl", "CAT_Structure",
             "actually implements specific connection code", {"prjn"});
  reg.Method(&TiledGpRFPrjnSpec::ProbAddCons_impl, "ProbAddCons_impl", "CAT_Structure",
             "actual implementation: probabilistically add a proportion of new connections to replace those pruned previously, init_wt = initial weight value of new connection",
             {"prjn", "p_add_con", "init_wt"}, {"0.0f"});
  reg.Method(&TiledGpRFPrjnSpec::C_Init_Weights, "C_Init_Weights", "CAT_Weights",
             "custom initialize weights in this con group for given receiving unit ru", {"prjn", "cg", "ru"});
  reg.Method(&TiledGpRFPrjnSpec::Connect_Reciprocal, "Connect_Reciprocal", "CAT_Structure",
             "make the reciprocal connections: the projection's receiving layer receives from the groups whose tiles cover it",
             {"prjn"});
  reg.Method(&TiledGpRFPrjnSpec::SetWtFmDist, "SetWtFmDist", "CAT_Weights",
             "set weight value for connection cg_idx of cg from a normalized distance value (0-1) through a gaussian of gauss_sig, scaled into wt_range",
             {"prjn", "cg", "ru", "dist", "cg_idx"});
  reg.Method(&TiledGpRFPrjnSpec::TrgRecvFmSend, "TrgRecvFmSend", "BUTTON",
             "compute the target receiving layer group geometry for the given sending layer group geometry -- updates trg_recv_geom and trg_send_geom, fixing send to an even multiple of send_gp_skip -- returns true if the given send values are already such a consistent geometry",
             {"send_x", "send_y"});
  reg.Method(&TiledGpRFPrjnSpec::TrgSendFmRecv, "TrgSendFmRecv", "BUTTON",
             "compute the target sending layer group geometry for the given receiving layer group geometry -- updates trg_recv_geom and trg_send_geom -- returns true if the given recv values come back out of the sending geometry unchanged",
             {"recv_x", "recv_y"});
}
