/*
 * Connects two layers fully and grades the weights by how far apart sender and receiver lie in
 * relative position. C_Init_Weights validates the ranges and picks one of four indexing variants,
 * which all end in InitWeights_impl. That resolves the ranges, places the receiver on a 0 to 1
 * scale and, for each connection, takes a distance from ComputeTopoDist, asks ReflectClippedWt
 * about doubling when reflecting, and lets SetWtFmDist write the weight. Both layers get their
 * positions from IndexedPos, so positions and range ends must be counted in the same measure, unit
 * groups or flat units, on each axis.
 */
#include "TopoWtsPrjnSpec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BaseCons.h"
#include "GradientWtsPrjnSpec.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "taMath_float.h"
#include "taMisc.h"

// A range from 0 to -1 covers the whole layer, as -1 is later replaced by the last index. init_wts
// has to be on for the gradient to show.
void TopoWtsPrjnSpec::Initialize() {
  topo_pattern = X2X_Y2Y;
  wt_range.Set(0.1f, 0.5f);
  invert = false;
  custom_send_range = false;
  send_range_start = taVector2i(0, 0);
  send_range_end = taVector2i(-1, -1);
  custom_recv_range = false;
  recv_range_start = taVector2i(0, 0);
  recv_range_end = taVector2i(-1, -1);
  wrap_reflect = NONE;
  grad_type = LINEAR;
  gauss_sig = 0.3f;
  init_wts = true;
  add_rnd_wts = true;
  add_rnd_wts_scale = 1.0f;
}

// Only the weight switches and the random scale return to their defaults; pattern, ranges and
// gradient settings keep what the user chose.
void TopoWtsPrjnSpec::Defaults_impl() {
  init_wts = true;
  add_rnd_wts = true;
  add_rnd_wts_scale = 1.0f;
}

// Members are copied by name, so a setting added to this class needs its own line here.
void TopoWtsPrjnSpec::Copy_(const TopoWtsPrjnSpec& cp) {
  topo_pattern = cp.topo_pattern;
  wt_range = cp.wt_range;
  invert = cp.invert;
  index_by_gps_send = cp.index_by_gps_send;
  index_by_gps_recv = cp.index_by_gps_recv;
  custom_send_range = cp.custom_send_range;
  send_range_start = cp.send_range_start;
  send_range_end = cp.send_range_end;
  custom_recv_range = cp.custom_recv_range;
  recv_range_start = cp.recv_range_start;
  recv_range_end = cp.recv_range_end;
  wrap_reflect = cp.wrap_reflect;
  grad_type = cp.grad_type;
  gauss_sig = cp.gauss_sig;
}

// Returns a unit's position together with the layer's full extent in the same measure, chosen for
// each axis on its own. With 4 x 5 units per group, unit (3, 2) of group (2, 1) lies at flat (2 *
// 4 + 3, 1 * 5 + 2) = (11, 7); with gps and gx on but gy off it is (2, 7), and ext.x becomes the
// number of groups across.
void TopoWtsPrjnSpec::IndexedPos(const Layer* lay, Unit* u, bool gps, bool gx, bool gy, taVector2i& pos,
                                 taVector2i& ext) {
  pos = taVector2i(0, 0);
  if (!lay->unit_groups) {
    lay->UnitLogPos(u, pos);
    ext = taVector2i(lay->un_geom.x, lay->un_geom.y);
    return;
  }
  const int n = std::max(lay->un_geom.n, 1);
  const int ux_n = std::max(lay->un_geom.x, 1);
  const int gi = std::max(lay->UnitGpIdx(u), 0);
  // real unit groups number their units within the group, virtual ones across the layer
  Unit_Group* ug = u->GetMyOwner<Unit_Group>();
  const int k = (ug && ug != &lay->units) ? u->idx : u->idx % n;
  const int ux = k % ux_n, uy = k / ux_n;
  const taVector2i gp = lay->UnitGpPosFmIdx(gi);
  // The axis flags count only while gps is on, so a caller may pass stored flags whose switch is
  // off.
  const bool by_x = gps && gx, by_y = gps && gy;
  pos.x = by_x ? gp.x : gp.x * lay->un_geom.x + ux;
  pos.y = by_y ? gp.y : gp.y * lay->un_geom.y + uy;
  ext.x = by_x ? lay->gp_geom.x : lay->gp_geom.x * lay->un_geom.x;
  ext.y = by_y ? lay->gp_geom.y : lay->gp_geom.y * lay->un_geom.y;
}

