/*
 * Links units of the same index in a pair of groups and can lay a gaussian over the tile of
 * sending groups. Connect_UnitGroup handles one group pair, and C_Init_Weights later handles one
 * receiving unit's whole set of connections. The weight step walks the tile row by row and matches
 * connections to tile positions in turn, so it depends on the order in which they were made and on
 * the same tile start.
 */
#include "TiledGpRFOneToOnePrjnSpec.h"

#include <algorithm>
#include <cmath>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"

void TiledGpRFOneToOnePrjnSpec::Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx,
                                                  int sgpidx, bool alloc_loop) {
  if (!prjn || !recv_lay || !send_lay) return;
  // Each start index shortens what is left of its group, and the smaller remainder counts: 10
  // units from index 2 against 6 from 0 gives 6. A start past the end makes n zero or negative,
  // and the loop does nothing.
  int n = std::min(recv_lay->un_geom.n - ru_idx_st, send_lay->un_geom.n - su_idx_st);
  if (gp_n_cons > 0 && gp_n_cons < n) n = gp_n_cons;
  for (int i = 0; i < n; ++i) {
    Unit* ru = nullptr;
    Unit* su = nullptr;
    // Reciprocal swaps which unit receives, but each start index stays with its layer argument, so
    // the same pairs are linked in the opposite direction.
    if (!reciprocal) {
      ru = recv_lay->UnitAtUnGpIdx(ru_idx_st + i, rgpidx);
      su = send_lay->UnitAtUnGpIdx(su_idx_st + i, sgpidx);
    } else {
      ru = send_lay->UnitAtUnGpIdx(su_idx_st + i, sgpidx);
      su = recv_lay->UnitAtUnGpIdx(ru_idx_st + i, rgpidx);
    }
    if (!ru || !su || (!self_con && su == ru)) continue;
    Link(ru, su, prjn, alloc_loop);
  }
}

void TiledGpRFOneToOnePrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->layer || !prjn->from.ptr() || !cg || !ru || cg->size == 0) return;
  Network* net = prjn->layer->own_net;
  const taVector2i half(send_gp_size.x / 2, send_gp_size.y / 2);
  // An odd tile has a middle group, an even one has its centre between groups: 5 x 5 gives centre
  // 2, and 4 x 4 gives 2 - 0.5 = 1.5.
  float cx = (float)half.x, cy = (float)half.y;
  if (send_gp_size.x == 2 * half.x && send_gp_size.y == 2 * half.y) {
    cx -= 0.5f;
    cy -= 0.5f;
  }
  // A gauss_sigma of 1 means half the tile's width. For a 4 x 4 tile den is 4, and a corner at
  // squared distance 4.5 gets exp(-0.5625), about 0.57.
  const float den = (float)(half.x * half.x) * gauss_sigma * gauss_sigma;
  auto wt_at = [&](int x, int y) {
    const float dx = (float)x - cx, dy = (float)y - cy;
    // A tile one group wide or a zero sigma makes den 0; this branch avoids the division and gives
    // weight only to the exact centre.
    return den > 0.0f ? std::exp(-0.5f * (dx * dx + dy * dy) / den) : (dx == 0.0f && dy == 0.0f ? 1.0f : 0.0f);
  };
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (!reciprocal && rlay->unit_groups) {
    // walk the receiver's tile as the connect did: each tile group that exists gave the next
    // connection, so groups left out at an edge leave no hole in the positions
    const int rg = std::max(rlay->UnitGpIdx(ru), 0);
    const taVector2i rp = rlay->UnitGpPosFmIdx(rg);
    const taVector2i st = TileStart(rp.x, rp.y);
    int j = 0;
    for (int y = 0; y < send_gp_size.y && j < cg->size; ++y) {
      for (int x = 0; x < send_gp_size.x && j < cg->size; ++x) {
        const int sg = TileGpIdx(slay, st.x + x, st.y + y);
        if (sg < 0) continue;
        Unit* su = cg->Un(j, net);
        // When the sender belongs to another group, this tile position gave no connection, so j
        // stays put and the same connection is tried at the next position.
        if (!su || slay->UnitGpIdx(su) != sg) continue;
        cg->Cn(j, BaseCons::WT, net) = wt_at(x, y);
        ++j;
      }
    }
    return;
  }
  // Without receiving groups, or in reciprocal mode, the connection number itself is read as a
  // row-by-row tile position: with width 4, connection 6 is (2, 1).
  for (int i = 0; i < cg->size; ++i) {
    const int sx = send_gp_size.x > 0 ? i % send_gp_size.x : 0;
    const int sy = send_gp_size.x > 0 ? i / send_gp_size.x : 0;
    cg->Cn(i, BaseCons::WT, net) = wt_at(sx, sy);
  }
}

TA_TYPE_REG(TiledGpRFOneToOnePrjnSpec, TiledGpRFPrjnSpec,
            "unit-group tiled receptive field projection, connecting only units of the same index within the groups "
            "of a tile, for layers whose groups share one inner structure; optional gaussian weights over the tile",
            "") {
  reg.Member(&TiledGpRFOneToOnePrjnSpec::gauss_sigma, "gauss_sigma", "CONDEDIT_ON_init_wts",
             "gaussian width of the initial weights (init_wts only): a tuning curve over the distance from the "
             "centre of the whole receptive field, in normalised units");
  reg.Member(&TiledGpRFOneToOnePrjnSpec::su_idx_st, "su_idx_st", "",
             "first sending unit index within each unit group to connect from -- layers may have different group structures");
  reg.Member(&TiledGpRFOneToOnePrjnSpec::ru_idx_st, "ru_idx_st", "", "first receiving unit index within each unit group");
  reg.Member(&TiledGpRFOneToOnePrjnSpec::gp_n_cons, "gp_n_cons", "",
             "number of units to connect within each group -- -1 means all");
}
