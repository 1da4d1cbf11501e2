/*
 * Weights a tiled projection between a border layer and a layer with 8 wedge and line patterns per
 * depth. CreateStencil tabulates the patterns over the receptive field from ConWt_Wedge and
 * ConWt_Line, which share the angle term AngWt. Connect_impl checks the layers and builds the
 * table before the inherited connecting, Connect_UnitGroup links units of equal depth, and
 * C_Init_Weights looks up each connection's table entry. The reciprocal flag swaps which layer
 * receives, but not the meaning of the table.
 */
#include "FgBoWedgeGpPrjnSpec.h"

#include <algorithm>
#include <cmath>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "VisualPrjnGeom.h"
#include "taMath_float.h"

void FgBoWedgeGpPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  CreateStencil();
}

// Gaussian of the shorter way round between the unit's direction and target. With ts 0 and target
// 315 degrees, d is -315, then 45 after adding a full turn; with ts 315 and target 0, d stays 315
// and adiff becomes 45. Both angles must lie within one turn of each other.
float FgBoWedgeGpPrjnSpec::AngWt(int sang_dx, int sdir, float target) const {
  const float pi = taMath_float::pi;
  const float ts = (float)sang_dx * 0.25f * pi + (float)sdir * pi;
  float d = ts - target;
  if (target > ts) d += 2.0f * pi;
  const float adiff = d < pi ? d : 2.0f * pi - d;
  return taMath_float::gauss_den_nonorm(adiff, ang_sigma);
}

// Weight on a quarter circle centred on a corner of the field: 0 at (0, 0), 1 at the far x, 2 at
// the far x and y, 3 at the far y.
float FgBoWedgeGpPrjnSpec::ConWt_Wedge(int wedge, taVector2i& suc, taVector2i& su_geo, int sang_dx, int sdir) {
  const float pi = taMath_float::pi;
  taVector2i c(0, 0);
  if (wedge == 1 || wedge == 2) c.x = su_geo.x - 1;
  if (wedge == 2 || wedge == 3) c.y = su_geo.y - 1;
  const float ox = (float)(suc.x - c.x), oy = (float)(suc.y - c.y);
  const float dist = std::sqrt(ox * ox + oy * oy);
  float a = std::atan2(oy, ox);
  if (a < 0.0f) a += 2.0f * pi;
  float target = a + 0.5f * pi;
  if (target > 2.0f * pi) target -= 2.0f * pi;
  // The gaussian peaks where the distance from the corner equals the field's width in x. In an 8 x
  // 8 field, wedge 0 at (7, 0) gives 7 / 8 - 1 = -0.125, close to the peak, with a target angle of
  // 90 degrees.
  return wt_base + wt_rng * AngWt(sang_dx, sdir, target) *
                       taMath_float::gauss_den_nonorm(dist / (float)su_geo.x - 1.0f, dist_sigma);
}

float FgBoWedgeGpPrjnSpec::ConWt_Line(int line, taVector2i& suc, taVector2i& su_geo, int sang_dx, int sdir) {
  const float pi = taMath_float::pi;
  // Integer halves: in a field 8 groups high the line lies on row 4. The sign of off does not
  // matter to the gaussian.
  const int off = (line % 2 == 0) ? suc.y - su_geo.y / 2 : suc.x - su_geo.x / 2;
  const float target = (float)line * 0.5f * pi;
  return wt_base + wt_rng * AngWt(sang_dx, sdir, target) *
                       taMath_float::gauss_den_nonorm((float)off / (float)su_geo.x, dist_sigma);
}

// Unchecked flat index with x fastest, in the order of the geometry set by CreateStencil. In an 8
// x 8 field, St(1, 2, 1, 3, 4) is element 1 + 8 * (2 + 8 * (1 + 2 * 19)) = 2513.
float& FgBoWedgeGpPrjnSpec::St(int x, int y, int dir, int ang, int pat) {
  return fgbo_weights.FastEl_Flat(x + send_gp_size.x * (y + send_gp_size.y * (dir + 2 * (ang + 4 * pat))));
}