// Builds the full connectivity. The order of the senders sets only the order of connections within
// a receiving group; the weights do not depend on it, because each one looks up its sender's own
// position.
void TopoWtsPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0 || slay->units.leaves == 0) return;
  const bool skip_self = !self_con && slay == rlay;
  // Both sides are given room before linking, one less per unit where a layer projects to itself
  // without self connections.
  rlay->RecvConsPreAlloc(slay->units.leaves - (skip_self ? 1 : 0), prjn);
  slay->SendConsPreAlloc(rlay->units.leaves - (skip_self ? 1 : 0), prjn);
  // senders in unit order, or by flat coordinates; cells past the last unit hold none
  std::vector<Unit*> sus;
  sus.reserve(slay->units.leaves);
  if (index_by_gps_send.on) {
    FOREACH_LEAF(Unit, su, slay->units) sus.push_back(su);
  } else {
    for (int y = 0; y < slay->flat_geom.y; ++y)
      for (int x = 0; x < slay->flat_geom.x; ++x)
        if (Unit* su = slay->UnitAtCoord(x, y)) sus.push_back(su);
  }
  ConnectRecvsFromAll(rlay, sus, prjn, skip_self);
}

// The inherited version is not called here: the gradient supplies the weights. A failed check
// returns before anything is written, so the connections keep the weights they had.
void TopoWtsPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  if (!prjn || !prjn->layer || !prjn->from.ptr() || !cg || !ru) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  // checked for every receiving unit, reported for the layer's first one only
  const bool quiet = ru != rlay->units.Leaf(0);
  const taString fn = "TopoWtsPrjnSpec::C_InitWeights ";
  bool ok = true;
  // An end of -1 passes whatever the start is, because it stands for the last index: start 3 with
  // end 2 fails, start 3 with end -1 does not.
  if (taMisc::CheckError((send_range_end.x != -1 && send_range_end.x < send_range_start.x) ||
                             (send_range_end.y != -1 && send_range_end.y < send_range_start.y),
                         quiet, ok,
                         fn + " either send_range_end.x or send_range_end.y is less than start_idx. Please correct -- aborting!"))
    return;
  if (taMisc::CheckError((recv_range_end.x != -1 && recv_range_end.x < recv_range_start.x) ||
                             (recv_range_end.y != -1 && recv_range_end.y < recv_range_start.y),
                         quiet, ok,
                         fn + " either recv_range_end.x or recv_range_end.y is less than start_idx. Please correct -- aborting!"))
    return;
  // Without unit groups IndexedPos falls back to flat positions while the range ends would still
  // be counted in groups, so the two would not match.
  if (taMisc::CheckError(index_by_gps_send.on && !slay->unit_groups, quiet, ok,
                         fn + " index_by_gps_send.on TRUE, but send_lay does not have unit groups. Please fix -- aborting!"))
    return;
  if (taMisc::CheckError(index_by_gps_recv.on && !rlay->unit_groups, quiet, ok,
                         fn + " index_by_gps_recv.on TRUE, but recv_lay does not have unit groups. Please fix -- aborting!"))
    return;
  // Group indexing that is on with neither axis chosen counts as flat, so it goes to a flat
  // variant.
  const bool s_gps = index_by_gps_send.on && (index_by_gps_send.x || index_by_gps_send.y);
  const bool r_gps = index_by_gps_recv.on && (index_by_gps_recv.x || index_by_gps_recv.y);
  if (s_gps && r_gps) InitWeights_SendGpsRecvGps(prjn, cg, ru);
  else if (s_gps) InitWeights_SendGpsRecvFlat(prjn, cg, ru);
  else if (r_gps) InitWeights_SendFlatRecvGps(prjn, cg, ru);
  else InitWeights_SendFlatRecvFlat(prjn, cg, ru);
}

void TopoWtsPrjnSpec::InitWeights_SendFlatRecvFlat(Projection* prjn, RecvCons* cg, Unit* ru) {
  InitWeights_impl(prjn, cg, ru, false, false, false, false, false, "TopoWtsPrjnSpec::InitWeights_SendFlatRecvFlat ");
}

