/*
 * Sets the starting weights of a fully connected projection from how far each sender lies from the
 * receiver's relative position. C_Init_Weights picks the receiver's unit-group or flat position;
 * both routes normalise it to 0..1 and hand it to InitWeights_impl. That loop measures each
 * sender's distance on the same scale, and SetWtFmDist stores the weight that WtFmDist computes
 * from it. Sender positions are flat on either route.
 */
#include "GradientWtsPrjnSpec.h"

#include <algorithm>
#include <cmath>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "taMath_float.h"

void GradientWtsPrjnSpec::Initialize() {
  init_wts = true;
  add_rnd_wts = true;
  wt_range.Set(0.0f, 0.5f);
  invert = false;
  grad_x = true;
  grad_y = true;
  wrap = true;
  use_gps = true;
  grad_type = LINEAR;
  gauss_sig = 0.3f;
}

// Resets just the two inherited flags; the gradient's range, axes, wrapping and shape keep their
// current values.
void GradientWtsPrjnSpec::Defaults_impl() {
  init_wts = true;
  add_rnd_wts = true;
}

// Lists the fields this class declares by hand, so a new gradient field must be added here too or
// copies will lack it.
void GradientWtsPrjnSpec::Copy_(const GradientWtsPrjnSpec& cp) {
  wt_range = cp.wt_range;
  invert = cp.invert;
  grad_x = cp.grad_x;
  grad_y = cp.grad_y;
  wrap = cp.wrap;
  use_gps = cp.use_gps;
  grad_type = cp.grad_type;
  gauss_sig = cp.gauss_sig;
}

void GradientWtsPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  if (!prjn || !prjn->layer) return;
  if (use_gps && prjn->layer->unit_groups) InitWeights_RecvGps(prjn, cg, ru);
  else InitWeights_RecvFlat(prjn, cg, ru);
}

void GradientWtsPrjnSpec::InitWeights_RecvFlat(Projection* prjn, RecvCons* cg, Unit* ru) {
  if (!prjn || !prjn->layer || !cg || !ru) return;
  Layer* rlay = prjn->layer;
  taVector2i rp(0, 0);
  rlay->UnitLogPos(ru, rp);
  // Dividing by size minus one puts the last column at exactly 1: in a layer 5 wide, x = 3 gives
  // 0.75. The max keeps a layer one unit wide from dividing by zero and leaves its position at 0.
  const float rx = (float)rp.x / (float)std::max(rlay->flat_geom.x - 1, 1);
  const float ry = (float)rp.y / (float)std::max(rlay->flat_geom.y - 1, 1);
  InitWeights_impl(prjn, cg, ru, rx, ry);
}

void GradientWtsPrjnSpec::InitWeights_RecvGps(Projection* prjn, RecvCons* cg, Unit* ru) {
  if (!prjn || !prjn->layer || !cg || !ru) return;
  Layer* rlay = prjn->layer;
  // Units of one group share rx and ry, and so their distance to a given sender; group column 1 of
  // 4 gives 1/3.
  const taVector2i rp = rlay->UnitGpPosFmIdx(ru->UnitGpIdx());
  const float rx = (float)rp.x / (float)std::max(rlay->gp_geom.x - 1, 1);
  const float ry = (float)rp.y / (float)std::max(rlay->gp_geom.y - 1, 1);
  InitWeights_impl(prjn, cg, ru, rx, ry);
}

void GradientWtsPrjnSpec::InitWeights_impl(Projection* prjn, RecvCons* cg, Unit* ru, float rx, float ry) {
  Layer* slay = prjn->from.ptr();
  Network* net = prjn->layer->own_net;
  if (!slay || !net) return;
  const int sfx = slay->flat_geom.x;
  const int sfy = slay->flat_geom.y;
  const float sdx = (float)std::max(sfx - 1, 1);
  const float sdy = (float)std::max(sfy - 1, 1);
  // With both axes the farthest corner is sqrt(2) away, so dividing by this brings distances back
  // to the 0..1 that WtFmDist works on.
  const float norm = (grad_x && grad_y) ? std::sqrt(2.0f) : 1.0f;
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    // A connection without a sender keeps the weight it had.
    if (!su) continue;
    taVector2i sp(0, 0);
    slay->UnitLogPos(su, sp);
    const float sx = (float)sp.x / sdx;
    const float sy = (float)sp.y / sdy;
    // the copy of the sender one layer width (height) over, on the receiver's side
    const float wx = (float)(rx > 0.5f ? sp.x + sfx : sp.x - sfx) / sdx;
    // One copy per axis is enough: the copy on the other side is always farther from the receiver
    // than the original is.
    const float wy = (float)(ry > 0.5f ? sp.y + sfy : sp.y - sfy) / sdy;
    float d = 0.0f;
    if (grad_x && grad_y) {
      d = taMath_float::euc_dist(sx, sy, rx, ry);
      if (wrap) {
        const float d_x = taMath_float::euc_dist(wx, sy, rx, ry);
        // The axes are independent, so whichever x copy is nearer stays the better one for both y
        // choices, and three distances cover all four copies. In a 5 by 5 sending layer with the
        // receiver at (1, 1), sender (0, 0) has wx = wy = 1.25: d is 1.414, d_x is 1.031, and the
        // doubly wrapped 0.354 wins, which norm turns into 0.25.
        if (d > d_x) d = std::min(taMath_float::euc_dist(wx, wy, rx, ry), d_x);
        else d = std::min(taMath_float::euc_dist(sx, wy, rx, ry), d);
      }
    } else if (grad_x) {
      d = std::fabs(sx - rx);
      if (wrap) d = std::min(d, std::fabs(wx - rx));
    } else if (grad_y) {
      d = std::fabs(sy - ry);
      if (wrap) d = std::min(d, std::fabs(wy - ry));
    }
    // With both grad_x and grad_y off, d is still 0 here, so all senders get the weight that
    // belongs to distance zero.
    SetWtFmDist(prjn, cg, ru, d / norm, i);
  }
}

