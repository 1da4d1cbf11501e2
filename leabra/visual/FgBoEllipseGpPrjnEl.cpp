/*
 * Computes the weight stencil of one grouping size. ConWt gives the weight for one border-group
 * offset, angle and direction, CreateStencil tabulates it over the whole square of offsets, and
 * StencilAt reads the table back. The table depends on the element's own parameters, so it is
 * refilled after each edit. Callers must hold a table that passes StencilCurrent before they read
 * from it.
 */
#include "FgBoEllipseGpPrjnEl.h"

#include <cmath>

#include "taMath_float.h"

// Product of two gaussians, one of distance from the target width and one of angle from the
// tangent, scaled by max_wt. With con_radius 14, offset (7, 0) has distance 0.5 and tangent 90
// degrees, so angle index 2 with direction 0 (2 x 45 + 0) fits exactly, while direction 1 (270
// degrees) is as far off as possible.
float FgBoEllipseGpPrjnEl::ConWt(taVector2i& suc, int sang_dx, int sdir) {
  const float pi = taMath_float::pi;
  const float r = (float)con_radius;
  const float dist = std::sqrt((float)(suc.x * suc.x + suc.y * suc.y));
  // The stencil is square but the shape is round, so its corners get 0; the centre gets 0 too, as
  // it has no radius line and thus no tangent.
  if (dist > r || dist == 0.0f) return 0.0f;
  float a = std::atan2((float)suc.y, (float)suc.x);
  if (a < 0.0f) a += 2.0f * pi;
  float target = a + 0.5f * pi;   // tangent to the shape
  if (target > 2.0f * pi) target -= 2.0f * pi;
  const float ts = (float)sang_dx * 0.25f * pi + (float)sdir * pi;
  float d = ts - target;
  // Brings d into 0..2 pi, so that the next line can take the shorter way round, at most pi.
  if (target > ts) d += 2.0f * pi;
  const float adiff = d < pi ? d : 2.0f * pi - d;
  float dn = dist / r;
  if (ellipse_ratio < 1.0f) {
    const float la = r, sb = ellipse_ratio * r;
    // The distance is normalised by the ellipse's radius in direction a instead of by r. Along the
    // long axis k is 1, m is 2 sb^2 and the radius comes out as la; across it k is -1, m is 2 la^2
    // and the radius is sb.
    const float k = std::cos(2.0f * a - 2.0f * ellipse_angle * (pi / 180.0f));
    const float m = k * (sb * sb - la * la) + la * la + sb * sb;
    dn = dist / (std::sqrt(2.0f) * la * sb / std::sqrt(m));
  }
  return taMath_float::gauss_den_nonorm(dn - wt_radius, dist_sig) * taMath_float::gauss_den_nonorm(adiff, ang_sig) *
         max_wt;
}

// Compares the geometry only: a changed sigma or ratio goes unnoticed here and needs
// CreateStencil. It is false for any con_radius below 1.
bool FgBoEllipseGpPrjnEl::StencilCurrent() const {
  const int side = 2 * con_radius + 1;
  return con_radius >= 1 && fgbo_weights.dims() == 4 && fgbo_weights.dim(0) == side && fgbo_weights.dim(1) == side;
}

// No range check: dx and dy must lie in -con_radius..con_radius, dir in 0..1 and ang in 0..3. dx
// varies fastest; with con_radius 14 (side 29), (0, 0, 1, 2) is element 14 + 29 * (14 + 29 * 5) =
// 4625.
float FgBoEllipseGpPrjnEl::StencilAt(int dx, int dy, int dir, int ang) const {
  const int side = 2 * con_radius + 1;
  return fgbo_weights.FastEl_Flat((dx + con_radius) + side * ((dy + con_radius) + side * (dir + 2 * ang)));
}

void FgBoEllipseGpPrjnEl::CreateStencil() {
  if (con_radius < 1) {
    fgbo_weights.SetGeom(0);
    return;
  }
  const int side = 2 * con_radius + 1;
  fgbo_weights.SetGeom(4, side, side, 2, 4);
  for (int y = -con_radius; y <= con_radius; ++y)
    for (int x = -con_radius; x <= con_radius; ++x)
      for (int ang = 0; ang < 4; ++ang)
        for (int dir = 0; dir < 2; ++dir) {
          taVector2i suc(x, y);
          // Must stay the same index formula as in StencilAt.
          fgbo_weights.FastEl_Flat((x + con_radius) + side * ((y + con_radius) + side * (dir + 2 * ang))) =
              ConWt(suc, ang, dir);
        }
}

void FgBoEllipseGpPrjnEl::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  CreateStencil();
}

TA_TYPE_REG(FgBoEllipseGpPrjnEl, taNBase,
            "one element of a figure-ground border-ownership grouping projection spec -- contains parameters for a "
            "specific sized item",
            "AKA_FgBoGroupingPrjnEl") {
  reg.Member(&FgBoEllipseGpPrjnEl::con_radius, "con_radius", "",
             "maximum distance to connect in any one direction, in border-layer unit groups -- determines most other "
             "things");
  reg.Member(&FgBoEllipseGpPrjnEl::wt_radius, "wt_radius", "",
             "distance at which the weight is largest (the target width of the detector), as a proportion of the "
             "shape's radius");
  reg.Member(&FgBoEllipseGpPrjnEl::dist_sig, "dist_sig", "",
             "sigma of the gaussian of distance around wt_radius, in the same normalised units -- suggested range 0.2 "
             "to 0.4");
  reg.Member(&FgBoEllipseGpPrjnEl::ang_sig, "ang_sig", "",
             "sigma of the gaussian around the target angle (the perpendicular to the radius line)");
  reg.Member(&FgBoEllipseGpPrjnEl::ellipse_ratio, "ellipse_ratio", "MIN_0.01 MAX_1",
             "ratio of short over long side -- below 1 the shape is an ellipse whose long side is always con_radius");
  reg.Member(&FgBoEllipseGpPrjnEl::ellipse_angle, "ellipse_angle", "CONDSHOW_OFF_ellipse_ratio:1",
             "orientation of the ellipse's long axis in degrees (0 horizontal, 90 vertical)");
  reg.Member(&FgBoEllipseGpPrjnEl::max_wt, "max_wt", "", "magnitude multiplier of all weights: the largest weight");
  reg.Member(&FgBoEllipseGpPrjnEl::min_wt, "min_wt", "",
             "smallest weight, applied after the threshold: a connected pair's weight is min_wt + (1 - min_wt) x its "
             "stencil value, so that some weight remains for later learning");
  reg.Member(&FgBoEllipseGpPrjnEl::con_thr, "con_thr", "", "threshold for making a connection");
  reg.Member(&FgBoEllipseGpPrjnEl::fgbo_weights, "fgbo_weights", "READ_ONLY NO_SAVE",
             "the element's weight stencil [dx+con_radius][dy+con_radius][ownership direction][angle]");
  reg.Method(&FgBoEllipseGpPrjnEl::CreateStencil, "CreateStencil", "", "fill the weight stencil from ConWt", {});
}