// C_Init_Weights comes here only with at least one axis by group, so the fallback serves direct
// calls. The warning is limited to the layer's first unit, or it would repeat for every receiver.
void TopoWtsPrjnSpec::InitWeights_SendFlatRecvGps(Projection* prjn, RecvCons* cg, Unit* ru) {
  if (!index_by_gps_recv.x && !index_by_gps_recv.y) {
    if (prjn && prjn->layer && ru == prjn->layer->units.Leaf(0))
      taMisc::Warning("TopoWtsPrjnSpec::InitWeights_SendFlatRecvGps "
                      "index_by_gps_recv.x and *.y both OFF -- calling InitWeights_SendFlatRecvFlat instead!");
    InitWeights_SendFlatRecvFlat(prjn, cg, ru);
    return;
  }
  InitWeights_impl(prjn, cg, ru, false, false, true, index_by_gps_recv.x, index_by_gps_recv.y,
                   "TopoWtsPrjnSpec::InitWeights_SendFlatRecvGps ");
}

void TopoWtsPrjnSpec::InitWeights_SendGpsRecvFlat(Projection* prjn, RecvCons* cg, Unit* ru) {
  InitWeights_impl(prjn, cg, ru, index_by_gps_send.x, index_by_gps_send.y, false, false, false,
                   "TopoWtsPrjnSpec::InitWeights_SendGpsRecvFlat ");
}

void TopoWtsPrjnSpec::InitWeights_SendGpsRecvGps(Projection* prjn, RecvCons* cg, Unit* ru) {
  InitWeights_impl(prjn, cg, ru, index_by_gps_send.x, index_by_gps_send.y, true, index_by_gps_recv.x,
                   index_by_gps_recv.y, "TopoWtsPrjnSpec::InitWeights_SendGpsRecvGps ");
}

// Shared core of the four variants. The s_ and r_ flags say which axes are measured in unit
// groups, and fun names the calling variant in warnings.
void TopoWtsPrjnSpec::InitWeights_impl(Projection* prjn, RecvCons* cg, Unit* ru, bool s_gx, bool s_gy, bool r_gps,
                                       bool r_gx, bool r_gy, const char* fun) {
  if (!prjn || !prjn->layer || !prjn->from.ptr() || !cg || !ru) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const bool report = ru == rlay->units.Leaf(0);
  // With a custom range off, its stored values are ignored and the whole layer is used.
  taVector2i srs = custom_send_range ? send_range_start : taVector2i(0, 0);
  taVector2i sre = custom_send_range ? send_range_end : taVector2i(-1, -1);
  taVector2i rrs = custom_recv_range ? recv_range_start : taVector2i(0, 0);
  taVector2i rre = custom_recv_range ? recv_range_end : taVector2i(-1, -1);
  // -1 = the last index; an end beyond the layer is clipped to it
  auto fix_end = [&](int& end, bool by_gps, int gp_n, int flat_n, const char* what) {
    // The limit depends on the axis's measure: with 5 groups across, an end of -1 or of 9 becomes
    // 4, the latter with a warning from the first unit only.
    const int last = (by_gps ? gp_n : flat_n) - 1;
    if (end == -1) {
      end = last;
    } else if (end > last) {
      if (report)
        taMisc::Warning(taString(fun) + what + (by_gps ? " -- using gp_geom" : " -- using flat_geom"));
      end = last;
    }
  };
  const int s_gpx = slay->gp_geom.x, s_gpy = slay->gp_geom.y, r_gpx = rlay->gp_geom.x, r_gpy = rlay->gp_geom.y;
  // The ends have to be resolved before any position is normalised, since a remaining -1 would
  // give a negative width and put every unit outside the range.
  fix_end(sre.x, s_gx, s_gpx, slay->flat_geom.x, s_gx ? "send_range_end.x is > gp_geom.x" : "send_range_end.x is > flat_geom.x");
  fix_end(sre.y, s_gy, s_gpy, slay->flat_geom.y, s_gy ? "send_range_end.y is > gp_geom.y" : "send_range_end.y is > flat_geom.y");
  const bool rx_g = r_gps && r_gx, ry_g = r_gps && r_gy;
  fix_end(rre.x, rx_g, r_gpx, rlay->flat_geom.x, rx_g ? "recv_range_end.x is > gp_geom.x" : "recv_range_end.x is > flat_geom.x");
  fix_end(rre.y, ry_g, r_gpy, rlay->flat_geom.y, ry_g ? "recv_range_end.y is > gp_geom.y" : "recv_range_end.y is > flat_geom.y");

  taVector2i rp, rext;
  IndexedPos(rlay, ru, r_gps, r_gx, r_gy, rp, rext);
  // A receiver outside its range takes no part in the map: all its connections get the weight of
  // the greatest distance, 1.
  if (rp.x < rrs.x || rp.x > rre.x || rp.y < rrs.y || rp.y > rre.y) {
    for (int i = 0; i < cg->size; ++i) SetWtFmDist(prjn, cg, ru, 1.0f, i, false);
    return;
  }
  const taVector2i ri_pos(rp.x - rrs.x, rp.y - rrs.y);
  // Dividing by last minus first puts the range's ends at exactly 0 and 1: in a range 2 to 6,
  // position 5 gives 3 / 4 = 0.75. The lower bound of 1 avoids a division by zero for a range one
  // index wide, which gives 0.
  const float ri_x = (float)(rp.x - rrs.x) / (float)std::max(rre.x - rrs.x, 1);
  const float ri_y = (float)(rp.y - rrs.y) / (float)std::max(rre.y - rrs.y, 1);
  const float sqrt2 = std::sqrt(2.0f);
  for (int i = 0; i < cg->size; ++i) {
    // The distance spans a unit square and can reach sqrt(2), so it is divided by that to fit 0 to
    // 1. A pattern using one axis reaches at most 1 / sqrt(2), about 0.71.
    const float dist = ComputeTopoDist(prjn, cg, ru, i, ri_x, ri_y, srs, sre, rrs, rre, ri_pos);
    const bool dbl = wrap_reflect == REFLECT && ReflectClippedWt(prjn, cg, ru, i, ri_pos, srs, sre, rrs, rre, ri_x, ri_y);
    SetWtFmDist(prjn, cg, ru, dist / sqrt2, i, dbl);
  }
}