void GradientWtsPrjnSpec::SetWtFmDist(Projection* prjn, RecvCons* cg, Unit* ru, float dist, int cg_idx) {
  if (!prjn || !prjn->layer || !cg || !cg->InRange(cg_idx)) return;
  cg->Cn(cg_idx, BaseCons::WT, prjn->layer->own_net) = WtFmDist(grad_type, invert, wt_range, gauss_sig, dist);
}

float GradientWtsPrjnSpec::WtFmDist(int grad_type, bool invert, const MinMaxRange& rng, float gauss_sig, float dist) {
  const float mn = rng.min;
  const float mx = rng.max;
  // For a range of 0 to 0.5, a distance of 0.25 gives 0.375, or 0.125 when inverted.
  if (grad_type == LINEAR) return invert ? mn + (mx - mn) * dist : mx - (mx - mn) * dist;
  if (grad_type == GAUSSIAN) {
    // g is largest at distance zero and shrinks outwards, the reverse of dist, which is why the
    // two invert formulas trade places compared with the linear case.
    const float g = taMath_float::gauss_den_nonorm(dist, gauss_sig);
    return invert ? mx - (mx - mn) * g : mn + (mx - mn) * g;
  }
  return mn;
}

TA_TYPE_REG(GradientWtsPrjnSpec, FullPrjnSpec,
            "full connectivity with a gradient of weight strengths (requires init_wts = true, otherwise is just like Full Prjn), where weights are strongest from sending units in same relative location as the receiving unit, and fall off from there (either linearly or as a Guassian) -- if recv layer has unit groups, then it is the unit group position that counts, and all units within the recv group have the same connectivity (can override with use_gps flag)",
            "") {
  // These values repeat the GradType enum. A new shape needs an entry in both places and a branch
  // in WtFmDist, which otherwise returns the minimum.
  reg.Enum<GradientWtsPrjnSpec::GradType>(
      "GradType", {{"LINEAR", 0, "linear fall-off as a function of distance"},
                   {"GAUSSIAN", 1, "gaussian fall-off as a function of distance"}});
  reg.Member(&GradientWtsPrjnSpec::wt_range, "wt_range", "CONDEDIT_ON_init_wts",
             "weakest (min) to strongest (max) weight generated");
  reg.Member(&GradientWtsPrjnSpec::invert, "invert", "CONDEDIT_ON_init_wts",
             "invert the gradient: the weakest weight lies at the receiving unit's own location and the strongest furthest away");
  reg.Member(&GradientWtsPrjnSpec::grad_x, "grad_x", "CONDEDIT_ON_init_wts",
             "compute the gradient over the x dimension of the sending layer");
  reg.Member(&GradientWtsPrjnSpec::grad_y, "grad_y", "CONDEDIT_ON_init_wts",
             "compute the gradient over the y dimension of the sending layer");
  reg.Member(&GradientWtsPrjnSpec::wrap, "wrap", "CONDEDIT_ON_init_wts",
             "wrap distances around the relevant dimensions, the closest copy winning, so that all units get the same overall weight strength");
  reg.Member(&GradientWtsPrjnSpec::use_gps, "use_gps", "CONDEDIT_ON_init_wts",
             "when the receiving layer has unit groups, use the group's position rather than the unit's (the sending layer's groups are never used)");
  reg.Member(&GradientWtsPrjnSpec::grad_type, "grad_type", "CONDEDIT_ON_init_wts",
             "shape of the fall-off, for both axes");
  reg.Member(&GradientWtsPrjnSpec::gauss_sig, "gauss_sig", "CONDSHOW_ON_grad_type:GAUSSIAN",
             "gaussian sigma in normalised units where the whole distance across the sending layer is 1.0");
  reg.Method(&GradientWtsPrjnSpec::InitWeights_RecvGps, "InitWeights_RecvGps", "CAT_Weights",
             "set the weights of cg from the position of the receiving unit's group", {"prjn", "cg", "ru"});
  reg.Method(&GradientWtsPrjnSpec::InitWeights_RecvFlat, "InitWeights_RecvFlat", "CAT_Weights",
             "set the weights of cg from the flat position of the receiving unit", {"prjn", "cg", "ru"});
  reg.Method(&GradientWtsPrjnSpec::SetWtFmDist, "SetWtFmDist", "CAT_Weights",
             "set the weight of connection cg_idx of cg from a normalised distance (0 to 1) -- derived specs may give other gradient functions here",
             {"prjn", "cg", "ru", "dist", "cg_idx"});
}
