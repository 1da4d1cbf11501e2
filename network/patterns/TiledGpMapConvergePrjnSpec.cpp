/*
 * Connects each receiving unit group to one tile of unit positions taken across the sending
 * layer's unit groups, or builds that tiling backwards when reciprocal is set. Connect_impl
 * reserves room for the receiving units, has TileIdxs list the positions of a group's tile, and
 * lets Connect_UnitGroup name the pairs, which the builder turns into connections in Make. The
 * shared builder_ pointer steers Link: pairs are collected while it is set and connected at once
 * otherwise. Two further methods convert between the group geometries of the two layers without
 * connecting anything.
 */
#include "TiledGpMapConvergePrjnSpec.h"

#include "Layer.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"
#include "int_Array.h"

// The defaults overlap neighbouring tiles by half: along x, receiving group 0 takes positions 0 to
// 3 and group 1 takes 2 to 5.
void TiledGpMapConvergePrjnSpec::Initialize() {
  send_tile_size.Set(4, 4);
  send_tile_skip.Set(2, 2);
  wrap = false;
  reciprocal = false;
  trg_recv_geom.Set(0, 0);
  trg_send_geom.Set(0, 0);
}

// builder_ is left out because it points at a builder local to a running connect call, which the
// copy has no part in.
void TiledGpMapConvergePrjnSpec::Copy_(const TiledGpMapConvergePrjnSpec& cp) {
  send_tile_size = cp.send_tile_size;
  send_tile_skip = cp.send_tile_skip;
  wrap = cp.wrap;
  reciprocal = cp.reciprocal;
  trg_recv_geom = cp.trg_recv_geom;
  trg_send_geom = cp.trg_send_geom;
}

void TiledGpMapConvergePrjnSpec::TileIdxs(int ruc_x, int ruc_y, int gx, int gy, int un_n, int_Array& idxs) const {
  idxs.Reset();
  taVector2i ruc(ruc_x, ruc_y);
  // With wrap the first tile starts one skip before the edge, so positions at the border are
  // overlapped too. With size 4, skip 2 and 8 positions across, group 0 starts at -2 and covers 6,
  // 7, 0 and 1 after folding; without wrap it covers 0 to 3.
  taVector2i st = wrap ? (ruc - 1) * send_tile_skip : ruc * send_tile_skip;
  const taVector2i geo(gx, gy);
  for (int y = st.y; y < st.y + send_tile_size.y; ++y) {
    for (int x = st.x; x < st.x + send_tile_size.x; ++x) {
      taVector2i pos(x, y);
      if (wrap) {
        pos.Wrap(geo);
      } else if (pos.x < 0 || pos.y < 0 || pos.x >= gx || pos.y >= gy) {
        continue;
      }
      const int k = pos.y * gx + pos.x;
      // A group can hold fewer units than its x * y geometry: with 14 units on a 4 x 4 grid,
      // indices 14 and 15 are dropped here.
      if (k < 0 || k >= un_n) continue;
      idxs.Add(k);
    }
  }
}

void TiledGpMapConvergePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return;
  if (TestWarning(!rlay->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return;
  if (TestWarning(!slay->unit_groups, "Connect_impl", "requires send layer to have unit groups!")) return;
  if (reciprocal) {
    Connect_Reciprocal(prjn);
    return;
  }
  // An upper bound per receiving unit: a 4 x 4 tile over 10 sending groups gives 160. Without
  // wrap, a tile that hangs over the edge names fewer.
  const int n_cons = send_tile_size.x * send_tile_size.y * slay->gp_geom.n;
  int_Array idxs;
  PrjnBuilder b(prjn);
  // From here on Link hands its pairs to b. The pointer refers to a local, so it has to be cleared
  // before this method returns.
  builder_ = &b;
  int rgpidx = 0;
  for (int y = 0; y < rlay->gp_geom.y; ++y) {
    for (int x = 0; x < rlay->gp_geom.x; ++x, ++rgpidx) {
      // a group grid larger than the group count: the indices past it have no units
      if (!rlay->UnitGpIdxIsValid(rgpidx)) continue;
      for (int r = 0; r < rlay->un_geom.n; ++r)
        if (Unit* ru = rlay->UnitAtUnGpIdx(r, rgpidx)) b.RecvRoom(ru, n_cons);
      TileIdxs(x, y, slay->un_geom.x, slay->un_geom.y, slay->un_geom.n, idxs);
      // This nesting fixes the connection order: a receiving unit gets its senders position by
      // position, and within one position sending group by sending group.
      for (int i = 0; i < idxs.size; ++i) Connect_UnitGroup(prjn, rlay, slay, rgpidx, idxs.FastEl(i), false);
    }
  }
  builder_ = nullptr;
  b.Make();
}

// The layers swap roles: the sending layer's groups drive the tiling while the receiving layer's
// positions are tiled. Tiles overlap unevenly, so a first sweep counts the senders per position
// and a second names the pairs. It relies on reciprocal being set, because Connect_UnitGroup reads
// that flag to decide which side receives.
void TiledGpMapConvergePrjnSpec::Connect_Reciprocal(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* flay = prjn->from.ptr();   // its groups do the tiling
  Layer* llay = prjn->layer;        // positions within its groups are tiled; its units receive
  const int n_pos = llay->un_geom.x * llay->un_geom.y;
  int_Array count;
  count.SetSize(n_pos > 0 ? n_pos : 0);
  for (int i = 0; i < count.size; ++i) count.FastEl(i) = 0;
  int_Array idxs;
  int fgpidx = 0;
  for (int y = 0; y < flay->gp_geom.y; ++y) {
    for (int x = 0; x < flay->gp_geom.x; ++x, ++fgpidx) {
      if (!flay->UnitGpIdxIsValid(fgpidx)) continue;
      TileIdxs(x, y, llay->un_geom.x, llay->un_geom.y, llay->un_geom.n, idxs);
      // Each tile covering a position adds a whole group of senders. With size 4, skip 2, no wrap,
      // 8 x 8 positions, 3 x 3 tiling groups and 16 units per group, position (2,2) lies in four
      // tiles and counts 64, while corner (0,0) lies in one and counts 16.
      for (int i = 0; i < idxs.size; ++i) count.FastEl(idxs.FastEl(i)) += flay->un_geom.n;
    }
  }
  PrjnBuilder b(prjn);
  builder_ = &b;
  for (int g = 0; g < llay->gp_geom.n; ++g) {
    for (int k = 0; k < llay->un_geom.n && k < count.size; ++k)
      if (Unit* u = llay->UnitAtUnGpIdx(k, g)) b.RecvRoom(u, count.FastEl(k));
  }
  // This sweep must visit the same tiles as the counting sweep above, or the reserved room no
  // longer matches the pairs named.
  fgpidx = 0;
  for (int y = 0; y < flay->gp_geom.y; ++y) {
    for (int x = 0; x < flay->gp_geom.x; ++x, ++fgpidx) {
      if (!flay->UnitGpIdxIsValid(fgpidx)) continue;
      TileIdxs(x, y, llay->un_geom.x, llay->un_geom.y, llay->un_geom.n, idxs);
      for (int i = 0; i < idxs.size; ++i) Connect_UnitGroup(prjn, flay, llay, fgpidx, idxs.FastEl(i), false);
    }
  }
  builder_ = nullptr;
  b.Make();
}

// With a builder the counting pass has nothing to do, since room is reserved separately through
// RecvRoom; naming the pair then as well would enter it twice.
void TiledGpMapConvergePrjnSpec::Link(Unit* ru, Unit* su, Projection* prjn, bool alloc_send) {
  if (builder_) {
    if (!alloc_send) builder_->Pair(ru, su);
  } else {
    ru->ConnectFrom(su, prjn, alloc_send, false, false, 0.0f);
  }
}

// recv_lay is the layer that supplies the tiling, not always the one that receives: in reciprocal
// mode its units are the senders. Both branches keep the receiving unit in the outer loop, so its
// senders are named in one consecutive run.
void TiledGpMapConvergePrjnSpec::Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx,
                                                   int k, bool alloc_send) {
  if (!prjn || !recv_lay || !send_lay) return;
  const int n_sgps = send_lay->gp_geom.n;
  const int n_run = recv_lay->un_geom.n;
  if (!reciprocal) {
    for (int r = 0; r < n_run; ++r) {
      Unit* ru = recv_lay->UnitAtUnGpIdx(r, rgpidx);
      if (!ru) continue;
      for (int g = 0; g < n_sgps; ++g) {
        Unit* su = send_lay->UnitAtUnGpIdx(k, g);
        // Matters when a layer projects to itself: a unit is paired with itself only if self_con
        // allows it.
        if (!su || (!self_con && su == ru)) continue;
        Link(ru, su, prjn, alloc_send);
      }
    }
  } else {
    for (int g = 0; g < n_sgps; ++g) {
      Unit* ru = send_lay->UnitAtUnGpIdx(k, g);
      if (!ru) continue;
      for (int r = 0; r < n_run; ++r) {
        Unit* su = recv_lay->UnitAtUnGpIdx(r, rgpidx);
        if (!su || (!self_con && su == ru)) continue;
        Link(ru, su, prjn, alloc_send);
      }
    }
  }
}

int TiledGpMapConvergePrjnSpec::ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt) {
  // nothing is added, so nothing is counted (a -1 here would be summed by the callers)
  return 0;
}

