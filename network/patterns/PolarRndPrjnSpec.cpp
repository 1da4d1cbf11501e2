/*
 * Connects each receiving unit to senders found by random polar offsets, and can set weights from
 * the same distance distribution. Connect_impl sizes the groups on both sides, then draws a
 * distance and an angle per attempt. GetUnitFmOff turns that offset into a sending unit or null.
 * For the weights, C_Init_Weights asks GetDistProb for each connection, which measures the
 * distance with UnitDist. GetUnitFmOff and UnitDist must treat dist_type alike, or weights would
 * no longer match the geometry the connections were drawn with.
 */
#include "PolarRndPrjnSpec.h"

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RandomPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

#include <cmath>
#include <vector>

// The defaults belong together: under XY_DIST_CENTER_NORM a distance of 1 is half a layer, so this
// spread means the same in layers of different size. With XY_DIST the same draws would mostly be
// under one unit and truncate to no offset.
void PolarRndPrjnSpec::Initialize() {
  p_con = 0.25f;
  rnd_dist.type = Random::GAUSSIAN;
  rnd_dist.mean = 0.0;
  rnd_dist.var = 0.25;
  rnd_angle.type = Random::UNIFORM;
  rnd_angle.mean = 0.5;
  rnd_angle.var = 0.5;
  dist_type = XY_DIST_CENTER_NORM;
  wrap = false;
  max_retries = 1000;
  same_seed = false;
}

void PolarRndPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  RandomPrjnSpec::ClipPCon(p_con);
}

namespace {
taVector2i FlatGeom(const Layer* lay) { return taVector2i(lay->flat_geom.x, lay->flat_geom.y); }

// a float position as an integer one (truncating, as taVector2i does); false when it is not
// a number or too large for an int, where the conversion would be undefined
bool ToIntPos(const taVector2f& f, taVector2i& out) {
  // The limit stays well below the int maximum of about 2.1e9, so callers can still add layer
  // coordinates to the result without overflow.
  constexpr float lim = 1.0e9f;
  // Written as a negated "less than" because comparisons with NaN are false; testing for >= lim
  // would let NaN through.
  if (!(std::fabs(f.x) < lim) || !(std::fabs(f.y) < lim)) return false;
  out = f;
  return true;
}
}  // namespace

void PolarRndPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  // Must come before the first draw, since both distributions are sampled in the loop below.
  if (same_seed) rndm_seed.OldSeed();
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_recv = rlay->units.leaves;
  const int n_send = slay->units.leaves;
  if (n_recv == 0 || n_send == 0) return;
  const bool self = slay == rlay;
  // A self projection without self_con has one candidate fewer. With 100 units and p_con 0.25 that
  // is 99 * 0.25 + 0.5 = 25.25, so 25 senders per receiver; the count is never below 1.
  const int n_cands = (self && !self_con) ? n_send - 1 : n_send;
  int recv_no = (int)((float)n_cands * p_con + 0.5f);
  if (recv_no <= 0) recv_no = 1;
  // Senders are hit at random, so their groups get the expected load plus a margin. For 100 units
  // on both sides and recv_no 25 the estimate is 25 and the room 25 + 10 + 5 = 40, cut to n_recv
  // because a sender connects to a receiver at most once.
  const float send_est = (float)(recv_no * n_recv) / (float)n_send;
  int send_no = (int)(send_est + 2.0f * std::sqrt(send_est) + 5.0f);
  if (send_no > n_recv) send_no = n_recv;
  rlay->RecvConsPreAlloc(recv_no, prjn);
  slay->SendConsPreAlloc(send_no, prjn);

  // Each receiver's senders are gathered while it draws, then connected in one pass before the
  // next receiver draws. A draw succeeds exactly when the checked single connection would: not
  // the receiver itself (unless self_con), not a sender it already has, and a sender with room
  // left (a full one is handed to that call, which fails and reports it as before).
  Network* net = rlay->own_net;
  const int n_flat = net ? net->units_flat.size : 0;
  // Storing the receiver's number rather than a flag saves clearing the table for each receiver.
  // r_no starts at 1, so the initial 0 matches no receiver.
  std::vector<int> taken(n_flat, 0);   // by flat index: 1 + the receiver that has it
  std::vector<Unit*> sus;
  int r_no = 0;
  taVector2i ru_pos;
  taVector2f s_off;
  FOREACH_LEAF(Unit, ru, rlay->units) {
    ++r_no;
    sus.clear();
    // the checked single call, after what was gathered so far (so the order stays)
    auto single = [&](Unit* su) {
      ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
      sus.clear();
      return ru->ConnectFromCk(su, prjn) >= 0;
    };
    auto take = [&](Unit* su) {
      const int fi = su->flat_idx;
      if (fi <= 0 || fi >= n_flat) return single(su);
      if (taken[fi] == r_no) return false;
      SendCons* sg = su->FindMakeSendCons(prjn);
      // The size does not yet include connections waiting in sus, but the test still holds: taken
      // lets a sender wait at most once per receiver, and sus is connected before the next
      // receiver starts.
      if (!sg || sg->size >= sg->alloc_size) return single(su);
      taken[fi] = r_no;
      sus.push_back(su);
      return true;
    };
    rlay->UnitLogPos(ru, ru_pos);
    int n_made = 0;
    int n_failed = 0;
    while (n_made < recv_no) {
      // Failures add up over the whole receiver and are not reset by a success. On giving up, the
      // connections already gathered are still made after the loop.
      if (n_failed >= max_retries) {
        TestWarning(true, "Connect_impl", "target number of connections:", taString(recv_no),
                    "not made, only made:", taString(n_made));
        break;
      }
      const float dist = (float)rnd_dist.Gen(-1);
      const float angle = (float)(rnd_angle.Gen(-1) * 6.2831853);
      s_off.SetXY(std::cos(angle) * dist, std::sin(angle) * dist);
      Unit* su = GetUnitFmOff(dist_type, wrap, prjn, ru_pos, s_off);
      if (su && (su != ru || self_con) && take(su))
        ++n_made;
      else
        ++n_failed;
    }
    ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
  }
}

