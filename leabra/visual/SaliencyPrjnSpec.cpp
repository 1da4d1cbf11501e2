/*
 * Connects a layer with one unit group per position to a layer with one group per feature, and
 * derives the weights from a difference-of-gaussians kernel. Connect_impl checks both layers and
 * picks either the feature-only pattern or the full window, and both hand their unit pairs to a
 * PrjnBuilder that ends with Make. The weight step does not rely on connection order: it works out
 * each sender's place and feature again, so its window arithmetic must stay equal to that of
 * Connect_full_dog. Both share dog_wts, whose net filter has to be scaled to a peak of 1 before
 * any weight is read from it.
 */
#include "SaliencyPrjnSpec.h"

#include "PrjnBuilder.h"

#include <cmath>

#include "BaseCons.h"
#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "VisualPrjnGeom.h"
#include "taMath_float.h"

// The window steps back by half_size and is size cells wide, so the two must keep size = 2 *
// half_size + 1 (here 2 * 3 + 1 = 7) for it to stay centred on the receiving unit. UpdateFilter
// comes last because it renders from the values set above it.
void SaliencyPrjnSpec::Initialize() {
  convergence = 1;
  reciprocal = false;
  feat_only = true;
  feat_gps = 2;
  wt_mult = 1.0f;
  surr_mult = 1.0f;
  units_per_feat_gp = 4;
  dog_wts.half_size = 3;
  dog_wts.size = 7;
  dog_wts.on_sigma = 1.0f;
  dog_wts.off_sigma = 2.0f;
  dog_wts.UpdateFilter();
}

// UpdateFilter renders the net filter afresh, so the scaling has to follow each render. Dividing
// by the absolute maximum keeps the signs that later tell centre from surround: a peak of 0.5 with
// a trough of -0.1 becomes 1 and -0.2.
void SaliencyPrjnSpec::RenderScaledFilter() {
  dog_wts.UpdateFilter();
  taMath_float::vec_norm_abs_max(dog_wts.net_filter.el, dog_wts.net_filter.size, 1.0f);
}

// The shape is tested before the peak, so the maximum is not taken over an empty or wrongly sized
// matrix. The tolerance allows for float rounding in the scaling.
bool SaliencyPrjnSpec::FilterScaled() const {
  const float_Matrix& f = dog_wts.net_filter;
  if (f.dims() != 2 || f.dim(0) != dog_wts.size || f.dim(1) != dog_wts.size || f.size == 0) return false;
  int idx;
  return std::fabs(taMath_float::vec_abs_max(f.el, f.size, idx) - 1.0f) < 1e-5f;
}

