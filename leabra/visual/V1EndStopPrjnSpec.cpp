/*
 * Derives stencil and weight tables from the spec's parameters and uses them twice: to pick the
 * sending units each receiving unit connects to, and to set the initial weights of those
 * connections. Connect_impl rebuilds the tables on each call that passes its geometry checks,
 * while C_Init_Weights does so only when their shape does not fit n_angles. The weight pass works
 * out what a connection is from unit indices alone, so both passes must number units the same way.
 */
#include "V1EndStopPrjnSpec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "taMath_float.h"

void V1EndStopPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The modulo in Connect_impl wraps without reading this flag, so an edit that clears it is
  // undone to keep it true to the behaviour.
  wrap = true;
}

// Judges by shape alone, with a negative n_angles counted as 0 just as InitStencils does. New
// values of end_stop_dist or adjang_wt reach the tables when Connect_impl next runs InitStencils.
bool V1EndStopPrjnSpec::TablesCurrent() const {
  const int n = std::max(n_angles, 0);
  return v1c_es_angwts.dims() == 2 && v1c_es_angwts.dim(0) == n && v1c_es_stencils.dims() == 4 &&
         v1c_es_stencils.dim(3) == n;
}

void V1EndStopPrjnSpec::InitStencils(Projection*) {
  const int n = std::max(n_angles, 0);
  const int d = end_stop_dist;
  v1s_ang_slopes.SetGeom(3, 2, 2, n);
  v1c_es_stencils.SetGeom(4, 2, 2, 2, n);
  v1c_es_angwts.SetGeom(2, n, n);
  // Leaves before the division by n below; the tables have already been sized to match.
  if (n == 0) return;
  const float pi = taMath_float::pi;
  for (int i = 0; i < n; ++i) {
    const float a = (pi / (float)n) * (float)i;
    v1s_ang_slopes.FastEl3d(X, LINE, i) = std::cos(a);
    v1s_ang_slopes.FastEl3d(Y, LINE, i) = std::sin(a);
    v1s_ang_slopes.FastEl3d(X, ORTHO, i) = std::cos(a + 0.5f * pi);
    v1s_ang_slopes.FastEl3d(Y, ORTHO, i) = std::sin(a + 0.5f * pi);
  }
  auto set = [&](int s, int m, int a, int x, int y) {
    v1c_es_stencils.FastEl4d(X, s, m, a) = x;
    v1c_es_stencils.FastEl4d(Y, s, m, a) = y;
  };
  for (int a = 0; a < n; ++a) {
    // With four angles the offsets are written out, so odd (diagonal) angles stay a full d away.
    // Truncation would shrink them: for d = 1, 0.707 becomes 0 and all four points would land on
    // the centre.
    if (n == 4) {
      if (a % 2 == 0) {
        set(0, 0, a, -d, -d);
        set(1, 0, a, -d, d);
        set(0, 1, a, d, -d);
        set(1, 1, a, d, d);
      } else {
        set(0, 0, a, -d, 0);
        set(1, 0, a, d, 0);
        set(0, 1, a, 0, -d);
        set(1, 1, a, 0, d);
      }
      continue;
    }
    // m picks the end of the line and s the side of it. For a = 0 and d = 2, the m = 0 end is (-2,
    // 0) and the orthogonal step (0, 2), giving (-2, -2) and (-2, 2). Casts truncate toward zero,
    // so 1.73 becomes 1.
    for (int m = 0; m < 2; ++m) {
      const float s = m == 0 ? -(float)d : (float)d;
      const int lx = (int)(s * v1s_ang_slopes.FastEl3d(X, LINE, a));
      const int ly = (int)(s * v1s_ang_slopes.FastEl3d(Y, LINE, a));
      const int ox = (int)((float)d * v1s_ang_slopes.FastEl3d(X, ORTHO, a));
      const int oy = (int)((float)d * v1s_ang_slopes.FastEl3d(Y, ORTHO, a));
      set(0, m, a, lx - ox, ly - oy);
      set(1, m, a, lx + ox, ly + oy);
    }
  }
  for (int a = 0; a < n; ++a)
    for (int k = 0; k < n; ++k) {
      // Angles are circular, so the shortest way round counts: with n = 4, a = 0 and k = 3 the
      // candidates are 3, 7 and 1, making them adjacent.
      const int c = std::min({std::abs(a - k), std::abs(a - k - n), std::abs(a - k + n)});
      v1c_es_angwts.FastEl2d(k, a) = c == 0 ? 0.0f : (c == 1 ? adjang_wt : 1.0f);
    }
}

