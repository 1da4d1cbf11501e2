/*
 * Wires a layer of unit groups to itself along contours and sets the weights of those connections.
 * Connect_impl tabulates ContourWt for each group offset and angle pair, walks the nearby groups
 * of each receiving group, and hands the pairs that reach con_thr to a PrjnBuilder, which is run
 * once at the end. C_Init_Weights later evaluates the same function from the unit positions, so
 * both must keep the same index layout and feature factor for a connection's weight to match the
 * value it was admitted on.
 */
#include "V1LateralContourPrjnSpec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "taMath_float.h"
#include "taVector2i.h"
#include "VisualPrjnGeom.h"

float V1LateralContourPrjnSpec::ContourWt(int dx, int dy, int ra, int sa, int n_angles) const {
  const float pi = taMath_float::pi;
  const float dist = std::sqrt((float)(dx * dx + dy * dy));
  float a = std::atan2((float)dy, (float)dx);
  // An orientation has no sign, so the direction of the offset is folded into the range 0 to pi:
  // (-1, 0) gives pi, which becomes 0, the same as (1, 0).
  if (a >= pi) a -= pi;
  if (a < 0.0f) a += pi;
  const float tr = (float)ra / (float)n_angles * pi;
  const float ts = (float)sa / (float)n_angles * pi;
  // With 4 angles and ang_pow 4, a receiver at angle 0 gives the diagonal offset (2, 2) a factor
  // of 0.7071^4 = 0.25. The absolute value is needed because pow of a negative cosine with a
  // fractional ang_pow is not a number.
  const float rw = std::pow(std::fabs(std::cos(a - tr)), ang_pow);
  const float sw = std::pow(std::fabs(std::cos(ts - tr)), ang_pow);
  const float g = taMath_float::gauss_den_nonorm(dist / (float)radius, dist_sigma);
  return sw * rw * g;
}

void V1LateralContourPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  if (!VisualPrjnGeom::LateralLayersOk(this, prjn)) return;
  VisualPrjnGeom::SymOff(this, prjn);
  Layer* lay = prjn->layer;
  const int na = lay->un_geom.x;
  const int nf = lay->un_geom.y;
  const int gx = lay->gp_geom.x, gy = lay->gp_geom.y;
  if (na < 1 || nf < 1 || gx < 1 || gy < 1 || radius < 1) return;
  const int r = radius;
  const int side = 2 * r + 1;
  // the angle-pair weights of every offset, once: the pair loops below only look them up
  std::vector<float> wts((size_t)side * side * na * na);
  // Adding r shifts offsets from -r..r to 0..2r; the sending angle varies fastest, which suits the
  // innermost loop below.
  auto at = [&](int dx, int dy, int ra, int sa) -> float& {
    return wts[(((size_t)(dy + r) * side + (dx + r)) * na + ra) * na + sa];
  };
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      for (int ra = 0; ra < na; ++ra)
        for (int sa = 0; sa < na; ++sa) at(dx, dy, ra, sa) = ContourWt(dx, dy, ra, sa, na);
  PrjnBuilder b(prjn);
  int rg = 0;
  for (int ry = 0; ry < gy; ++ry) {
    for (int rx = 0; rx < gx; ++rx, ++rg) {
      VisualPrjnGeom::ForEachDiscGroup(lay, rx, ry, r, wrap, [&](int sg, int dx, int dy) {
        for (int ra = 0; ra < na; ++ra) {
          for (int sa = 0; sa < na; ++sa) {
            const float w = at(dx, dy, ra, sa);
            if (w < con_thr) continue;   // this sending angle for every feature
            for (int rf = 0; rf < nf; ++rf) {
              for (int sf = 0; sf < nf; ++sf) {
                // The feature factor is applied before the threshold. With w = 0.3, oth_feat_wt =
                // 0.5 and con_thr = 0.2, units of the same feature connect, while units of
                // different features (0.15) do not.
                if (w * (rf == sf ? 1.0f : oth_feat_wt) < con_thr) continue;
                // A unit's index in its group is row * na + angle, so with 4 angles feature 1 and
                // angle 2 is unit 6; C_Init_Weights undoes this with % and /.
                Unit* ru = VisualPrjnGeom::UnitAt(lay, rf * na + ra, rg);
                Unit* su = VisualPrjnGeom::UnitAt(lay, sf * na + sa, sg);
                if (ru && su) b.Pair(ru, su);
              }
            }
          }
        }
      });
    }
  }
  b.Make();
}

void V1LateralContourPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->from.ptr() || !cg || !ru) return;
  Layer* slay = prjn->from.ptr();
  Layer* rlay = prjn->layer;
  Network* net = rlay->own_net;
  const int na = slay->un_geom.x;
  const int un = slay->un_geom.n;
  if (na < 1 || un < 1 || radius < 1) return;
  const taVector2i rp = VisualPrjnGeom::GpPos(rlay, ru);
  const int ru_i = VisualPrjnGeom::InGpIdx(rlay, ru);
  const int ra = ru_i % na, rf = ru_i / na;
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    // The connection does not carry its group offset, so it is worked out again from the two group
    // positions with the same wrap setting that chose the pair.
    const taVector2i d = VisualPrjnGeom::Offset(slay, VisualPrjnGeom::GpPos(slay, su), rp, wrap);
    const int su_i = su->idx % un;
    const float f = su_i / na == rf ? 1.0f : oth_feat_wt;
    cg->Cn(i, BaseCons::WT, net) = f * ContourWt(d.x, d.y, ra, su_i % na, na);
  }
}

TA_TYPE_REG(V1LateralContourPrjnSpec, ProjectionSpec,
            "lateral projection within a V1 layer to support the continuation of contours: units receive from "
            "similarly tuned units of nearby groups along their own orientation -- the layer must have unit groups "
            "with x = angle and y = other features",
            "") {
  reg.Member(&V1LateralContourPrjnSpec::radius, "radius", "",
             "how far to connect in any one direction (in terms of unit-group units) -- suggested range 2 to 10");
  reg.Member(&V1LateralContourPrjnSpec::wrap, "wrap", "", "wrap around layer coordinates (else clip at ends)");
  reg.Member(&V1LateralContourPrjnSpec::ang_pow, "ang_pow", "",
             "power of the angle terms -- values above 1 focus the weights on close angles and weaken off-angles");
  reg.Member(&V1LateralContourPrjnSpec::dist_sigma, "dist_sigma", "",
             "sigma of the gaussian of distance, in units normalised by radius");
  reg.Member(&V1LateralContourPrjnSpec::con_thr, "con_thr", "",
             "weight threshold for making a connection -- pairs whose weight would be below it are not connected");
  reg.Member(&V1LateralContourPrjnSpec::oth_feat_wt, "oth_feat_wt", "",
             "weight multiplier for pairs whose feature code (y position in the unit group) differs");
}