// Applies s_off to the receiver's position as dist_type relates the two layers, then truncates to
// a sending coordinate. With a 10-wide receiving and a 20-wide sending layer and a receiver at x =
// 5, an x offset of 0.5 under XY_DIST_CENTER_NORM gives 0 + 0.5, then 0.5 * 10 + 10 = 15.
Unit* PolarRndPrjnSpec::GetUnitFmOff(UnitDistType dist_type, bool wrap, Projection* prjn, const taVector2i& ru_pos,
                                     const taVector2f& s_off) {
  if (!prjn || !prjn->layer || !prjn->from.ptr()) return nullptr;
  Layer* slay = prjn->from.ptr();
  const taVector2i rg = FlatGeom(prjn->layer);
  const taVector2i sg = FlatGeom(slay);
  const taVector2f rgf(rg), sgf(sg);
  const taVector2f rg_ctr = rgf * 0.5f;
  const taVector2f sg_ctr = sgf * 0.5f;
  const taVector2f ru_posf(ru_pos);
  taVector2i su_pos;
  taVector2i off_i;
  switch (dist_type) {
    case XY_DIST:
      if (!ToIntPos(s_off, off_i)) return nullptr;
      su_pos = off_i + ru_pos;
      break;
    case XY_DIST_CENTER:
      if (!ToIntPos(s_off, off_i)) return nullptr;
      su_pos = off_i + (ru_pos - taVector2i(rg_ctr)) + taVector2i(sg_ctr);
      break;
    case XY_DIST_NORM:
      if (!ToIntPos((s_off + ru_posf / rgf) * sgf, su_pos)) return nullptr;
      break;
    case XY_DIST_CENTER_NORM: {
      const taVector2f s = s_off + (ru_posf - rg_ctr) / rg_ctr;
      if (!ToIntPos(s * sg_ctr + sg_ctr, su_pos)) return nullptr;
      break;
    }
    default:
      return nullptr;
  }
  if (wrap) {
    su_pos.Wrap(sg);
  } else if (su_pos.Clip(sg)) {
    return nullptr;
  }
  return slay->UnitAtCoord(su_pos);
}

// Both positions are brought to a common scale before measuring. Under XY_DIST_NORM, x = 5 of 10
// and x = 15 of 20 become 0.5 and 0.75, which are 0.25 apart when y agrees.
float PolarRndPrjnSpec::UnitDist(UnitDistType dist_type, Projection* prjn, const taVector2i& ru_pos,
                                 const taVector2i& su_pos) {
  if (!prjn || !prjn->layer || !prjn->from.ptr()) return 0.0f;
  const taVector2i rg = FlatGeom(prjn->layer);
  const taVector2i sg = FlatGeom(prjn->from.ptr());
  const taVector2f rgf(rg), sgf(sg);
  const taVector2f rg_ctr = rgf * 0.5f;
  const taVector2f sg_ctr = sgf * 0.5f;
  switch (dist_type) {
    case XY_DIST:
      return ru_pos.Dist(su_pos);
    case XY_DIST_CENTER:
      return (ru_pos - taVector2i(rg_ctr)).Dist(su_pos - taVector2i(sg_ctr));
    case XY_DIST_NORM:
      return (taVector2f(ru_pos) / rgf).Dist(taVector2f(su_pos) / sgf);
    case XY_DIST_CENTER_NORM:
      return ((taVector2f(ru_pos) - rg_ctr) / rg_ctr).Dist((taVector2f(su_pos) - sg_ctr) / sg_ctr);
  }
  return 0.0f;
}