// Turns a distance into a weight and writes it. With dbl_add only the part above the minimum is
// doubled: in a range 0.1 to 0.5 a weight of 0.25 becomes 0.4, while 0.4 would become 0.7 and is
// held at 0.5. An index outside the group is ignored.
void TopoWtsPrjnSpec::SetWtFmDist(Projection* prjn, RecvCons* cg, Unit* ru, float dist, int cg_idx, bool dbl_add) {
  if (!prjn || !prjn->layer || !cg || !cg->InRange(cg_idx)) return;
  float wt = GradientWtsPrjnSpec::WtFmDist(grad_type, invert, wt_range, gauss_sig, dist);
  // a doubled weight stays within the range the user asked for
  if (dbl_add) wt = wt_range.Clip(wt + (wt - wt_range.min));
  cg->Cn(cg_idx, BaseCons::WT, prjn->layer->own_net) = wt;
}

namespace {

// Splits a pattern into axis pairs, the sending axis first and the receiving axis second. A single
// pattern sets one flag and a combined one sets two, so code can test an axis pair without listing
// patterns.
struct TopoAxes {
  bool xx, xy, yy, yx;
  explicit TopoAxes(int p)
      : xx(p == TopoWtsPrjnSpec::X2X || p == TopoWtsPrjnSpec::X2X_Y2Y),
        xy(p == TopoWtsPrjnSpec::X2Y || p == TopoWtsPrjnSpec::X2Y_Y2X),
        yy(p == TopoWtsPrjnSpec::Y2Y || p == TopoWtsPrjnSpec::X2X_Y2Y),
        yx(p == TopoWtsPrjnSpec::Y2X || p == TopoWtsPrjnSpec::X2Y_Y2X) {}
};

// True only when both ends are the same index, since whole numbers differ by at least 1. Such an
// axis has no gradient and adds no distance.
bool ZeroWidth(int a, int b) { return std::fabs((float)(b - a)) < 0.011f; }

}  // namespace

