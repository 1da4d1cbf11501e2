/*
 * Builds the two inputs of a disparity layer: a one-to-one copy of the right eye, and left-eye
 * connections spread over horizontal offsets that differ per disparity. Connect_impl checks the
 * group geometry and picks the eye from the projection's position. For the left eye, InitStencils
 * derives integer ranges from the sending grid's width and fills the tables of widths, offsets and
 * weights. Connect_LeftEye uses the widths and offsets, and C_Init_Weights finds each connection's
 * table position again from the unit positions.
 */
#include "VisDisparityPrjnSpec.h"

#include "PrjnBuilder.h"

#include <algorithm>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "VisualPrjnGeom.h"
#include "taMath_float.h"

void VisDisparityPrjnSpec::Initialize() {
  n_disps = 1;
  disp_range_pct = 0.05f;
  gauss_sig = 0.7f;
  disp_spacing = 2.0f;
  end_extra = 2;
  wrap = true;
  tot_disps = 3;
  init_wts = true;
  // Has to come last, as it reads the proportions set above. A width of 24 gives disp_range =
  // (int)(1.2 + 0.5) = 1, end_ext 2, max_width 5 and disp_spc 2.
  UpdateFmV1sSize(24);
}

void VisDisparityPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  tot_disps = 2 * n_disps + 1;
}

void VisDisparityPrjnSpec::UpdateFmV1sSize(int v1s_img_x) {
  // Adding 0.5 rounds to the nearest integer, while disp_spc below is cut off: a range of 3 with a
  // spacing of 2.5 gives 7. The order matters, because the later values are built from disp_range
  // and end_ext.
  disp_range = (int)((float)v1s_img_x * disp_range_pct + 0.5f);
  end_ext = end_extra * disp_range;
  max_width = 2 * disp_range + end_ext + 1;
  disp_spc = (int)((float)disp_range * disp_spacing);
  max_off = n_disps * disp_spc + end_ext + disp_range;
  tot_offs = 2 * max_off + 1;
}

void VisDisparityPrjnSpec::InitStencils(Projection* prjn) {
  if (!prjn || !prjn->from.ptr()) return;
  // Recomputed here so that the table sizes do not depend on UpdateAfterEdit_impl having run since
  // n_disps changed.
  tot_disps = 2 * std::max(n_disps, 0) + 1;
  UpdateFmV1sSize(prjn->from.ptr()->gp_geom.x);
  const int r = disp_range;
  v1b_widths.SetGeom(1, tot_disps);
  v1b_weights.SetGeom(2, max_width, tot_disps);
  v1b_stencils.SetGeom(2, max_width, tot_disps);
  // The middle cells fill fewer than max_width positions, but the normalisation at the end scans
  // the whole matrix, so the unused ones must hold 0.
  for (int i = 0; i < v1b_weights.size; ++i) v1b_weights.FastEl_Flat(i) = 0.0f;
  // tuning position j / r; a zero range is a single point at the tuning offset
  auto g = [&](int j) { return taMath_float::gauss_den_sig(r > 0 ? (float)j / (float)r : 0.0f, gauss_sig); };
  for (int i = -n_disps; i <= n_disps; ++i) {
    const int di = n_disps + i;
    const int c = i * disp_spc;
    // With r = 1, end_ext = 2 and c = -2, j runs from -3 to 1 and the offsets from -5 to -1. The
    // first four positions have the peak weight g(0) and the last falls to g(1).
    if (i == -n_disps && i != 0) {   // nearest: plateau on the near side
      v1b_widths.FastEl(di) = 2 * r + end_ext + 1;
      for (int j = -(end_ext + r); j <= r; ++j) {
        const int k = j + end_ext + r;
        v1b_weights.FastEl2d(k, di) = j < 0 ? g(0) : g(j);
        v1b_stencils.FastEl2d(k, di) = c + j;
      }
    } else if (i == n_disps && i != 0) {   // farthest: plateau on the far side
      // Mirror image of the nearest cell: with the same numbers c is 2, the offsets run from 1 to
      // 5, and the weight rises from g(-1) to the plateau.
      v1b_widths.FastEl(di) = 2 * r + end_ext + 1;
      for (int j = -r; j <= end_ext + r; ++j) {
        const int k = j + r;
        v1b_weights.FastEl2d(k, di) = j <= 0 ? g(j) : g(0);
        v1b_stencils.FastEl2d(k, di) = c + j;
      }
    } else {
      // Also takes the only cell when n_disps is 0, which is why both tests above exclude i = 0:
      // it gets a plain two-sided tuning without a plateau.
      v1b_widths.FastEl(di) = 2 * r + 1;
      for (int j = -r; j <= r; ++j) {
        v1b_weights.FastEl2d(j + r, di) = g(j);
        v1b_stencils.FastEl2d(j + r, di) = c + j;
      }
    }
  }
  // One scale for all disparities: each stencil contains g(0), so each peaks at 1 and their
  // relative shapes are kept.
  taMath_float::vec_norm_abs_max(v1b_weights.el, v1b_weights.size, 1.0f);
}

