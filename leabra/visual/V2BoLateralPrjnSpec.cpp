/*
 * Connects border-ownership units of one depth across nearby groups, using a table of weights over
 * the group offset and the two units' directions. ConWt computes one entry, CreateStencils fills
 * the table, and Connect_impl rebuilds it and joins the pairs above con_thr. C_Init_Weights copies
 * the entries into the connections, building the table first if its shape does not fit radius. St
 * holds the index layout that filling and reading share.
 */
#include "V2BoLateralPrjnSpec.h"

#include <cmath>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "VisualPrjnGeom.h"
#include "taMath_float.h"

float V2BoLateralPrjnSpec::ConWt(taVector2i& suc, int rang_dx, int sang_dx, int rdir, int sdir) {
  const float pi = taMath_float::pi;
  // Orientation and ownership direction combine into one of 8 directions in 45 degree steps:
  // orientation 3 with direction 1 is 7, or 315 degrees.
  const int r8 = rang_dx + 4 * rdir;
  const int s8 = sang_dx + 4 * sdir;
  // delta is the counterclockwise turn from receiver to sender, 0 to 7, and dang the shorter way
  // round, 0 to 4. Receiver 7 and sender 1 give -6 + 8 = 2; receiver 1 and sender 7 give delta 6
  // but also dang 2.
  int delta = s8 - r8;
  if (s8 < r8) delta += 8;
  const int dang = delta < 4 ? delta : 8 - delta;
  if (!opp_on && delta == 4) return 0.0f;
  if (test_ang >= 0 && delta != test_ang) return 0.0f;
  const float dist = std::sqrt((float)(suc.x * suc.x + suc.y * suc.y));
  if (dist > (float)radius || dist == 0.0f) return 0.0f;
  float a = std::atan2((float)suc.y, (float)suc.x);
  if (a < 0.0f) a += 2.0f * pi;
  const float tr = (float)rang_dx * 0.25f * pi + (float)rdir * pi;
  const float ts = (float)sang_dx * 0.25f * pi + (float)sdir * pi;
  float d = ts - tr;
  if (tr > ts) d += 2.0f * pi;
  const float adiff = d < pi ? std::fabs(d) : std::fabs(2.0f * pi - d);
  const float wf = adiff < 0.499f * pi ? (0.5f * pi - adiff) / (0.5f * pi) : 0.0f;
  // t is how far the offset lies from the target, halfway along the counterclockwise turn from
  // receiver to sender. Receiver 0 and sender 2 aim at 45 degrees, but receiver 2 and sender 0
  // turn 270 degrees and aim at 225. One correction by 2 pi is enough, as t starts between -21/8
  // pi and 2 pi.
  float t = a - (tr + 0.5f * d);
  if (t > pi) t -= 2.0f * pi;
  if (t < -pi) t += 2.0f * pi;
  bool behind = false;
  // Offsets more than 90 degrees off the target are measured from the opposite direction instead.
  // Their weight is later scaled by wf, which is 1 for equal directions, 0.5 at 45 degrees apart
  // and 0 from 90 degrees on.
  if (t > 0.5f * pi) {
    t -= pi;
    behind = true;
  } else if (t < -0.5f * pi) {
    t += pi;
    behind = true;
  }
  // The margin around half pi keeps rounding from giving a 90 degree pair the weak magnitude.
  const float mag = adiff > 0.501f * pi ? weak_mag : 1.0f;
  const float dn = dist / (float)radius;
  const float dw = dang == 0 ? taMath_float::gauss_den_nonorm(dn, dist_sig_line) * line_mag
                             : taMath_float::gauss_den_nonorm(dn, dist_sig_oth);
  float w = taMath_float::gauss_den_nonorm(t, ang_sig) * mag * dw;
  if (behind) w *= wf;
  // The limit of 2.9 admits offset (2, 2), at 2.83, but not (3, 0). The offset must lie 90 degrees
  // clockwise of the receiver's direction; since a - tr is not wrapped, that shows up as either
  // 1.5 pi or -0.5 pi. Such offsets count as behind, where wf is 0 for this pair, so this has to
  // come after that scaling.
  if (t_on && dang == 2 && dist <= 2.9f) {
    const float e = a - tr;
    if (std::fabs(e - 1.5f * pi) < 0.1f || std::fabs(e + 0.5f * pi) < 0.1f) w = 1.0f;
  }
  return w;
}