// Looks at the field size only; new sigmas or weight ranges need an explicit CreateStencil.
bool FgBoWedgeGpPrjnSpec::StencilCurrent() const {
  return send_gp_size.x >= 1 && send_gp_size.y >= 1 && fgbo_weights.dims() == 5 &&
         fgbo_weights.dim(0) == send_gp_size.x && fgbo_weights.dim(1) == send_gp_size.y;
}

void FgBoWedgeGpPrjnSpec::CreateStencil() {
  if (send_gp_size.x < 1 || send_gp_size.y < 1) {
    fgbo_weights.SetGeom(0);
    return;
  }
  fgbo_weights.SetGeom(5, send_gp_size.x, send_gp_size.y, 2, 4, 8);
  // The weight methods take the size by non-const reference, so they get a copy and an override
  // cannot alter send_gp_size.
  taVector2i geo = send_gp_size;
  for (int t = 0; t < 8; ++t)
    for (int y = 0; y < send_gp_size.y; ++y)
      for (int x = 0; x < send_gp_size.x; ++x)
        for (int ang = 0; ang < 4; ++ang)
          for (int dir = 0; dir < 2; ++dir) {
            taVector2i suc(x, y);
            St(x, y, dir, ang, t) =
                t < 4 ? ConWt_Wedge(t, suc, geo, ang, dir) : ConWt_Line(t - 4, suc, geo, ang, dir);
          }
}

void FgBoWedgeGpPrjnSpec::Connect_impl(Projection* prjn) {
  if (!CheckLayers(prjn, "Connect_impl")) return;
  Layer* border = reciprocal ? prjn->layer : prjn->from.ptr();
  // the stencil holds 4 orientations: a wider border group would read past it
  if (TestWarning(border->un_geom.x != 4, "Connect_impl",
                  "border layer unit groups must be 4 units wide (one per orientation) -- un_geom.x is:",
                  border->un_geom.x))
    return;
  CreateStencil();
  inherited::Connect_impl(prjn);
}

void FgBoWedgeGpPrjnSpec::Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx,
                                            int sgpidx, bool alloc_loop) {
  if (!prjn || !recv_lay || !send_lay) return;
  const int rn = recv_lay->un_geom.n;
  const int sn = send_lay->un_geom.n;
  // Keeps the row divisions below from dividing by zero.
  const int sx = std::max(send_lay->un_geom.x, 1);
  if (!reciprocal) {
    for (int i = 0; i < rn; ++i) {
      Unit* ru = recv_lay->UnitAtUnGpIdx(i, rgpidx);
      if (!ru) continue;
      for (int j = 0; j < sn; ++j) {
        // Links equal depths only. With 4 units per row, border unit 13 is in row 3 and so in
        // depth 1, which matches wedge units 8 to 15.
        if ((j / sx) / 2 != i / 8) continue;
        Unit* su = send_lay->UnitAtUnGpIdx(j, sgpidx);
        if (!su || (!self_con && su == ru)) continue;
        Link(ru, su, prjn, alloc_loop);
      }
    }
    return;
  }
  // recv_lay is the wedge layer and send_lay the border layer, whose units receive here
  for (int i = 0; i < sn; ++i) {
    Unit* ru = send_lay->UnitAtUnGpIdx(i, sgpidx);
    if (!ru) continue;
    for (int j = 0; j < rn; ++j) {
      // The same depth test with the roles exchanged: i is now the border unit and j the wedge
      // unit.
      if ((i / sx) / 2 != j / 8) continue;
      Unit* su = recv_lay->UnitAtUnGpIdx(j, rgpidx);
      if (!su || (!self_con && su == ru)) continue;
      Link(ru, su, prjn, alloc_loop);
    }
  }
}

