/*
 * Links one pair of receiving and sending groups while using only the sending units whose row pair
 * matches depth_idx. The reciprocal case swaps which units receive but filters the same layer by
 * depth.
 */
#include "V2toV4DepthPrjnSpec.h"

#include <algorithm>

#include "Layer.h"
#include "Projection.h"
#include "Unit.h"

void V2toV4DepthPrjnSpec::Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx,
                                            int sgpidx, bool alloc_loop) {
  if (!prjn || !recv_lay || !send_lay) return;
  // depth of unit j of a sending (V2) group: its row pair
  const int sx = std::max(send_lay->un_geom.x, 1);
  // In a group 4 units wide, units 0 to 7 are depth 0 and units 8 to 15 depth 1.
  auto at_depth = [&](int j) { return (j / sx) / 2 == depth_idx; };
  const int rn = recv_lay->un_geom.n;
  const int sn = send_lay->un_geom.n;
  if (!reciprocal) {
    for (int i = 0; i < rn; ++i) {
      Unit* ru = recv_lay->UnitAtUnGpIdx(i, rgpidx);
      if (!ru) continue;
      for (int j = 0; j < sn; ++j) {
        if (!at_depth(j)) continue;
        Unit* su = send_lay->UnitAtUnGpIdx(j, sgpidx);
        if (!su || (!self_con && su == ru)) continue;
        Link(ru, su, prjn, alloc_loop);
      }
    }
    return;
  }
  // For a reciprocal projection the units of send_lay are the receivers, so the depth test moves
  // to the outer loop and Link gets the two roles exchanged.
  for (int i = 0; i < sn; ++i) {
    if (!at_depth(i)) continue;
    Unit* ru = send_lay->UnitAtUnGpIdx(i, sgpidx);
    if (!ru) continue;
    for (int j = 0; j < rn; ++j) {
      Unit* su = recv_lay->UnitAtUnGpIdx(j, rgpidx);
      if (!su || (!self_con && su == ru)) continue;
      Link(ru, su, prjn, alloc_loop);
    }
  }
}

TA_TYPE_REG(V2toV4DepthPrjnSpec, TiledGpRFPrjnSpec,
            "V2 to V4 projection for the tiled group receptive fields of a border-ownership layer: connects only "
            "the units of one depth (each depth is a pair of rows of each unit group)",
            "") {
  reg.Member(&V2toV4DepthPrjnSpec::depth_idx, "depth_idx", "", "which depth index (0, 1, ...) of the V2 layer to connect to");
}