bool VisDisparityPrjnSpec::IsRightEye(Projection* prjn) {
  // A negative recv_idx means the index cannot be used, so the position in the layer's projection
  // list decides. The result has to agree with VisDisparityLayerSpec, which reads the first
  // projection as the right eye.
  if (prjn->recv_idx >= 0) return prjn->recv_idx == 0;
  return prjn->layer->projections.FindEl(prjn) == 0;
}

void VisDisparityPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer || prjn->layer->units.leaves == 0) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (TestWarning(!rlay->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return;
  if (TestWarning(!slay->unit_groups, "Connect_impl", "requires sending layer to have unit groups!")) return;
  if (TestWarning(rlay->gp_geom.x != slay->gp_geom.x || rlay->gp_geom.y != slay->gp_geom.y, "Connect_Gps",
                  "Recv layer does not have same gp geometry as sending layer -- cannot connect!"))
    return;
  tot_disps = 2 * std::max(n_disps, 0) + 1;
  const int nr = rlay->un_geom.n, ns = slay->un_geom.n;
  // A receiving group holds one copy of the sending group per disparity: 8 sending units with
  // n_disps = 1 need 24 receiving units.
  if (TestWarning(nr != ns * tot_disps, "Connect_Gps", "Recv layer unit groups must have n_disps * 2 + 1=", tot_disps,
                  "times number of units in send layer unit group=", ns, "  should be:", ns * tot_disps, "is:", nr))
    return;
  if (IsRightEye(prjn)) Connect_RightEye(prjn);
  else Connect_LeftEye(prjn);
}

void VisDisparityPrjnSpec::Connect_RightEye(Projection* prjn) {
  if (TestError(!prjn || !prjn->layer || !prjn->from.ptr(), "Connect_RightEye", "needs a projection with both layers"))
    return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int ns = slay->un_geom.n;
  if (ns < 1) return;
  PrjnBuilder b(prjn);
  for (int g = 0; g < rlay->gp_geom.n; ++g) {
    for (int k = 0; k < rlay->un_geom.n; ++k) {
      Unit* ru = VisualPrjnGeom::UnitAt(rlay, k, g);
      // The remainder drops the disparity: with 8 sending units, receiving units 1, 9 and 17 all
      // read sending unit 1 of the same group.
      Unit* su = VisualPrjnGeom::UnitAt(slay, k % ns, g);
      if (!ru || !su) continue;
      b.Recv(ru, 1);
      b.Send(su);
    }
  }
  b.Make();
}

void VisDisparityPrjnSpec::Connect_LeftEye(Projection* prjn) {
  if (TestError(!prjn || !prjn->layer || !prjn->from.ptr(), "Connect_LeftEye", "needs a projection with both layers"))
    return;
  if (prjn->from.ptr()->gp_geom.x < 1) return;
  // Must run before the test below, since it sets disp_range for this grid, and before the loops,
  // which read its tables.
  InitStencils(prjn);
  // a range of 0 (a grid too narrow for disp_range_pct) gives every disparity the same offset
  if (TestWarning(disp_range < 1, "Connect_LeftEye", "disp_range is 0 for a sending group grid", prjn->from.ptr()->gp_geom.x,
                  "wide -- all disparities would be the same: raise disp_range_pct"))
    return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int ns = slay->un_geom.n;
  const int gw = slay->gp_geom.x, gh = slay->gp_geom.y;
  PrjnBuilder b(prjn);
  for (int gy = 0; gy < gh; ++gy) {
    for (int gx = 0; gx < gw; ++gx) {
      const int g = gy * gw + gx;
      for (int di = 0; di < tot_disps; ++di) {
        const int w = v1b_widths.FastEl(di);
        for (int f = 0; f < ns; ++f) {
          // Disparity is the outer part of the index and feature the inner one, so a unit receives
          // only from its own feature f; C_Init_Weights divides by ns to get the disparity back.
          Unit* ru = VisualPrjnGeom::UnitAt(rlay, di * ns + f, g);
          if (!ru) continue;
          // w is an upper bound on the connections: with wrap off, offsets past the grid edge are
          // skipped below.
          b.Recv(ru, w);
          for (int s = 0; s < w; ++s) {
            int sx = gx + v1b_stencils.FastEl2d(s, di);
            // The remainder of a negative number is negative in C++, hence the second step: in a
            // grid 24 wide, -3 stays -3, then becomes 21.
            if (wrap) sx = ((sx % gw) + gw) % gw;
            else if (sx < 0 || sx >= gw) continue;
            // The row gy is the receiver's own, so disparity is purely horizontal.
            b.Send(VisualPrjnGeom::UnitAt(slay, f, gy * gw + sx));
          }
        }
      }
    }
  }
  b.Make();
}

bool VisDisparityPrjnSpec::StencilsCurrent(Projection* prjn) const {
  // Repeats the rounding of UpdateFmV1sSize and must change together with it; if the two differed,
  // the stencils would be rebuilt for each receiving unit.
  const int want = (int)((float)prjn->from.ptr()->gp_geom.x * disp_range_pct + 0.5f);
  return v1b_widths.size == tot_disps && v1b_weights.dims() == 2 && v1b_weights.dim(1) == tot_disps &&
         v1b_stencils.dims() == 2 && v1b_stencils.dim(1) == tot_disps && disp_range == want &&
         v1b_weights.dim(0) == max_width;
}

void VisDisparityPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->from.ptr() || !prjn->layer || !cg || !ru || cg->size == 0) return;
  Network* net = prjn->layer->own_net;
  if (IsRightEye(prjn)) {
    // Overrides the inherited initial weights, so the copy of the right eye is not scaled.
    for (int i = 0; i < cg->size; ++i) cg->Cn(i, BaseCons::WT, net) = 1.0f;
    return;
  }
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // the stencils are not saved: a loaded network initialises its weights before any connect
  if (!StencilsCurrent(prjn)) InitStencils(prjn);
  const int ns = std::max(slay->un_geom.n, 1);
  const int di = VisualPrjnGeom::InGpIdx(rlay, ru) / ns;
  if (di < 0 || di >= tot_disps) return;
  const int w = v1b_widths.FastEl(di);
  const int gw = std::max(slay->gp_geom.x, 1);
  const int gx = VisualPrjnGeom::GpPos(rlay, ru).x;
  // The offsets of a stencil are consecutive and ascending, so subtracting the first one turns an
  // offset into a table position.
  const int st0 = v1b_stencils.FastEl2d(0, di);
  // each connection by its own offset: positions dropped at an edge leave no gap
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    const int off = VisualPrjnGeom::GpPos(slay, su).x - gx - st0;
    // Undoes the wrap: in a grid 24 wide with gx = 2, st0 = -5 and a sender at 21, off is 24 and s
    // is 0. Without wrap a connected sender already lies within 0 to w - 1 and stays unchanged.
    const int s = ((off % gw) + gw) % gw;
    if (s < w) cg->Cn(i, BaseCons::WT, net) = v1b_weights.FastEl2d(s, di);
  }
}