float& V2BoLateralPrjnSpec::St(int dx, int dy, int sdir, int sang, int rdir, int rang) {
  const int side = 2 * radius + 1;
  // dx varies fastest and the receiving angle slowest, in the order of the dimensions given to
  // SetGeom. Offsets must stay within -radius..radius: a value outside would land on another
  // entry.
  return v2ffbo_weights.FastEl_Flat(
      (dx + radius) + side * ((dy + radius) + side * (sdir + 2 * (sang + 4 * (rdir + 2 * rang)))));
}

bool V2BoLateralPrjnSpec::StencilCurrent() const {
  // Only the shape is compared. A change to the sigmas or magnitudes reaches the table through
  // CreateStencils, which Connect_impl runs before it pairs units.
  const int side = 2 * radius + 1;
  return radius >= 1 && v2ffbo_weights.dims() == 6 && v2ffbo_weights.dim(0) == side && v2ffbo_weights.dim(1) == side;
}

void V2BoLateralPrjnSpec::CreateStencils() {
  if (radius < 1) {
    v2ffbo_weights.SetGeom(0);
    return;
  }
  const int side = 2 * radius + 1;
  v2ffbo_weights.SetGeom(6, side, side, 2, 4, 2, 4);
  for (int ra = 0; ra < 4; ++ra)
    for (int rd = 0; rd < 2; ++rd)
      for (int sa = 0; sa < 4; ++sa)
        for (int y = -radius; y <= radius; ++y)
          for (int x = -radius; x <= radius; ++x)
            for (int sd = 0; sd < 2; ++sd) {
              // ConWt takes the offset by non-const reference, so it needs a named object.
              taVector2i suc(x, y);
              St(x, y, sd, sa, rd, ra) = ConWt(suc, ra, sa, rd, sd);
            }
}

void V2BoLateralPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  if (!VisualPrjnGeom::LateralLayersOk(this, prjn)) return;
  Layer* lay = prjn->layer;
  // the stencil has exactly 4 orientations: a wider group would read past it
  if (TestWarning(lay->un_geom.x != 4, "Connect_impl",
                  "requires unit groups 4 units wide (one per orientation) -- un_geom.x is:", lay->un_geom.x))
    return;
  VisualPrjnGeom::SymOff(this, prjn);
  CreateStencils();
  if (radius < 1) return;
  const int gx = lay->gp_geom.x, gy = lay->gp_geom.y;
  const int ny = lay->un_geom.y;
  const int r = radius;
  PrjnBuilder b(prjn);
  int rg = 0;
  for (int ry = 0; ry < gy; ++ry) {
    for (int rx = 0; rx < gx; ++rx, ++rg) {
      VisualPrjnGeom::ForEachDiscGroup(lay, rx, ry, r, wrap, [&](int sg, int dx, int dy) {
        for (int ra = 0; ra < 4; ++ra) {
          for (int sa = 0; sa < 4; ++sa) {
            for (int rr = 0; rr < ny; ++rr) {
              Unit* ru = VisualPrjnGeom::UnitAt(lay, rr * 4 + ra, rg);
              if (!ru) continue;
              // the two rows (directions) of the receiver's own depth
              for (int srow = 2 * (rr / 2); srow < 2 * (rr / 2) + 2; ++srow) {
                // The comparison is strict, so entries that ConWt sets to 0, such as opponents
                // with opp_on off, stay unconnected even when con_thr is 0.
                if (St(dx, dy, srow % 2, sa, rr % 2, ra) <= con_thr) continue;
                if (Unit* su = VisualPrjnGeom::UnitAt(lay, srow * 4 + sa, sg)) b.Pair(ru, su);
              }
            }
          }
        }
      });
    }
  }
  b.Make();
}