// Absent layers and an empty receiving layer end quietly, while layers without unit groups give a
// warning, since both patterns address units by group and by index within the group.
void SaliencyPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer || prjn->layer->units.leaves == 0) return;
  if (TestWarning(!prjn->layer->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return;
  if (TestWarning(!prjn->from.ptr()->unit_groups, "Connect_impl", "requires sending layer to have unit groups!")) return;
  if (feat_only) Connect_feat_only(prjn);
  else Connect_full_dog(prjn);
}

namespace {
// start(su) for every saliency unit su, then cover(su, fu) for each feature unit position it
// covers (fu null where the feature layer has no unit), row by row
template <class S, class C> void ForCovered(Layer* sal, Layer* feat, int cv, S&& start, C&& cover) {
  // The group index g in the saliency layer doubles as the unit index within each feature group,
  // which is how a saliency group sees one feature only. With cv = 2, the unit at (1, 0) covers
  // feature groups x 2 to 3 and y 0 to 1.
  for (int gy = 0; gy < sal->gp_geom.y; ++gy) {
    for (int gx = 0; gx < sal->gp_geom.x; ++gx) {
      const int g = gy * sal->gp_geom.x + gx;   // the feature index
      for (int uy = 0; uy < sal->un_geom.y; ++uy) {
        for (int ux = 0; ux < sal->un_geom.x; ++ux) {
          Unit* su = VisualPrjnGeom::UnitAt(sal, uy * sal->un_geom.x + ux, g);
          if (!su) continue;
          start(su);
          for (int dy = 0; dy < cv; ++dy) {
            for (int dx = 0; dx < cv; ++dx) {
              const int fx = ux * cv + dx, fy = uy * cv + dy;
              // Without the x test a position past the right edge would turn into the first group
              // of the next row: with 5 groups per row, fx = 5 at row 0 gives index 5, which is
              // (0, 1).
              if (fx >= feat->gp_geom.x || fy >= feat->gp_geom.y) continue;
              cover(su, VisualPrjnGeom::UnitAt(feat, g, fy * feat->gp_geom.x + fx));
            }
          }
        }
      }
    }
  }
}
}  // namespace

void SaliencyPrjnSpec::Connect_feat_only(Projection* prjn) {
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  Layer* sal = reciprocal ? slay : rlay;
  Layer* feat = reciprocal ? rlay : slay;
  const int cv = std::max(convergence, 1);
  if (!reciprocal) {
    // each saliency unit receives its feature from the cv x cv positions it covers
    PrjnBuilder b(prjn);
    // cv * cv is an upper bound, as windows at the right and bottom edges may be cut short.
    ForCovered(sal, feat, cv, [&](Unit* su) { b.Recv(su, cv * cv); }, [&](Unit*, Unit* fu) { b.Send(fu); });
    b.Make();
    return;
  }
  // reciprocal: a feature unit receives from every saliency unit covering it, interleaved with
  // the others', each with room for one
  PrjnBuilder b(prjn);
  // Room for one is enough because the windows tile the positions without overlap: with cv = 2,
  // position x = 3 belongs to ux = 1 alone, and the unit's feature names a single saliency group.
  FOREACH_LEAF(Unit, u, rlay->units) b.RecvRoom(u, 1);
  ForCovered(sal, feat, cv, [](Unit*) {}, [&](Unit* su, Unit* fu) {
    if (fu) b.Pair(fu, su);
  });
  b.Make();
}

// Every receiver is linked to all features at each position in its window, including pairs whose
// weight will be 0. C_Init_Weights decides by the kernel's sign which of them carry weight, so a
// changed kernel of the same size needs new weights but no new connections.
void SaliencyPrjnSpec::Connect_full_dog(Projection* prjn) {
  RenderScaledFilter();
  if (TestError(reciprocal, "Connect_full_dog", "full DoG connection not supported in reciprocal mode!!!")) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int cv = std::max(convergence, 1);
  const int n = slay->un_geom.n;
  const int w = dog_wts.size * cv;
  units_per_feat_gp = n / std::max(feat_gps, 1);
  PrjnBuilder b(prjn);
  for (int g = 0; g < rlay->gp_geom.n; ++g) {
    for (int uy = 0; uy < rlay->un_geom.y; ++uy) {
      for (int ux = 0; ux < rlay->un_geom.x; ++ux) {
        Unit* ru = VisualPrjnGeom::UnitAt(rlay, uy * rlay->un_geom.x + ux, g);
        if (!ru) continue;
        // An upper bound again: with size 7, cv = 1 and 16 features it is 7 * 7 * 16 = 784, and a
        // unit near an edge uses fewer.
        b.Recv(ru, w * w * n);
        // The window's first group. With cv = 1 and half_size 3, a unit at x = 5 starts at 2 and
        // reaches 8. C_Init_Weights repeats this formula and must change with it.
        const int bx = ux * cv - dog_wts.half_size * cv, by = uy * cv - dog_wts.half_size * cv;
        for (int dy = 0; dy < w; ++dy) {
          for (int dx = 0; dx < w; ++dx) {
            const int sx = bx + dx, sy = by + dy;
            // Positions off the sending layer are dropped, not wrapped around, so units near an
            // edge receive fewer connections.
            if (sx < 0 || sy < 0 || sx >= slay->gp_geom.x || sy >= slay->gp_geom.y) continue;
            const int sg = sy * slay->gp_geom.x + sx;
            for (int k = 0; k < n; ++k) {
              Unit* su = VisualPrjnGeom::UnitAt(slay, k, sg);
              if (!su || (!self_con && su == ru)) continue;
              b.Send(su);
            }
          }
        }
      }
    }
  }
  b.Make();
}

// The inherited weights are set first and stay in place for the feature-only and reciprocal
// patterns, which use no kernel.
void SaliencyPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (feat_only || reciprocal || !prjn || !prjn->layer || !prjn->from.ptr() || !cg || !ru) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // Computed again because the member is not saved, so it may not fit the sending layer here. The
  // next test keeps a zero out of the divisions below.
  units_per_feat_gp = slay->un_geom.n / std::max(feat_gps, 1);
  if (units_per_feat_gp < 1 || rlay->un_geom.x < 1) return;
  // the filter is not saved (and a load renders it unscaled): weights need the scaled one
  if (!FilterScaled()) RenderScaledFilter();
  const int cv = std::max(convergence, 1);
  const int e = rlay->UnitGpIdx(ru);
  // Integer division rounds down to the first feature of the receiver's own feature group: with 4
  // units per group, feature 6 gives f0 = 4 and the range 4 to 7.
  const int f0 = units_per_feat_gp * (e / units_per_feat_gp);
  const int ui = VisualPrjnGeom::InGpIdx(rlay, ru);
  const int bx = (ui % rlay->un_geom.x) * cv - dog_wts.half_size * cv;
  const int by = (ui / rlay->un_geom.x) * cv - dog_wts.half_size * cv;
  Network* net = rlay->own_net;
  // each connection by what it is: its place in the window and its sending unit's feature
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    const taVector2i sp = VisualPrjnGeom::GpPos(slay, su);
    const int dx = sp.x - bx, dy = sp.y - by;
    // The sign has to be tested before dividing, because integer division would turn -1 / 2 into 0
    // and put a position outside the window into the first cell.
    if (dx < 0 || dy < 0 || dx / cv >= dog_wts.size || dy / cv >= dog_wts.size) continue;
    // Each cv x cv block of sending groups shares one kernel cell: with cv = 2, dx = 5 reads cell
    // 2.
    const float v = dog_wts.net_filter.FastEl2d(dx / cv, dy / cv) * wt_mult;
    const int k = VisualPrjnGeom::InGpIdx(slay, su);
    float wt;
    // The sign selects the features. At v = 0.5 the receiver's own feature gets 0.5 and the others
    // 0; at v = -0.2 with surr_mult = 2 the own feature gets 0, the others of its feature group
    // 0.4, and features of other groups 0.
    if (v > 0.0f) wt = k == e ? v : 0.0f;
    else wt = (k == e || k < f0 || k >= f0 + units_per_feat_gp) ? 0.0f : -v * surr_mult;
    cg->Cn(i, BaseCons::WT, net) = wt;
  }
}