// Compares the sender's relative place in its range with the receiver's, on the axes the pattern
// pairs. The result is not yet divided by sqrt(2). A missing sender or one outside the sending
// range returns 1 at once.
float TopoWtsPrjnSpec::ComputeTopoDist(Projection* prjn, RecvCons* cg, Unit* ru, int i, float ri_x, float ri_y,
                                       taVector2i srs, taVector2i sre, taVector2i rrs, taVector2i rre,
                                       taVector2i ri_pos) {
  Layer* slay = prjn->from.ptr();
  Unit* su = cg->Un(i, prjn->layer->own_net);
  if (!slay || !su) return 1.0f;
  taVector2i sp, ext;
  IndexedPos(slay, su, index_by_gps_send.on, index_by_gps_send.x, index_by_gps_send.y, sp, ext);
  if (sp.x < srs.x || sp.x > sre.x || sp.y < srs.y || sp.y > sre.y) return 1.0f;
  const bool sx0 = ZeroWidth(srs.x, sre.x), sy0 = ZeroWidth(srs.y, sre.y);
  const bool rx0 = ZeroWidth(rrs.x, rre.x), ry0 = ZeroWidth(rrs.y, rre.y);
  // With a single sending position there is nothing to grade, so the connection counts as being at
  // the receiver's own place.
  if (sx0 && sy0) return 0.0f;
  const float dx = (float)(sp.x - srs.x), dy = (float)(sp.y - srs.y);
  const float wx = (float)std::max(sre.x - srs.x, 1), wy = (float)std::max(sre.y - srs.y, 1);
  const float nx = dx / wx, ny = dy / wy;
  // Wrapping shifts by the whole layer's extent, not by the range's width, so it needs ext besides
  // wx and wy.
  const float ex = (float)ext.x, ey = (float)ext.y;
  const TopoAxes ax(topo_pattern);
  const bool wrap = wrap_reflect == WRAP;
  // The shifted place starts out equal to the direct one, so an axis that is not wrapped leaves
  // the minimum unchanged.
  float jx = nx, jy = ny;
  // In a layer 10 wide with its full range, a sender at 1 and a receiver at relative 1.0 are 0.89
  // apart directly. The shifted copy lies at (1 + 10) / 9 = 1.22, only 0.22 away, so the far edge
  // acts as a neighbour.
  if (wrap) {
    // the copy one layer over, on the side of the receiver's half
    if (ax.xx) jx = (sx0 || rx0) ? 0.0f : (ri_x > 0.5f ? (dx + ex) / wx : (dx - ex) / wx);
    else if (ax.xy) jx = (sx0 || ry0) ? 0.0f : (ri_y > 0.5f ? (dx + ex) / wx : (dx - ex) / wx);
    // The same shift for the sending y axis, steered by whichever receiving axis the pattern pairs
    // with it.
    if (ax.yy) jy = (sy0 || ry0) ? 0.0f : (ri_y > 0.5f ? (dy + ey) / wy : (dy - ey) / wy);
    else if (ax.yx) jy = (sy0 || rx0) ? 0.0f : (ri_x > 0.5f ? (dy + ey) / wy : (dy - ey) / wy);
  }
  auto e = [&](float a, float b) { return taMath_float::euc_dist(a, b, ri_x, ri_y); };
  // The receiver's coordinates are passed in swapped order, so the sending x is measured against
  // the receiving y and the sending y against the receiving x.
  auto ec = [&](float a, float b) { return taMath_float::euc_dist(a, b, ri_y, ri_x); };
  float d = 1.0f;
  switch (topo_pattern) {
    case X2X:
      if (sx0 || rx0) return 0.0f;
      d = std::fabs(nx - ri_x);
      // The shorter of the direct and the wrapped route counts; the other single-axis cases work
      // the same way.
      if (wrap) d = std::min(d, std::fabs(jx - ri_x));
      return d;
    case X2Y:
      if (sx0 || ry0) return 0.0f;
      d = std::fabs(nx - ri_y);
      if (wrap) d = std::min(d, std::fabs(jx - ri_y));
      return d;
    case Y2Y:
      if (sy0 || ry0) return 0.0f;
      d = std::fabs(ny - ri_y);
      if (wrap) d = std::min(d, std::fabs(jy - ri_y));
      return d;
    case Y2X:
      if (sy0 || rx0) return 0.0f;
      d = std::fabs(ny - ri_x);
      if (wrap) d = std::min(d, std::fabs(jy - ri_x));
      return d;
    case X2X_Y2Y: {
      const bool x0 = sx0 || rx0, y0 = sy0 || ry0;
      // If one axis is a single index, the distance shrinks to the difference along the other, and
      // if both are, to 0.
      if (x0) d = y0 ? 0.0f : std::fabs(ny - ri_y);
      else if (y0) d = std::fabs(nx - ri_x);
      else d = e(nx, ny);
      if (wrap) {
        // Three copies compete with the direct place: shifted in x, shifted in y and shifted in
        // both, so a corner can neighbour the opposite corner.
        if (!x0 && !y0) d = std::min({d, e(jx, ny), e(jx, jy), e(nx, jy)});
        else if (!x0) d = std::min(d, std::fabs(jx - ri_x));
        else if (!y0) d = std::min(d, std::fabs(jy - ri_y));
      }
      return d;
    }
    case X2Y_Y2X: {
      if (sx0 || ry0) d = (sy0 || rx0) ? 0.0f : std::fabs(ny - ri_x);
      else if (sy0 || rx0) d = std::fabs(nx - ri_y);
      else d = ec(nx, ny);
      if (wrap) {
        // With a gradient on both axes, x and y add separately to the squared distance, so once
        // the better x is known only its two y choices remain. This finds the same minimum as
        // trying all four places.
        const float a = ec(jx, ny);
        d = d > a ? std::min(a, ec(jx, jy)) : std::min(d, ec(nx, jy));
      }
      return d;
    }
  }
  // Reached only if topo_pattern holds none of the listed values; the connection is then treated
  // as distant.
  return 1.0f;
}