float PolarRndPrjnSpec::GetDistProb(Projection* prjn, Unit* ru, Unit* su) {
  // Comes before the null checks, so a uniform rnd_dist yields p_con whatever the other arguments
  // are.
  if (rnd_dist.type == Random::UNIFORM) return p_con;
  if (!prjn || !prjn->layer || !prjn->from.ptr() || !ru || !su) return 0.0f;
  taVector2i ru_pos, su_pos;
  prjn->layer->UnitLogPos(ru, ru_pos);
  prjn->from->UnitLogPos(su, su_pos);
  auto dens = [&](const taVector2i& v) {
    return (double)p_con * rnd_dist.Density(UnitDist(dist_type, prjn, ru_pos, v));
  };
  float prob = (float)dens(su_pos);
  if (wrap) {
    const taVector2i sg = FlatGeom(prjn->from.ptr());
    const int w = sg.x, h = sg.y;
    // all eight neighbouring copies of the sending layer, so the sum is symmetric
    const int shifts[8][2] = {{w, 0}, {w, h}, {0, h}, {-w, 0}, {-w, -h}, {0, -h}, {w, -h}, {-w, h}};
    // The shifted positions lie outside the layer on purpose: UnitDist does no range check, so
    // each copy is measured as if the layer were tiled. The sum is rounded to float after every
    // addition, so reordering the shifts can change the last bits.
    for (const auto& sh : shifts) prob = (float)((double)prob + dens(su_pos + taVector2i(sh[0], sh[1])));
  }
  return prob;
}

// The inherited pass runs first and its weights are then overwritten; calling it afterwards would
// lose the distance weights.
void PolarRndPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !cg || !prjn->layer) return;
  Network* net = prjn->layer->own_net;
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    cg->Cn(i, BaseCons::WT, net) = GetDistProb(prjn, ru, su);
  }
}

TA_TYPE_REG(PolarRndPrjnSpec, ProjectionSpec, "random connectivity defined as a function of distance and angle", "") {
  // The numbers repeat the enum values in the header and have to change with them.
  reg.Enum<PolarRndPrjnSpec::UnitDistType>(
      "UnitDistType", {{"XY_DIST", 0, "X-Y axis distance between units"},
                       {"XY_DIST_CENTER", 1, "centered distance (layers centered over each other)"},
                       {"XY_DIST_NORM", 2, "normalized range (0-1 for each layer) distance"},
                       {"XY_DIST_CENTER_NORM", 3, "normalized and centered (-1:1 for each layer) distance"}});
  reg.Member(&PolarRndPrjnSpec::p_con, "p_con", "", "overall probability of connection (number of samples)");
  reg.Member(&PolarRndPrjnSpec::rnd_dist, "rnd_dist", "", "prob density of connectivity as a fctn of distance");
  reg.Member(&PolarRndPrjnSpec::rnd_angle, "rnd_angle", "", "prob density of connectivity as a fctn of angle (1 = 2pi)");
  reg.Member(&PolarRndPrjnSpec::dist_type, "dist_type", "", "type of distance function to use");
  reg.Member(&PolarRndPrjnSpec::wrap, "wrap", "", "wrap around layer coordinates (else clip at ends)");
  reg.Member(&PolarRndPrjnSpec::max_retries, "max_retries", "", "maximum number of times attempt to con same sender allowed");
  reg.Member(&PolarRndPrjnSpec::same_seed, "same_seed", "", "use the same random seed each time (same connect pattern)");
  reg.Member(&PolarRndPrjnSpec::rndm_seed, "rndm_seed", "HIDDEN", "random seed");
  reg.Method(&PolarRndPrjnSpec::GetDistProb, "GetDistProb", "",
             "get the probability for connection as a function of distance between the units", {"prjn", "ru", "su"});
  reg.Method(&PolarRndPrjnSpec::C_Init_Weights, "C_Init_Weights", "",
             "uses weight values equal to the distance probability", {"prjn", "cg", "ru"});
}
