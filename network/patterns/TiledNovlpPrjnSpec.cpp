/*
 * Gives each unit group of the tiling layer a rectangle of units in the tiled layer and connects
 * all units of the one with all units of the other. Connect_impl first has InitRFSizes derive the
 * region size from both layers, then either walks the receiving groups itself or, with reciprocal
 * on, hands over to Connect_Reciprocal. Both directions take their regions from ForRegion, which
 * reads the rf_width left by InitRFSizes, so the sizes must be computed before either walk. The
 * pairs are named to a PrjnBuilder in connection order, and its Make call ends each walk.
 */
#include "TiledNovlpPrjnSpec.h"

#include "Layer.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"
#include "int_Array.h"

#include <utility>

void TiledNovlpPrjnSpec::Initialize() {
  reciprocal = false;
}

// The computed sizes are copied along with the setting; the next successful InitRFSizes overwrites
// them.
void TiledNovlpPrjnSpec::Copy_(const TiledNovlpPrjnSpec& cp) {
  reciprocal = cp.reciprocal;
  ru_geo = cp.ru_geo;
  su_act_geom = cp.su_act_geom;
  rf_width = cp.rf_width;
}

bool TiledNovlpPrjnSpec::InitRFSizes(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return false;
  if (prjn->layer->units.leaves == 0) return false;
  Layer* tiling = prjn->layer;
  Layer* tiled = prjn->from.ptr();
  // From here on tiling is the layer whose groups are counted and tiled the one that is divided,
  // whichever of them sends.
  if (reciprocal) std::swap(tiling, tiled);
  if (TestWarning(!tiling->unit_groups, "InitRFSizes", "requires recv layer to have unit groups!")) return false;
  ru_geo.Set(tiling->gp_geom.x, tiling->gp_geom.y);
  if (ru_geo.x < 1 || ru_geo.y < 1) return false;   // no group to divide the layer by
  su_act_geom.Set(tiled->flat_geom.x, tiled->flat_geom.y);
  // The casts keep the fraction: 10 units across 4 groups give 2.5, where integer division would
  // give 2 and leave the last columns uncovered.
  rf_width.x = (float)su_act_geom.x / (float)ru_geo.x;
  rf_width.y = (float)su_act_geom.y / (float)ru_geo.y;
  return true;
}

// The start is truncated but the end is measured from that truncated start, so each region spans
// rf_width rounded up. With a width of 2.5, groups 0 to 3 cover columns 0-2, 2-4, 5-7 and 7-9;
// columns 2 and 7 belong to two groups.
template <class F> void TiledNovlpPrjnSpec::ForRegion(Layer* tiled, int gx, int gy, F&& fun) const {
  const int st_x = (int)((float)gx * rf_width.x);
  const int st_y = (int)((float)gy * rf_width.y);
  for (int y = st_y; (float)y < (float)st_y + rf_width.y; ++y) {
    for (int x = st_x; (float)x < (float)st_x + rf_width.x; ++x) {
      if (tiled->UnitAtCoord(x, y)) fun(x, y);
    }
  }
}

void TiledNovlpPrjnSpec::Connect_impl(Projection* prjn) {
  if (!InitRFSizes(prjn)) return;
  if (reciprocal) {
    Connect_Reciprocal(prjn);
    return;
  }
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // Truncating and adding one is never less than rounding up: 2.5 gives 3, an exact fit, while a
  // whole 4.0 gives 5 and leaves one spare.
  const int alloc = ((int)rf_width.x + 1) * ((int)rf_width.y + 1);
  PrjnBuilder b(prjn);
  int gidx = 0;
  for (int gy = 0; gy < ru_geo.y; ++gy) {
    // gidx advances in the loop header, so a skipped group still uses up its index and later
    // groups keep their own region.
    for (int gx = 0; gx < ru_geo.x; ++gx, ++gidx) {
      // a layer with fewer groups than gp_geom.x * gp_geom.y has no units there
      if (!rlay->UnitGpIdxIsValid(gidx)) continue;
      for (int ui = 0; ui < rlay->un_geom.n; ++ui) {
        Unit* ru = rlay->UnitAtUnGpIdx(ui, gidx);
        if (!ru) continue;
        b.Recv(ru, alloc);
        ForRegion(slay, gx, gy, [&](int x, int y) {
          Unit* su = slay->UnitAtCoord(x, y);
          // This return leaves only the lambda: the one sender is skipped and the rest of the
          // region still connects.
          if (!self_con && su == ru) return;
          b.Send(su);
        });
      }
    }
  }
  b.Make();
}