void V2BoLateralPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->from.ptr() || !cg || !ru) return;
  Layer* slay = prjn->from.ptr();
  if (slay->un_geom.x != 4 || radius < 1) return;
  // the stencil is not saved: a loaded network initialises its weights before any connect
  if (!StencilCurrent()) CreateStencils();
  Network* net = slay->own_net;
  const taVector2i rp = VisualPrjnGeom::GpPos(slay, ru);
  const int ri = VisualPrjnGeom::InGpIdx(slay, ru);
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    const taVector2i d = VisualPrjnGeom::Offset(slay, VisualPrjnGeom::GpPos(slay, su), rp, wrap);
    // Keeps St within the table, for instance when radius was lowered after connecting; a skipped
    // connection keeps the weight set by the inherited method.
    if (d.x < -radius || d.x > radius || d.y < -radius || d.y > radius) continue;
    const int si = VisualPrjnGeom::InGpIdx(slay, su);
    // Unit 13 is row 3, column 1, hence direction 1 and angle 1. The depth drops out because
    // connected units share it.
    cg->Cn(i, BaseCons::WT, net) = St(d.x, d.y, (si / 4) % 2, si % 4, (ri / 4) % 2, ri % 4);
  }
}

TA_TYPE_REG(V2BoLateralPrjnSpec, ProjectionSpec,
            "lateral projection within a V2 layer to support the computation of border ownership: units of the same "
            "depth connect across nearby unit groups with weights from a stencil of the offset's direction against "
            "the two units' directions -- unit groups are 4 orientations in x, and in y the ownership direction "
            "(row mod 2) and the depth (row div 2)",
            "") {
  reg.Member(&V2BoLateralPrjnSpec::radius, "radius", "",
             "how far to connect in any one direction (in terms of unit-group units) -- suggested range 2 to 10");
  reg.Member(&V2BoLateralPrjnSpec::wrap, "wrap", "", "wrap around layer coordinates (else clip at ends)");
  reg.Member(&V2BoLateralPrjnSpec::t_on, "t_on", "",
             "turn on the special T-junction weights: only for a 90 degree angle difference, perpendicular, behind "
             "the border edge");
  reg.Member(&V2BoLateralPrjnSpec::opp_on, "opp_on", "",
             "connect from the opponent border unit (same orientation, opposite ownership direction) -- helps resolve "
             "long rectilinear elements");
  reg.Member(&V2BoLateralPrjnSpec::ang_sig, "ang_sig", "", "sigma of the gaussian around the target angle (same for all cases)");
  reg.Member(&V2BoLateralPrjnSpec::dist_sig_line, "dist_sig_line", "",
             "sigma of the distance gaussian for the linear-continuation case (delta-angle 0) -- in general longer "
             "than the other");
  reg.Member(&V2BoLateralPrjnSpec::dist_sig_oth, "dist_sig_oth", "",
             "sigma of the distance gaussian for the other angles (delta-angle not 0)");
  reg.Member(&V2BoLateralPrjnSpec::line_mag, "line_mag", "",
             "magnitude of the linear-continuation case (weaker, as it does not discriminate)");
  reg.Member(&V2BoLateralPrjnSpec::weak_mag, "weak_mag", "", "weaker magnitude, applied to acute angle intersections");
  reg.Member(&V2BoLateralPrjnSpec::con_thr, "con_thr", "",
             "threshold for making a connection: pairs whose stencil weight is not above it are not connected");
  reg.Member(&V2BoLateralPrjnSpec::test_ang, "test_ang", "MIN_-1 MAX_7",
             "when 0 to 7, only that delta-angle (in 45 degree steps over the full circle) gets connectivity; -1 for "
             "all -- for tuning receptive fields one case at a time");
  reg.Member(&V2BoLateralPrjnSpec::v2ffbo_weights, "v2ffbo_weights", "READ_ONLY NO_SAVE",
             "the weight stencil [dx+radius][dy+radius][send dir][send angle][recv dir][recv angle]");
  reg.Method(&V2BoLateralPrjnSpec::CreateStencils, "CreateStencils", "", "fill the weight stencil from ConWt", {});
}
