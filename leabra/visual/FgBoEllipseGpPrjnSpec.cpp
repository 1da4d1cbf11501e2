/*
 * Connects grouping units to border units along a circle or ellipse and sets the weights from the
 * elements' stencils. Connect_impl checks the two layers, rebuilds the stencils and pairs the
 * units whose stencil value exceeds the threshold. C_Init_Weights later works back from each
 * existing connection to the same stencil entry, so both must derive centre, depth, element and
 * direction in the same way. Roles lets one body of code serve both directions of connection.
 */
#include "FgBoEllipseGpPrjnSpec.h"

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "VisualPrjnGeom.h"

void FgBoEllipseGpPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  CreateStencils();
}

void FgBoEllipseGpPrjnSpec::CreateStencils() {
  for (int i = 0; i < group_specs.size; ++i) group_specs.FastEl(i)->CreateStencil();
}

FgBoEllipseGpPrjnEl* FgBoEllipseGpPrjnSpec::NewGroupSpec() {
  return static_cast<FgBoEllipseGpPrjnEl*>(group_specs.New(1, nullptr, "(default name)"));
}

void FgBoEllipseGpPrjnSpec::Roles(Projection* prjn, Layer*& g, Layer*& b) const {
  g = reciprocal ? prjn->from.ptr() : prjn->layer;
  b = reciprocal ? prjn->layer : prjn->from.ptr();
}