// Returns true when a skip is zero, so a caller must stop on true.
bool TiledGpMapConvergePrjnSpec::CheckSkip(const char* fun) const {
  // the target geometries divide by the skip
  return TestError(send_tile_skip.x == 0 || send_tile_skip.y == 0, fun,
                   "send_tile_skip must not be 0 in x or y:", send_tile_skip.GetStr());
}

// Integer division rounds down and multiplying back exposes the remainder. With skip 2 and no
// wrap, 8 gives 8 / 2 - 1 = 3 groups and back (3 + 1) * 2 = 8, hence true; 9 also gives 3 groups
// but comes back as 8, hence false. Only the skip enters; the formula fits tiles twice as large as
// the skip.
bool TiledGpMapConvergePrjnSpec::TrgRecvFmSend(int send_x, int send_y) {
  if (CheckSkip("TrgRecvFmSend")) return false;
  trg_send_geom.Set(send_x, send_y);
  if (wrap) trg_recv_geom = trg_send_geom / send_tile_skip;
  else trg_recv_geom = trg_send_geom / send_tile_skip - 1;
  if (wrap) trg_send_geom = trg_recv_geom * send_tile_skip;
  else trg_send_geom = (trg_recv_geom + 1) * send_tile_skip;
  SigEmitUpdated();
  return trg_send_geom.x == send_x && trg_send_geom.y == send_y;
}

// The sending geometry is built as an exact multiple of the skip, so dividing back yields the
// given value unless the product overflows. With skip 2, 3 groups need 8 positions without wrap
// and 6 with it.
bool TiledGpMapConvergePrjnSpec::TrgSendFmRecv(int recv_x, int recv_y) {
  if (CheckSkip("TrgSendFmRecv")) return false;
  trg_recv_geom.Set(recv_x, recv_y);
  if (wrap) trg_send_geom = trg_recv_geom * send_tile_skip;
  else trg_send_geom = (trg_recv_geom + 1) * send_tile_skip;
  if (wrap) trg_recv_geom = trg_send_geom / send_tile_skip;
  else trg_recv_geom = trg_send_geom / send_tile_skip - 1;
  SigEmitUpdated();
  return trg_recv_geom.x == recv_x && trg_recv_geom.y == recv_y;
}

TA_TYPE_REG(TiledGpMapConvergePrjnSpec, ProjectionSpec,
            "generates a converging map of the units within a sending layer with unit groups, using tiled overlapping receptive fields within each unit group -- each recv unit receives from the corresponding unit in all of the sending unit groups, with the recv units organized into unit groups that each recv from one tiled subset of sending units within all the sending unit groups -- there must be the same number of recv unit groups as tiled subsets within the sending unit groups",
            "") {
  reg.Member(&TiledGpMapConvergePrjnSpec::send_tile_size, "send_tile_size", "",
             "number of unit positions in one tile of a sending unit group");
  reg.Member(&TiledGpMapConvergePrjnSpec::send_tile_skip, "send_tile_skip", "",
             "how many positions the tile moves for each receiving group step (half the size gives half overlap)");
  reg.Member(&TiledGpMapConvergePrjnSpec::wrap, "wrap", "",
             "wrap-around tiling: tiles start one skip before the group's left/bottom edge and run one skip past its right/top edge, positions folded back into the group");
  reg.Member(&TiledGpMapConvergePrjnSpec::reciprocal, "reciprocal", "",
             "build the reciprocal (backward) projection of such a tiled convergence running from this projection's receiving layer to its sending layer");
  // Read-only because both target geometries are computed together; editing one by hand would
  // break their match.
  reg.Member(&TiledGpMapConvergePrjnSpec::trg_recv_geom, "trg_recv_geom", "READ_ONLY SHOW",
             "target receiving-layer group geometry, written by the two target buttons");
  reg.Member(&TiledGpMapConvergePrjnSpec::trg_send_geom, "trg_send_geom", "READ_ONLY SHOW",
             "target geometry of one sending unit group, written by the two target buttons");
  reg.Method(&TiledGpMapConvergePrjnSpec::Connect_Reciprocal, "Connect_Reciprocal", "CAT_Structure",
             "the whole connect for reciprocal mode: the units of the receiving layer receive by the tiling of a forward convergence from them",
             {"prjn"});
  reg.Method(&TiledGpMapConvergePrjnSpec::TrgRecvFmSend, "TrgRecvFmSend", "BUTTON",
             "compute the target receiving group geometry from the given geometry of one sending group -- sets trg_recv_geom and trg_send_geom (the sending geometry made a consistent multiple of send_tile_skip) and returns true when the given geometry was already consistent",
             {"send_x", "send_y"});
  reg.Method(&TiledGpMapConvergePrjnSpec::TrgSendFmRecv, "TrgSendFmRecv", "BUTTON",
             "compute the target geometry of one sending group from the given receiving group geometry -- sets trg_send_geom and trg_recv_geom and returns true when the given geometry was already consistent",
             {"recv_x", "recv_y"});
}