namespace {
// The script entry points take pointers and any index, while the methods behind them use both
// unchecked, so everything is tested here first. Each failed test reports an error under the name
// given in fun.
bool TopoArgsOk(TopoWtsPrjnSpec* s, const char* fun, Projection* prjn, RecvCons* cg, int i,
                std::initializer_list<const taVector2i*> vecs) {
  if (s->TestError(!prjn || !prjn->layer || !prjn->from.ptr(), fun, "needs a projection with both its layers")) return false;
  if (s->TestError(!cg || !cg->InRange(i), fun, "needs a receiving group holding connection", taString(i))) return false;
  for (const taVector2i* v : vecs)
    if (s->TestError(!v, fun, "needs the range and position vectors")) return false;
  return true;
}
}  // namespace

// On bad arguments the result is 1, the same value a sender outside its range gives.
float TopoWtsPrjnSpec::ComputeTopoDist_Script(Projection* prjn, RecvCons* cg, Unit* ru, int i, float ri_x, float ri_y,
                                              taVector2i* srs, taVector2i* sre, taVector2i* rrs, taVector2i* rre,
                                              taVector2i* ri_pos) {
  if (!TopoArgsOk(this, "ComputeTopoDist", prjn, cg, i, {srs, sre, rrs, rre, ri_pos})) return 1.0f;
  return ComputeTopoDist(prjn, cg, ru, i, ri_x, ri_y, *srs, *sre, *rrs, *rre, *ri_pos);
}

// On bad arguments the answer is false, so the connection is not doubled.
bool TopoWtsPrjnSpec::ReflectClippedWt_Script(Projection* prjn, RecvCons* cg, Unit* ru, int i, taVector2i* ri_pos,
                                              taVector2i* srs, taVector2i* sre, taVector2i* rrs, taVector2i* rre,
                                              float ri_x, float ri_y) {
  if (!TopoArgsOk(this, "ReflectClippedWt", prjn, cg, i, {ri_pos, srs, sre, rrs, rre})) return false;
  return ReflectClippedWt(prjn, cg, ru, i, *ri_pos, *srs, *sre, *rrs, *rre, ri_x, ri_y);
}

// Decides whether a connection's mirror image, at the same distance on the receiver's other side,
// falls beyond the edge. If so, this connection is counted twice to make up for the lost one.
// ri_pos is the receiver's offset from the start of its range and is expected to lie within it.
bool TopoWtsPrjnSpec::ReflectClippedWt(Projection* prjn, RecvCons* cg, Unit* ru, int i, taVector2i ri_pos,
                                       taVector2i srs, taVector2i sre, taVector2i rrs, taVector2i rre, float ri_x,
                                       float ri_y) {
  Layer* slay = prjn->from.ptr();
  Unit* su = cg->Un(i, prjn->layer->own_net);
  if (!slay || !su) return false;
  taVector2i sp, ext;
  IndexedPos(slay, su, index_by_gps_send.on, index_by_gps_send.x, index_by_gps_send.y, sp, ext);
  if (sp.x < srs.x || sp.x > sre.x || sp.y < srs.y || sp.y > sre.y) return true;
  const bool sx0 = ZeroWidth(srs.x, sre.x), sy0 = ZeroWidth(srs.y, sre.y);
  const bool rx0 = ZeroWidth(rrs.x, rre.x), ry0 = ZeroWidth(rrs.y, rre.y);
  // With a single sending position no side exists that could be clipped, so nothing is doubled.
  if (sx0 && sy0) return false;
  const float nx = (float)(sp.x - srs.x) / (float)std::max(sre.x - srs.x, 1);
  const float ny = (float)(sp.y - srs.y) / (float)std::max(sre.y - srs.y, 1);
  const int rwx = rre.x - rrs.x, rwy = rre.y - rrs.y;
  // The room between the receiver and its nearer edge, doubled so that it runs from 0 at an edge
  // to 1 at the centre: offset 2 in a range of width 8 gives 2 * 2 / 8 = 0.5.
  const float gx = 2.0f * (float)std::min(ri_pos.x, rwx - ri_pos.x) / (float)std::max(rwx, 1);
  const float gy = 2.0f * (float)std::min(ri_pos.y, rwy - ri_pos.y) / (float)std::max(rwy, 1);
  // Puts the sender's distance on the same doubled scale: 0.3 becomes 0.6. Anything above half the
  // range becomes 1, which the tests below exclude, while exactly half becomes 0.99 and still
  // takes part.
  auto m = [](float a) { return a > 0.5f ? 1.0f : (a == 0.5f ? 0.99f : 2.0f * a); };
  // A single-index axis yields 0, which cannot exceed the room plus its margin, so it does not
  // cause doubling.
  const float mxx = (sx0 || rx0) ? 0.0f : m(std::fabs(nx - ri_x));
  const float myy = (sy0 || ry0) ? 0.0f : m(std::fabs(ny - ri_y));
  const float mxy = (sx0 || ry0) ? 0.0f : m(std::fabs(nx - ri_y));
  const float myx = (sy0 || rx0) ? 0.0f : m(std::fabs(ny - ri_x));
  const TopoAxes ax(topo_pattern);
  // With a room of 0.5 the receiver sits at 0.25. A sender 0.3 further in gives 0.6, its mirror
  // image at -0.05 is clipped, and it is doubled; one 0.2 away gives 0.4, and its mirror at 0.05
  // still exists. The margin of 0.011 keeps rounding from counting a mirror that lies right on the
  // edge. In crossed patterns the room is taken from the receiving axis, and one clipped axis is
  // enough.
  return (ax.xx && mxx < 1.0f && mxx > gx + 0.011f) || (ax.yy && myy < 1.0f && myy > gy + 0.011f) ||
         (ax.xy && mxy < 1.0f && mxy > gy + 0.011f) || (ax.yx && myx < 1.0f && myx > gx + 0.011f);
}