TA_TYPE_REG(VisDisparityPrjnSpec, ProjectionSpec,
            "visual disparity projection: the first projection into the disparity layer (right eye) is replicated "
            "one-to-one connectivity, the second (left eye) has the disparity-tuned connections over horizontal "
            "offsets with gaussian weights",
            "") {
  reg.Member(&VisDisparityPrjnSpec::n_disps, "n_disps", "DEF_0:3",
             "number of disparities coded on each side of the focal plane (1 gives near, focal and far)");
  reg.Member(&VisDisparityPrjnSpec::disp_range_pct, "disp_range_pct", "DEF_0.02:0.1",
             "half width of each disparity cell's tuning, as a proportion of the sending group grid's width");
  reg.Member(&VisDisparityPrjnSpec::gauss_sig, "gauss_sig", "CONDEDIT_ON_init_wts DEF_0.7:1.5",
             "gaussian sigma of the tuning weights, as a proportion of disp_range -- the nearest and farthest cells "
             "ramp to a plateau instead of falling back");
  reg.Member(&VisDisparityPrjnSpec::disp_spacing, "disp_spacing", "DEF_2:2.5",
             "spacing between the tuning offsets of neighbouring disparity cells, as a multiple of disp_range (2 covers "
             "the range without gaps; 2.5 leaves no overlap)");
  reg.Member(&VisDisparityPrjnSpec::end_extra, "end_extra", "DEF_2",
             "extra range beyond disp_range on the outer side of the nearest and farthest cells, as a multiple of "
             "disp_range");
  reg.Member(&VisDisparityPrjnSpec::wrap, "wrap", "",
             "offsets that run past the grid edge wrap around to the other side; otherwise they are dropped");
  reg.Member(&VisDisparityPrjnSpec::disp_range, "disp_range", "READ_ONLY SHOW", "integer half width of the tuning");
  reg.Member(&VisDisparityPrjnSpec::disp_spc, "disp_spc", "READ_ONLY SHOW", "integer spacing between tuning offsets");
  reg.Member(&VisDisparityPrjnSpec::end_ext, "end_ext", "READ_ONLY SHOW", "integer extra range at the ends");
  reg.Member(&VisDisparityPrjnSpec::tot_disps, "tot_disps", "READ_ONLY", "number of disparities coded: 1 + 2 * n_disps");
  reg.Member(&VisDisparityPrjnSpec::max_width, "max_width", "READ_ONLY", "widest stencil: 1 + 2 * disp_range + end_ext");
  // Reached by the farthest cell, at its centre plus end_ext plus disp_range: a grid 60 wide with
  // the default settings gives 6 + 6 + 3 = 15.
  reg.Member(&VisDisparityPrjnSpec::max_off, "max_off", "READ_ONLY", "farthest offset of any stencil");
  reg.Member(&VisDisparityPrjnSpec::tot_offs, "tot_offs", "READ_ONLY", "1 + 2 * max_off");
  reg.Member(&VisDisparityPrjnSpec::v1b_widths, "v1b_widths", "READ_ONLY NO_SAVE", "stencil width per disparity [tot_disps]");
  reg.Member(&VisDisparityPrjnSpec::v1b_weights, "v1b_weights", "READ_ONLY NO_SAVE",
             "tuning weight per stencil position and disparity [max_width][tot_disps]");
  reg.Member(&VisDisparityPrjnSpec::v1b_stencils, "v1b_stencils", "READ_ONLY NO_SAVE",
             "horizontal group offset per stencil position and disparity [max_width][tot_disps]");
  reg.Method(&VisDisparityPrjnSpec::InitStencils, "InitStencils", "",
             "build the widths, weights and stencils for the current layer geometry", {"prjn"});
  reg.Method(&VisDisparityPrjnSpec::Connect_RightEye, "Connect_RightEye", "",
             "right eye is simple replicated one-to-one connectivity", {"prjn"});
  reg.Method(&VisDisparityPrjnSpec::Connect_LeftEye, "Connect_LeftEye", "",
             "left eye has all the disparity integration connections", {"prjn"});
  // Connecting and weight initialisation reach this through InitStencils; a direct call changes
  // only the integers and leaves the tables as they were.
  reg.Method(&VisDisparityPrjnSpec::UpdateFmV1sSize, "UpdateFmV1sSize", "",
             "recompute the derived integer values for a sending grid width", {"v1s_img_x"});
}