void SaliencyPrjnSpec::GraphFilter(DataTable* disp_data) { dog_wts.GraphFilter(disp_data); }
void SaliencyPrjnSpec::GridFilter(DataTable* disp_data) { dog_wts.GridFilter(disp_data, true); }

TA_TYPE_REG(SaliencyPrjnSpec, ProjectionSpec,
            " Saliency projection spec from V1 layer: receiving layer must have a unit group for each feature, with "
            "each unit group having the V1 unit group geometry -- gets excitatory connection from feature "
            "corresponding to group index, and from all-but that feature in surrounding sending areas, producing a "
            "contrast enhancement effect. Competition within group and across whole layer produces pop-out dynamics",
            "") {
  reg.Member(&SaliencyPrjnSpec::convergence, "convergence", "",
             "how many sending groups (per axis) count as one entity for the saliency computation -- above 1 the "
             "saliency layer is smaller than the sending layer");
  reg.Member(&SaliencyPrjnSpec::reciprocal, "reciprocal", "",
             "opposite-direction connection: feedback from the saliency layer to the features");
  reg.Member(&SaliencyPrjnSpec::feat_only, "feat_only", "",
             "excitatory input from the feature only, with no DoG surround: pure feature aggregation, for kWTA-based "
             "pop-out");
  reg.Member(&SaliencyPrjnSpec::feat_gps, "feat_gps", "",
             "number of feature groups within one V1 unit group -- surround connections stay within a feature group");
  // This member and the two multipliers shape the weights only while feat_only is off.
  reg.Member(&SaliencyPrjnSpec::dog_wts, "dog_wts", "CONDEDIT_OFF_feat_only",
             "DoG filter that sets the weights and the width of the projection: where the net filter is positive the "
             "unit receives from its own feature, elsewhere from the other features");
  reg.Member(&SaliencyPrjnSpec::wt_mult, "wt_mult", "CONDEDIT_OFF_feat_only", "multiplier on the weights from dog_wts");
  reg.Member(&SaliencyPrjnSpec::surr_mult, "surr_mult", "CONDEDIT_OFF_feat_only",
             "extra multiplier on the surround weights (the DoG surround is weak)");
  // Not saved, because Connect_full_dog and C_Init_Weights each compute it again before using it.
  reg.Member(&SaliencyPrjnSpec::units_per_feat_gp, "units_per_feat_gp", "READ_ONLY NO_SAVE SHOW",
             "units per feature group, computed from the sending layer");
  reg.Method(&SaliencyPrjnSpec::GraphFilter, "GraphFilter", "BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the DoG center-surround weights into a data table and generate a graph", {"disp_data"});
  reg.Method(&SaliencyPrjnSpec::GridFilter, "GridFilter", "BUTTON NULL_OK NO_SAVE_ARG_VAL",
             "plot the DoG center-surround weights into a data table and generate a grid view", {"disp_data"});
}