void V1EndStopPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (TestWarning(!rlay->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return;
  if (TestWarning(!slay->unit_groups, "Connect_impl", "requires send layer to have unit groups!")) return;
  // Equal group grids let one group index g mean the same place in both layers.
  if (TestWarning(rlay->gp_geom.x != slay->gp_geom.x || rlay->gp_geom.y != slay->gp_geom.y, "Connect_impl",
                  "Recv layer does not have same gp geometry as sending layer -- cannot connect!"))
    return;
  if (TestWarning(rlay->un_geom.x != slay->un_geom.x, "Connect_impl",
                  "Recv layer does not have same x-dimension unit geometry within unit groups as sending layer -- cannot connect!"))
    return;
  if (TestWarning(rlay->un_geom.y != 1, "Connect_impl",
                  "Recv layer should have a single y-dimension unit geometry within unit groups"))
    return;
  InitStencils(prjn);
  const int n = n_angles;
  const int rows = slay->un_geom.y;
  const int gpx = rlay->gp_geom.x, gpy = rlay->gp_geom.y;
  // Upper bound per receiving unit: each row gives one centre unit plus n - 1 other angles from
  // four groups, so 13 per row for n = 4. Merged stencil points or a zero adjang_wt leave fewer.
  const int n_cons = (4 * n - 3) * rows;
  PrjnBuilder b(prjn);
  for (int gy = 0; gy < gpy; ++gy) {
    for (int gx = 0; gx < gpx; ++gx) {
      const int g = gy * gpx + gx;
      for (int a = 0; a < n; ++a) {
        Unit* ru = rlay->UnitAtUnGpIdx(a, g);
        if (!ru) continue;
        b.Recv(ru, n_cons);
        for (int r = 0; r < rows; ++r) {
          b.Send(slay->UnitAtUnGpIdx(n * r + a, g));
          // on a small grid two stencil points can wrap onto one group: it connects once
          int seen[4];
          int n_seen = 0;
          for (int m = 0; m < 2; ++m) {
            for (int s = 0; s < 2; ++s) {
              int tx = gx + v1c_es_stencils.FastEl4d(X, s, m, a);
              int ty = gy + v1c_es_stencils.FastEl4d(Y, s, m, a);
              // The second modulo handles negatives, since % keeps the sign: -2 on a grid of 5
              // gives -2, then 3.
              tx = ((tx % gpx) + gpx) % gpx;
              ty = ((ty % gpy) + gpy) % gpy;
              const int tg = ty * gpx + tx;
              if (!slay->UnitGpIdxIsValid(tg) || std::find(seen, seen + n_seen, tg) != seen + n_seen) continue;
              seen[n_seen++] = tg;
              for (int k = 0; k < n; ++k) {
                // Zero weight means no connection. This always drops the unit's own angle, so a
                // stencil point that wraps back onto the own group cannot connect the centre unit
                // a second time.
                if (v1c_es_angwts.FastEl2d(k, a) == 0.0f) continue;
                b.Send(slay->UnitAtUnGpIdx(n * r + k, tg));
              }
            }
          }
        }
      }
    }
  }
  b.Make();
}

void V1EndStopPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->layer || !prjn->from.ptr() || !cg || !ru || n_angles < 1) return;
  // the tables are not saved: a loaded project initialises weights before any connect
  if (!TablesCurrent()) InitStencils(prjn);
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  Network* net = rlay->own_net;
  const int n = n_angles;
  const int a = ru->idx % std::max(rlay->un_geom.n, 1);
  if (a >= n) return;
  const int rg = rlay->UnitGpIdx(ru);
  // each connection by what it is: the centre (own group, own angle) or angle k elsewhere
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    // Drops the sending row, reversing n * r + k from Connect_impl: with n = 4, unit 6 is row 1,
    // angle 2.
    const int k = (su->idx % std::max(slay->un_geom.n, 1)) % n;
    // The centre has to be told apart first, because the table holds 0 for a unit's own angle.
    const bool centre = slay->UnitGpIdx(su) == rg && k == a;
    cg->Cn(i, BaseCons::WT, net) = centre ? 1.0f : v1c_es_angwts.FastEl2d(k, a);
  }
}

TA_TYPE_REG(V1EndStopPrjnSpec, ProjectionSpec,
            "end-stop detectors within V1 layer -- connectivity and weights that enable units to detect when one "
            "orientation terminates into another -- recv layer must have unit groups with one row of n_angles units, "
            "while sender has multiple rows of n_angles units (recv integrates over rows)",
            "") {
  reg.Enum<V1EndStopPrjnSpec::LnOrtho>("LnOrtho", {{"LINE", 0, "along the direction of the line"},
                                                  {"ORTHO", 1, "orthogonal to the line"}});
  reg.Enum<V1EndStopPrjnSpec::XY>("XY", {{"X", 0, ""}, {"Y", 1, ""}});
  // The DEF_ values here and below repeat what Initialize sets in the header, so change both
  // together.
  reg.Member(&V1EndStopPrjnSpec::n_angles, "n_angles", "DEF_4", "number of angles in both the input and the receiving layer");
  reg.Member(&V1EndStopPrjnSpec::end_stop_dist, "end_stop_dist", "DEF_2",
             "end-stop distance factor -- how far from the central point to look for opposing orientations");
  reg.Member(&V1EndStopPrjnSpec::adjang_wt, "adjang_wt", "DEF_0.2",
             "weight for adjacent angles -- edges not exactly aligned with the filter angles also activate them");
  reg.Member(&V1EndStopPrjnSpec::wrap, "wrap", "DEF_true",
             "wrap around layer coordinates (else clip at ends) -- only wrapping is supported and it is enforced");
  reg.Member(&V1EndStopPrjnSpec::v1s_ang_slopes, "v1s_ang_slopes", "READ_ONLY NO_SAVE",
             "angle slopes [dx,dy][line,ortho][angles]");
  reg.Member(&V1EndStopPrjnSpec::v1c_es_stencils, "v1c_es_stencils", "READ_ONLY NO_SAVE",
             "stencils for the end-stop cells [x,y][sum_line=2][max_line=2][angles]");
  reg.Member(&V1EndStopPrjnSpec::v1c_es_angwts, "v1c_es_angwts", "READ_ONLY NO_SAVE",
             "weights of the other angles relative to a given angle [n_angles][n_angles]");
  reg.Method(&V1EndStopPrjnSpec::InitStencils, "InitStencils", "",
             "initialize stencils -- does not depend on prjn, only params (spec can be reused for any prjn)", {"prjn"});
}