// Overwrites the inherited weights with stencil values; connections whose border group lies
// outside the field keep the inherited ones.
void FgBoWedgeGpPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->layer || !prjn->from.ptr() || !cg || !ru || cg->size == 0) return;
  Layer* wedge = reciprocal ? prjn->from.ptr() : prjn->layer;
  Layer* border = reciprocal ? prjn->layer : prjn->from.ptr();
  if (border->un_geom.x != 4 || border->gp_geom.x < 1 || border->gp_geom.y < 1) return;
  // the stencil is not saved: a loaded network initialises its weights before any connect
  if (!StencilCurrent()) CreateStencil();
  // Still not current after a rebuild means that send_gp_size is below 1 and there is nothing to
  // read.
  if (!StencilCurrent()) return;
  Network* net = prjn->layer->own_net;
  const int bgx = border->gp_geom.x, bgy = border->gp_geom.y;
  // a border group's place in the wedge group's tile, counted from the tile's own start: with
  // wrap and a field of half the grid or more the short way from the first group would leave
  // the stencil
  auto place = [&](Unit* wu, Unit* bu, int& x, int& y) {
    const taVector2i wp = VisualPrjnGeom::GpPos(wedge, wu);
    const taVector2i st = TileStart(wp.x, wp.y);
    const taVector2i bp = VisualPrjnGeom::GpPos(border, bu);
    // The second modulo makes a negative remainder positive: on a grid of 16, group 1 in a tile
    // starting at 14 gives -13, then 3.
    x = (((bp.x - st.x) % bgx) + bgx) % bgx;
    y = (((bp.y - st.y) % bgy) + bgy) % bgy;
    return x < send_gp_size.x && y < send_gp_size.y;
  };
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    Unit* wu = reciprocal ? su : ru;
    Unit* bu = reciprocal ? ru : su;
    int x, y;
    if (!place(wu, bu, x, y)) continue;
    const int bi = VisualPrjnGeom::InGpIdx(border, bu);
    const int t = VisualPrjnGeom::InGpIdx(wedge, wu) % 8;
    // Border unit 13 is row 3, column 1, hence direction 1 and angle 1. The direction repeats
    // every two rows and the pattern every 8 wedge units, so all depths share one table.
    cg->Cn(i, BaseCons::WT, net) = St(x, y, (bi / 4) % 2, bi % 4, t);
  }
}

TA_TYPE_REG(FgBoWedgeGpPrjnSpec, TiledGpRFPrjnSpec,
            "figure-ground border-ownership wedge projection: tiled group receptive fields from a V2 border-ownership "
            "layer whose weights follow 8 patterns per receiving unit -- 4 quarter-circle wedges centred on the "
            "corners of the field and 4 straight segments through its middle, each with its border preference; units "
            "connect only within the same depth",
            "") {
  reg.Member(&FgBoWedgeGpPrjnSpec::dist_sigma, "dist_sigma", "CONDEDIT_ON_init_wts",
             "sigma of the gaussian of distance from the centre of the circle that forms the wedge (or from the "
             "segment's line)");
  reg.Member(&FgBoWedgeGpPrjnSpec::ang_sigma, "ang_sigma", "CONDEDIT_ON_init_wts",
             "sigma of the gaussian around the target angle -- controls how tightly the angles are tuned");
  reg.Member(&FgBoWedgeGpPrjnSpec::wt_base, "wt_base", "CONDEDIT_ON_init_wts",
             "base weight of every connection (other depths are not connected at all)");
  reg.Member(&FgBoWedgeGpPrjnSpec::wt_rng, "wt_rng", "CONDEDIT_ON_init_wts",
             "range of the weights given by the gaussians of distance and angle, on top of wt_base");
  reg.Member(&FgBoWedgeGpPrjnSpec::fgbo_weights, "fgbo_weights", "READ_ONLY NO_SAVE",
             "the stencil [send_gp_size.x][send_gp_size.y][ownership direction][angle][pattern]");
  reg.Method(&FgBoWedgeGpPrjnSpec::CreateStencil, "CreateStencil", "", "fill the stencil of the 8 patterns", {});
}