// Walks the regions twice, first to count the room each receiver needs, then to name the pairs. It
// uses rf_width as it stands, so InitRFSizes must have run with reciprocal on.
void TiledNovlpPrjnSpec::Connect_Reciprocal(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* lay = prjn->layer;       // the tiled layer; its units receive
  Layer* fm = prjn->from.ptr();   // the tiling layer, whose groups send
  const int fx = lay->flat_geom.x;
  int_Array count;
  count.SetSize(fx * lay->flat_geom.y);
  for (int i = 0; i < count.size; ++i) count.FastEl(i) = 0;
  // Without the check on x, a column past the row's end would alias the next row: with fx 10, (10,
  // 0) would land on the cell of (0, 1). A y that is too large is caught by the size test at the
  // use.
  auto cell = [&](int x, int y) { return (x < fx) ? y * fx + x : -1; };
  int gidx = 0;
  for (int gy = 0; gy < fm->gp_geom.y; ++gy) {
    for (int gx = 0; gx < fm->gp_geom.x; ++gx, ++gidx) {
      if (!fm->UnitGpIdxIsValid(gidx)) continue;
      ForRegion(lay, gx, gy, [&](int x, int y) {
        const int c = cell(x, y);
        // An upper bound, since empty places and a skipped self connection are counted too. A unit
        // in two regions adds up both: 4 units per group make room for 8.
        if (c >= 0 && c < count.size) count.FastEl(c) += fm->un_geom.n;
      });
    }
  }
  PrjnBuilder b(prjn);
  for (int y = 0; y < lay->flat_geom.y; ++y) {
    for (int x = 0; x < fx; ++x) {
      // Room is set for every unit before the first Pair; a unit that no region covers gets room
      // for 0.
      if (Unit* ru = lay->UnitAtCoord(x, y)) b.RecvRoom(ru, count.FastEl(cell(x, y)));
    }
  }
  // each tiling group's units go to every unit of its region, region by region: connections
  // in that order on both sides
  gidx = 0;
  for (int gy = 0; gy < fm->gp_geom.y; ++gy) {
    for (int gx = 0; gx < fm->gp_geom.x; ++gx, ++gidx) {
      if (!fm->UnitGpIdxIsValid(gidx)) continue;
      ForRegion(lay, gx, gy, [&](int x, int y) {
        Unit* ru = lay->UnitAtCoord(x, y);
        for (int ui = 0; ui < fm->un_geom.n; ++ui) {
          Unit* su = fm->UnitAtUnGpIdx(ui, gidx);
          if (!su || (!self_con && su == ru)) continue;
          b.Pair(ru, su);
        }
      });
    }
  }
  b.Make();
}

TA_TYPE_REG(TiledNovlpPrjnSpec, ProjectionSpec,
            "Tiled non-overlapping projection spec: connects entire receiving layer unit groups with non-overlapping tiled regions of sending units",
            "") {
  reg.Member(&TiledNovlpPrjnSpec::reciprocal, "reciprocal", "",
             "if true, this is the reciprocal projection (i.e., the connections from the layer that was tiled back to the tiling layer): the sending layer's unit groups tile the receiving layer");
  reg.Member(&TiledNovlpPrjnSpec::ru_geo, "ru_geo", "READ_ONLY",
             "receiving unit geometry");
  reg.Member(&TiledNovlpPrjnSpec::su_act_geom, "su_act_geom", "READ_ONLY",
             "sending actual geometry");
  reg.Member(&TiledNovlpPrjnSpec::rf_width, "rf_width", "READ_ONLY",
             "receptive field width");
  reg.Method(&TiledNovlpPrjnSpec::InitRFSizes, "InitRFSizes", "",
             "initialize sending receptive field sizes -- returns false if the projection cannot be made", {"prjn"});
  reg.Method(&TiledNovlpPrjnSpec::Connect_impl, "Connect_impl", "CAT_Structure",
             "actually implements specific connection code", {"prjn"});
  reg.Method(&TiledNovlpPrjnSpec::Connect_Reciprocal, "Connect_Reciprocal", "CAT_Structure",
             "make reciprocal connections", {"prjn"});
}