// Loops from the grouping side in both directions of connection. Geometry that would make the
// indexing meaningless ends the call before any pair is made, whereas a mere mismatch of counts
// only warns.
void FgBoEllipseGpPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (TestWarning(group_specs.size == 0, "Connect_impl", "group_specs must have at least one item!")) return;
  if (TestWarning(!rlay->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return;
  if (TestWarning(!slay->unit_groups, "Connect_impl", "requires send layer to have unit groups!")) return;
  CreateStencils();
  Layer* G;
  Layer* B;
  Roles(prjn, G, B);
  // the stencils hold 4 angles and 2 directions, and depths are row pairs of the border layer
  if (TestWarning(B->un_geom.x != 4, "Connect_impl",
                  "border layer unit groups must be 4 units wide (one per orientation) -- un_geom.x is:", B->un_geom.x))
    return;
  const int n_depths = B->un_geom.y / 2;
  if (TestWarning(n_depths < 1, "Connect_impl",
                  "border layer unit groups must have at least one pair of rows (one depth) -- un_geom.y is:",
                  B->un_geom.y))
    return;
  // Example: border groups of 4 x 4 units hold 2 depths; grouping groups of 2 x 4 units then have
  // 2 rows and 4 units per depth.
  const int rows_per_depth = G->un_geom.y / n_depths;
  const int units_per_depth = G->un_geom.n / n_depths;
  if (TestWarning(G->un_geom.y != rows_per_depth * n_depths || rows_per_depth < 1, "Connect_impl",
                  "recv layer un_geom.y must be even multiple of number of depths represented in the input:",
                  taString(n_depths)))
    return;
  // Only a warning, since the element is taken modulo the list size: with 4 units per depth and 3
  // elements, the fourth unit uses element 0 again.
  TestWarning(units_per_depth != group_specs.size, "Connect_impl",
              "recv layer units per depth is not same as number of group specs -- should be -- redundant or incomplete "
              "connections will be created");
  if (G->gp_geom.x < 1 || G->gp_geom.y < 1) return;
  // Border groups per grouping group, rounded down: 10 border columns over 4 grouping columns give
  // 2, so the centres fall on columns 0, 2, 4 and 6.
  const taVector2i ratio(B->gp_geom.x / G->gp_geom.x, B->gp_geom.y / G->gp_geom.y);
  const taVector2i prod(G->gp_geom.x * ratio.x, G->gp_geom.y * ratio.y);
  TestWarning(prod.x != B->gp_geom.x || prod.y != B->gp_geom.y, "Connect_impl",
              "recv layer gp_geom is not an even multiple of send layer gp_geom -- should be!  Some units will not be "
              "connected",
              ratio.GetStr(), prod.GetStr());
  const int n_el = group_specs.size;
  PrjnBuilder b(prjn);
  for (int gy = 0; gy < G->un_geom.y; ++gy) {
    for (int gx = 0; gx < G->un_geom.x; ++gx) {
      const int j = gy * G->un_geom.x + gx;
      FgBoEllipseGpPrjnEl* el = group_specs.FastEl(j % n_el);
      // First border row of the unit's depth. With 2 rows per depth, grouping row 3 belongs to
      // depth 1 and pairs with border rows 2 and 3, which are directions 0 and 1.
      const int sb = (gy / rows_per_depth) * 2;
      const int R = el->con_radius;
      // An element with no radius has an empty stencil, which StencilAt would read past.
      if (R < 1 || !el->StencilCurrent()) continue;
      int gg = 0;
      for (int py = 0; py < G->gp_geom.y; ++py) {
        for (int px = 0; px < G->gp_geom.x; ++px, ++gg) {
          Unit* gu = VisualPrjnGeom::UnitAt(G, j, gg);
          if (!gu) continue;
          VisualPrjnGeom::ForEachDiscGroup(B, px * ratio.x, py * ratio.y, R, wrap, [&](int bg, int dx, int dy) {
            for (int sa = 0; sa < 4; ++sa) {
              for (int sr = sb; sr <= sb + 1; ++sr) {
                if (el->StencilAt(dx, dy, sr - sb, sa) <= el->con_thr) continue;
                Unit* bu = VisualPrjnGeom::UnitAt(B, sr * 4 + sa, bg);
                if (!bu) continue;
                // The receiver goes first: the border unit when reciprocal, otherwise the grouping
                // unit.
                if (reciprocal) b.Pair(bu, gu);
                else b.Pair(gu, bu);
              }
            }
          });
        }
      }
    }
  }
  // The loops only collect pairs; the connections are made from them here.
  b.Make();
}

// The inherited initialisation runs first, so a connection that the loop skips keeps the weight it
// got there.
void FgBoEllipseGpPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->from.ptr() || !prjn->layer || !cg || !ru || group_specs.size == 0) return;
  Layer* G;
  Layer* B;
  Roles(prjn, G, B);
  const int n_depths = B->un_geom.y / 2;
  if (B->un_geom.x != 4 || n_depths < 1 || G->gp_geom.x < 1 || G->gp_geom.y < 1) return;
  const int rows_per_depth = G->un_geom.y / n_depths;
  if (rows_per_depth < 1) return;
  const taVector2i ratio(B->gp_geom.x / G->gp_geom.x, B->gp_geom.y / G->gp_geom.y);
  Network* net = prjn->layer->own_net;
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    Unit* gu = reciprocal ? su : ru;
    Unit* bu = reciprocal ? ru : su;
    const int j = VisualPrjnGeom::InGpIdx(G, gu);
    FgBoEllipseGpPrjnEl* el = group_specs.FastEl(j % group_specs.size);
    // stencils are not saved: a loaded network initialises its weights before any connect
    if (!el->StencilCurrent()) el->CreateStencil();
    const taVector2i gp = VisualPrjnGeom::GpPos(G, gu);
    // The same centre as in Connect_impl; another rounding would shift the weights against the
    // connections.
    const taVector2i c(gp.x * ratio.x, gp.y * ratio.y);
    const taVector2i o = VisualPrjnGeom::Offset(B, VisualPrjnGeom::GpPos(B, bu), c, wrap);
    const int R = el->con_radius;
    // StencilAt does not check its range, so offsets outside the element's square are left out.
    if (R < 1 || o.x < -R || o.x > R || o.y < -R || o.y > R) continue;
    const int bi = VisualPrjnGeom::InGpIdx(B, bu);
    const int brow = bi / 4;
    // Forward, the row is counted from the first row of the grouping unit's depth: border row 3
    // against depth 1 gives 3 - 2 = 1. A result outside 0..1 means a border unit of another depth,
    // which is skipped.
    const int dir = reciprocal ? brow % 2 : brow - 2 * ((j / G->un_geom.x) / rows_per_depth);
    if (dir < 0 || dir > 1) continue;
    // Squeezes the stencil value into the range above min_wt: with min_wt 0.1, a value of 0.5
    // becomes 0.9 * 0.5 + 0.1 = 0.55.
    cg->Cn(i, BaseCons::WT, net) = (1.0f - el->min_wt) * el->StencilAt(o.x, o.y, dir, bi % 4) + el->min_wt;
  }
}

TA_TYPE_REG(FgBoEllipseGpPrjnSpec, ProjectionSpec, "figure-ground border-ownership grouping projection spec",
            "AKA_FgBoGroupingPrjnSpec") {
  reg.Member(&FgBoEllipseGpPrjnSpec::wrap, "wrap", "", "wrap around layer coordinates (else clip at ends)");
  reg.Member(&FgBoEllipseGpPrjnSpec::reciprocal, "reciprocal", "",
             "set for connections going the opposite direction, from grouping back to the border units");
  reg.Member(&FgBoEllipseGpPrjnSpec::group_specs, "group_specs", "", "one element per grouping size");
  reg.Method(&FgBoEllipseGpPrjnSpec::CreateStencils, "CreateStencils", "", "create the stencil of every element", {});
  reg.Method(&FgBoEllipseGpPrjnSpec::NewGroupSpec, "NewGroupSpec", "BUTTON", "add one new element to group_specs", {});
}