TA_TYPE_REG(TopoWtsPrjnSpec, FullPrjnSpec,
            "full connectivity with a topographic gradient of weight strengths (requires init_wts = true, otherwise "
            "is just like a full projection): weights are strongest from sending units at the same relative position "
            "as the receiving unit (or its unit group) and fall off with distance, linearly or as a gaussian",
            "AKA_FullTopolGradWtsPrjnSpec") {
  // The values are written out as literals, so they have to be kept in step with the class's enum
  // when a pattern is added or moved.
  reg.Enum<TopoWtsPrjnSpec::TopoPattern>(
      "TopoPattern", {{"X2X", 0, "x of the sending layer maps onto x of the receiving layer"},
                      {"X2Y", 1, "x of the sending layer onto y of the receiving layer"},
                      {"Y2Y", 2, "y onto y"},
                      {"Y2X", 3, "y of the sending layer onto x of the receiving layer"},
                      {"X2X_Y2Y", 4, "both dimensions: x onto x and y onto y"},
                      {"X2Y_Y2X", 5, "both dimensions crossed: x onto y and y onto x"}});
  reg.Enum<TopoWtsPrjnSpec::GradType>(
      "GradType", {{"LINEAR", 0, "linear fall-off as a function of distance"},
                   {"GAUSSIAN", 1, "gaussian fall-off as a function of distance"}});
  reg.Enum<TopoWtsPrjnSpec::WrapReflect>(
      "WrapReflect",
      {{"NONE", 0, "no compensation for clipping: units near the edges get unequal net inputs, usually to be avoided"},
       {"WRAP", 1, "compensate for clipping by wrapping around to the other side of the layer or stripe"},
       {"REFLECT", 2, "compensate for clipped connections by counting the mirror image of clipped connections twice"}});
  reg.Member(&TopoWtsPrjnSpec::topo_pattern, "topo_pattern", "CONDSHOW_ON_init_wts",
             "which axes of the sending layer map onto which axes of the receiving layer");
  reg.Member(&TopoWtsPrjnSpec::wt_range, "wt_range", "CONDSHOW_ON_init_wts",
             "range of weakest (min) to strongest (max) weight values generated");
  reg.Member(&TopoWtsPrjnSpec::invert, "invert", "CONDSHOW_ON_init_wts",
             "invert the gradient: the minimum lies at the receiving unit's relative position, the maximum furthest away");
  reg.Member(&TopoWtsPrjnSpec::index_by_gps_send, "index_by_gps_send", "CONDSHOW_ON_init_wts",
             "use unit group indexing of the sending layer");
  reg.Member(&TopoWtsPrjnSpec::index_by_gps_recv, "index_by_gps_recv", "CONDSHOW_ON_init_wts",
             "use unit group indexing of the receiving layer");
  reg.Member(&TopoWtsPrjnSpec::custom_send_range, "custom_send_range", "CONDSHOW_ON_init_wts",
             "use a custom range of the sending layer");
  reg.Member(&TopoWtsPrjnSpec::send_range_start, "send_range_start", "CONDSHOW_ON_custom_send_range",
             "first x, y of the sending layer used, in units or unit groups by the sending indexing");
  reg.Member(&TopoWtsPrjnSpec::send_range_end, "send_range_end", "CONDSHOW_ON_custom_send_range",
             "last x, y of the sending layer used; -1 = the last unit or group");
  reg.Member(&TopoWtsPrjnSpec::custom_recv_range, "custom_recv_range", "CONDSHOW_ON_init_wts",
             "use a custom range of the receiving layer");
  reg.Member(&TopoWtsPrjnSpec::recv_range_start, "recv_range_start", "CONDSHOW_ON_custom_recv_range",
             "first x, y of the receiving layer used, in units or unit groups by the receiving indexing");
  reg.Member(&TopoWtsPrjnSpec::recv_range_end, "recv_range_end", "CONDSHOW_ON_custom_recv_range",
             "last x, y of the receiving layer used; -1 = the last unit or group");
  reg.Member(&TopoWtsPrjnSpec::wrap_reflect, "wrap_reflect", "CONDSHOW_ON_init_wts",
             "how to deal with connections clipped at the edges of the layer");
  reg.Member(&TopoWtsPrjnSpec::grad_type, "grad_type", "CONDSHOW_ON_init_wts",
             "type of gradient to make, applied to both axes");
  reg.Member(&TopoWtsPrjnSpec::gauss_sig, "gauss_sig", "CONDSHOW_ON_grad_type:GAUSSIAN",
             "gaussian sigma (width) in normalised units where the whole distance across the sending layer is 1.0");
  // The four variants can also be called directly; they then skip the range checks of
  // C_Init_Weights, so the caller has to supply range ends that do not lie before their starts.
  reg.Method(&TopoWtsPrjnSpec::InitWeights_SendFlatRecvFlat, "InitWeights_SendFlatRecvFlat", "CAT_Weights",
             "set the topographic weights of one receiving group, indexing by flat positions in both layers",
             {"prjn", "cg", "ru"});
  reg.Method(&TopoWtsPrjnSpec::InitWeights_SendGpsRecvGps, "InitWeights_SendGpsRecvGps", "CAT_Weights",
             "set the topographic weights of one receiving group, indexing by unit-group positions in both layers",
             {"prjn", "cg", "ru"});
  reg.Method(&TopoWtsPrjnSpec::InitWeights_SendGpsRecvFlat, "InitWeights_SendGpsRecvFlat", "CAT_Weights",
             "set the topographic weights of one receiving group, indexing by unit-group positions in the sending layer, flat ones in the receiving layer",
             {"prjn", "cg", "ru"});
  reg.Method(&TopoWtsPrjnSpec::InitWeights_SendFlatRecvGps, "InitWeights_SendFlatRecvGps", "CAT_Weights",
             "set the topographic weights of one receiving group, indexing by flat positions in the sending layer, unit-group positions in the receiving layer",
             {"prjn", "cg", "ru"});
  // The script name is bound to the checking wrapper, which takes the vectors by pointer, and not
  // to the method that C++ code calls. ReflectClippedWt below is bound in the same way.
  reg.Method(&TopoWtsPrjnSpec::ComputeTopoDist_Script, "ComputeTopoDist", "CAT_Weights",
             "normalised distance of connection i between its sending unit's place in the sending range and the "
             "receiving unit's relative place (0 at the same place, up to sqrt(2))",
             {"prjn", "cg", "ru", "i", "ri_x", "ri_y", "srs", "sre", "rrs", "rre", "ri_pos"});
  reg.Method(&TopoWtsPrjnSpec::ReflectClippedWt_Script, "ReflectClippedWt", "CAT_Weights",
             "connection i stands in for its mirror image clipped by the receiving range's edge",
             {"prjn", "cg", "ru", "i", "ri_pos", "srs", "sre", "rrs", "rre", "ri_x", "ri_y"});
  reg.Method(&TopoWtsPrjnSpec::SetWtFmDist, "SetWtFmDist", "CAT_Weights",
             "set the weight of connection cg_idx from a normalised distance (0..1)",
             {"prjn", "cg", "ru", "dist", "cg_idx", "dbl_add"});
}
