/*
 * Represents two-dimensional values as bumps of activity over a grid of units and reads them back.
 * Input data is stored as x,y pairs in the layer's twod_vals matrix, ClampValue_ugp spreads the
 * external pairs over the units, and ReadValue decodes the activations after each cycle's
 * statistics. PostSettle then files the decoded pairs by phase, and the error methods compare the
 * minus-phase pairs with the targets. The spec's twod member holds the grid and value being worked
 * on, so InitVal has to run before units are asked for their preferred value or activity, and
 * again for another layer or value.
 */
#include "TwoDValLayerSpec.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "DecodeTwoDValLayerSpec.h"
#include "LeabraConSpec.h"
#include "LeabraNetwork.h"
#include "TypeRegRef.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "MarkerConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "ScalarValLayerSpec.h"
#include "ScalarValSelfPrjnSpec.h"
#include "taMisc.h"
#include "ValueLayerSteps.h"

namespace {

using TD = TwoDValLeabraLayer;
using VS = ValueLayerSteps;

inline LeabraUnit* LUnit(LeabraLayer* lay, Layer::AccessMode acc_md, int i, int gpidx) {
  return VS::UnitAt(lay, acc_md, i, gpidx);
}

}  // namespace

// ---------------------------------------------------------------- encoding

void TwoDValSpec::Initialize() {
  // With n_vals at 1 the value is read out as a weighted average over the group; a larger number
  // selects the peak search in ReadValue_ugp. The range, step and size fields further down are
  // placeholders until InitRange and InitVal fill them.
  rep = GAUSSIAN;
  n_vals = 1;
  un_width = 0.3f;
  norm_width = false;
  clamp_pat = false;
  min_sum_act = 0.2f;
  mn_dst = 0.5f;
  clip_val = true;
  x_min = y_min = 0.0f;
  x_range = y_range = 1.0f;
  x_val = y_val = 0.0f;
  x_incr = y_incr = 1.0f;
  x_size = y_size = 1;
  un_width_x = un_width_y = 0.3f;
}

// Sets the axis ranges and derives a tuning width for each axis. With norm_width on, un_width is a
// share of the axis: 0.3 over a range of 2 gives 0.6, and an axis with another range gets another
// width. Otherwise both axes use un_width as it stands.
void TwoDValSpec::InitRange(float xmin, float xrng, float ymin, float yrng) {
  x_min = xmin;
  x_range = xrng;
  y_min = ymin;
  y_range = yrng;
  un_width_x = norm_width ? un_width * xrng : un_width;
  un_width_y = norm_width ? un_width * yrng : un_width;
}

// Loads the grid, the ranges and the value to encode. GetUnitVal and GetUnitAct read only these
// stored fields, so their results belong to the latest call of this method.
void TwoDValSpec::InitVal(float xval, float yval, int xsize, int ysize, float xmin, float xrng, float ymin,
                          float yrng) {
  InitRange(xmin, xrng, ymin, yrng);
  x_size = xsize;
  y_size = ysize;
  x_val = xval;
  y_val = yval;
  // The first and last units sit on the ends of the range, hence the division by one less than the
  // size: 11 units over a range of 2 are 0.2 apart. A single unit takes the whole range as its
  // step, which avoids a division by zero.
  x_incr = xsize > 1 ? x_range / (float)(xsize - 1) : x_range;
  y_incr = ysize > 1 ? y_range / (float)(ysize - 1) : y_range;
}

// Units are numbered along x first, so the remainder gives the column and the quotient the row.
// With 11 columns, a start of -0.5 and steps of 0.2, unit 25 is column 3, row 2, and prefers x =
// 0.1, y = -0.1. An unset width counts as one column.
void TwoDValSpec::GetUnitVal(int unit_idx, float& x_cur, float& y_cur) {
  const int xs = x_size > 0 ? x_size : 1;
  x_cur = x_min + (float)(unit_idx % xs) * x_incr;
  y_cur = y_min + (float)(unit_idx / xs) * y_incr;
}

float TwoDValSpec::GetUnitAct(int unit_idx) {
  float x, y;
  GetUnitVal(unit_idx, x, y);
  if (rep == GAUSSIAN) {
    // The exponent has no factor of one half, so a unit one tuning width away along one axis has
    // an activity of exp(-1), about 0.37. Distance is measured separately in each axis's own
    // width.
    const float dx = (x - x_val) / un_width_x;
    const float dy = (y - y_val) / un_width_y;
    return std::exp(-(dx * dx + dy * dy));
  }
  const float ax = std::fabs(x_val - x);
  const float ay = std::fabs(y_val - y);
  // Only a unit more than one step away on both axes is cut to zero here. Activity otherwise falls
  // by half per step on each axis: 1 on the value, 0.5 at the next unit in the row, 0 at the
  // diagonal neighbour. Three steps along one axis alone give 1 - 1.5 = -0.5, so callers have to
  // deal with negative results.
  if (ax > x_incr && ay > y_incr) return 0.0f;
  return (float)(1.0 - 0.5 * ((double)ax / (double)x_incr + (double)ay / (double)y_incr));
}

// ---------------------------------------------------------------- layer

void TwoDValLeabraLayer::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateTwoDValsGeom();
}

// Sizes the matrix for the current spec and layer: coordinate, kind of value, value number, then
// group x and y. A layer without unit groups uses a single group at 0, 0. The method does nothing
// if the layer's spec is of another type.
void TwoDValLeabraLayer::UpdateTwoDValsGeom() {
  TwoDValLayerSpec* ls = dynamic_cast<TwoDValLayerSpec*>(spec.SPtr());
  if (!ls) return;
  const int gx = unit_groups ? std::max(1, gp_geom.x) : 1;
  const int gy = unit_groups ? std::max(1, gp_geom.y) : 1;
  // no more pairs than units to hold them: a huge count from a file must not size the matrix
  const int nv = std::min(std::max(1, ls->twod.n_vals), std::max(1, un_geom.n));
  // When the geometry already fits, the method leaves without touching the stored values.
  // ReadValue_ugp calls it during each decoding, so this test is what lets targets and phase
  // values last through a trial.
  if (twod_vals.dims() == 5 && twod_vals.dim(0) == TWOD_XY && twod_vals.dim(1) == TWOD_N && twod_vals.dim(2) == nv &&
      twod_vals.dim(3) == gx && twod_vals.dim(4) == gy)
    return;
  twod_vals.SetGeom(5, TWOD_XY, TWOD_N, nv, gx, gy);
}

void TwoDValLeabraLayer::ApplyInputData_2d(taMatrix* data, Unit::ExtType ext_flags, Random* ran,
                                           const taVector2i& offs, bool na_by_range) {
  if (TestError(unit_groups, "ApplyInputData_2d",
                "input data must be 4d for layers with unit_groups: outer 2 are group dims, inner 2 are x,y vals and "
                "n_vals"))
    return;
  // The matrix has to match the present settings before values are written, since the spec may
  // have been edited since the last sizing.
  UpdateTwoDValsGeom();
  // Data goes into the external slot when the EXT flag is present, even if other flags are set
  // with it; data with other flags goes into the target slot.
  const TwoDValTypes kind = (ext_flags & Unit::EXT) ? TWOD_EXT : TWOD_TARG;
  // The inner data dimension is the coordinate and the outer one the value number, and the offsets
  // shift these two indices. For example, d0 = 1, d1 = 2 with no offset is the y of the third
  // value. The last two indices are zero because this layout has no groups.
  for (int d1 = 0; d1 < data->dim(1); ++d1)
    for (int d0 = 0; d0 < data->dim(0); ++d0)
      twod_vals.Set((float)data->SafeElAsDouble_Flat(data->SafeElIndex(d0, d1)), d0 + offs.x, kind, d1 + offs.y, 0, 0);
}

void TwoDValLeabraLayer::ApplyInputData_Flat4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran,
                                               const taVector2i& offs, bool na_by_range) {
  // Flat four-dimensional data is accepted only with unit groups, and the inherited method then
  // takes it apart. This mirrors the opposite test in ApplyInputData_2d.
  if (TestError(!unit_groups, "ApplyInputData_Flat4d",
                "input data must be 2d for layers without unit_groups: x,y vals and n_vals"))
    return;
  inherited::ApplyInputData_Flat4d(data, ext_flags, ran, offs, na_by_range);
}

void TwoDValLeabraLayer::ApplyInputData_Gp4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, bool na_by_range) {
  UpdateTwoDValsGeom();
  const TwoDValTypes kind = (ext_flags & Unit::EXT) ? TWOD_EXT : TWOD_TARG;
  // The two outer dimensions are the group's column and row, and the two inner ones the coordinate
  // and the value number as in the two-dimensional case. Every element goes directly into the
  // matrix; the units receive their pattern later, at clamping.
  for (int d3 = 0; d3 < data->dim(3); ++d3)
    for (int d2 = 0; d2 < data->dim(2); ++d2)
      for (int d1 = 0; d1 < data->dim(1); ++d1)
        for (int d0 = 0; d0 < data->dim(0); ++d0)
          twod_vals.Set((float)data->SafeElAsDouble_Flat(data->SafeElIndex(d0, d1, d2, d3)), d0, kind, d1, d2, d3);
}

// ---------------------------------------------------------------- spec: ranges

void TwoDValLayerSpec::Initialize() {
  min_obj_type = TwoDValLeabraLayer::StatTypeDef();
  SetUnique("kwta", true);
  // Both the layer and the group level take their k as a fixed number of units rather than
  // deriving it, so 9 stays 9 whatever the size of the grid.
  kwta.k_from = gp_kwta.k_from = KWTASpec::USE_K;
  kwta.k = gp_kwta.k = 9;
  SetUnique("inhib_group", true);
  inhib_group = ENTIRE_LAYER;
  SetUnique("inhib", true);
  inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
  inhib.kwta_pt = 0.6f;
  if (twod.rep == TwoDValSpec::GAUSSIAN) {
    // The gaussian range reaches half a unit beyond 0 to 1 on each side. A bump near the edge of
    // the useful range then still has units on both sides, without which the weighted average
    // would be pulled inward.
    x_range.Set(-0.5f, 1.5f);
    y_range.Set(-0.5f, 1.5f);
  } else {
    x_range.Set(0.0f, 1.0f);
    y_range.Set(0.0f, 1.0f);
  }
  UpdateValRanges();
}

// Derives the range of values that may be encoded from the range the units cover. For gaussian
// bumps it is drawn in by half a tuning width at each end: -0.5 to 1.5 with a width of 0.3 becomes
// -0.35 to 1.35. InitRange has to come first, as it computes those widths. Localist values may use
// the full range.
void TwoDValLayerSpec::UpdateValRanges() {
  if (twod.rep == TwoDValSpec::GAUSSIAN) {
    twod.InitRange(x_range.min, x_range.range, y_range.min, y_range.range);
    x_val_range.min = x_range.min + 0.5f * twod.un_width_x;
    x_val_range.max = x_range.max - 0.5f * twod.un_width_x;
    y_val_range.min = y_range.min + 0.5f * twod.un_width_y;
    y_val_range.max = y_range.max - 0.5f * twod.un_width_y;
  } else {
    x_val_range.min = x_range.min;
    x_val_range.max = x_range.max;
    y_val_range.min = y_range.min;
    y_val_range.max = y_range.max;
  }
  // The minimum and maximum were written directly, so each range is told to refresh whatever it
  // derives from them.
  x_val_range.UpdateAfterEdit_NoGui();
  y_val_range.UpdateAfterEdit_NoGui();
}

void TwoDValLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The axis ranges are refreshed before UpdateValRanges because it reads their range field, not
  // only the minimum and maximum.
  x_range.UpdateAfterEdit_NoGui();
  y_range.UpdateAfterEdit_NoGui();
  twod.UpdateAfterEdit_NoGui();
  UpdateValRanges();
}

// Gives null for a layer of another type. The methods that need the matrix test for this and leave
// without doing anything.
TwoDValLeabraLayer* TwoDValLayerSpec::TwoD(LeabraLayer* lay) { return dynamic_cast<TwoDValLeabraLayer*>(lay); }

// Takes the smaller of the spec's count and the matrix's own dimension, so that loops stay inside
// the matrix when the spec was raised after the last sizing. Zero for a wrong layer or an unsized
// matrix makes those loops run no times.
int TwoDValLayerSpec::NVals(TwoDValLeabraLayer* tl) const {
  return tl && tl->twod_vals.dims() == 5 ? std::min(twod.n_vals, tl->twod_vals.dim(2)) : 0;
}

// Translates a group index into the last two matrix indices. Access to the whole layer uses
// position 0, 0, even when the layer has groups.
taVector2i TwoDValLayerSpec::GpPos(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  if (acc_md == Layer::ACC_GP && lay->unit_groups) return lay->UnitGpPosFmIdx(gpidx);
  return taVector2i(0, 0);
}

// Loads the layer's grid into the shared twod fields. Layers using the same spec may differ in
// size, so methods that go through unit values call this for their own layer first.
void TwoDValLayerSpec::InitVal(LeabraLayer* lay, float x, float y) {
  twod.InitVal(x, y, lay->un_geom.x, lay->un_geom.y, x_range.min, x_range.range, y_range.min, y_range.range);
}

// ---------------------------------------------------------------- phase start and clamping

void TwoDValLayerSpec::Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Settle_Init_Layer(lay, net);
  // The matrix is brought up to date before the phase begins, so clamping and target copying find
  // the slots they index.
  if (TwoDValLeabraLayer* tl = TwoD(lay)) tl->UpdateTwoDValsGeom();
  if (bias_val.un == TwoDValBias::BWT) VS::SetBwtScale(lay);
}

void TwoDValLayerSpec::Settle_Init_TargFlags_Layer(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Settle_Init_TargFlags_Layer(lay, net);
  // Targets become inputs only in the plus phase, and only for layers flagged as having them; in
  // the minus phase the layer has to settle without seeing the answer.
  if (!lay->HasExtFlag(Unit::TARG) || net->phase != LeabraNetwork::PLUS_PHASE) return;
  ScalarValLayerSpec::ForGroups(lay, [&](Layer::AccessMode m, int g) { Settle_Init_TargFlags_Layer_ugp(lay, m, g, net); });
}

// Copies the target pairs over the external pairs. Compute_HardClamp then needs no special case
// for targets, because ClampValue_ugp reads only the external slot.
void TwoDValLayerSpec::Settle_Init_TargFlags_Layer_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                                       LeabraNetwork* net) {
  TwoDValLeabraLayer* tl = TwoD(lay);
  if (!tl) return;
  const taVector2i gp = GpPos(lay, acc_md, gpidx);
  const int nv = NVals(tl);
  for (int k = 0; k < nv; ++k)
    for (int xy = 0; xy < TD::TWOD_XY; ++xy)
      tl->twod_vals.Set(tl->twod_vals.SafeEl(xy, TD::TWOD_TARG, k, gp.x, gp.y), xy, TD::TWOD_EXT, k, gp.x, gp.y);
}

// With clamp_pat on, the environment already supplies a full pattern and the inherited clamping is
// used unchanged. Otherwise the stored pairs are first turned into unit inputs. Under a hard clamp
// these become the activations; under a soft one they stay in ext and the layer is marked as not
// hard clamped.
void TwoDValLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  if (twod.clamp_pat) {
    inherited::Compute_HardClamp(lay, net);
    return;
  }
  if (lay->HasExtFlag(Unit::EXT)) {
    ScalarValLayerSpec::ForGroups(lay, [&](Layer::AccessMode m, int g) { ClampValue_ugp(lay, m, g, net, 1.0f); });
    if (clamp.hard) {
      HardClampExt(lay, net);
      return;
    }
  }
  lay->hard_clamped = false;
}

// Builds the external input of one group in two passes: the first clears ext, the second adds a
// bump for each stored value. Groups of fewer than 3 units are left alone, as they cannot carry a
// coarse code.
void TwoDValLayerSpec::ClampValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net,
                                      float rescale) {
  if (VS::BadGroup(lay, acc_md, gpidx, "ClampValue_ugp")) return;
  TwoDValLeabraLayer* tl = TwoD(lay);
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (!tl || n < 3) return;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  const float thr = us ? us->opt_thresh.send : 0.0f;
  for (int j = 0; j < n; ++j) {
    LeabraUnit* u = LUnit(lay, acc_md, j, gpidx);
    if (!u || u->lesioned()) continue;
    // Clearing comes before the loop over values because that loop adds to ext. Without it, the
    // pattern of an earlier call would remain underneath the new one.
    u->SetExtFlag(Unit::EXT);
    u->ext = 0.0f;
  }
  const taVector2i gp = GpPos(lay, acc_md, gpidx);
  const int nv = NVals(tl);
  for (int k = 0; k < nv; ++k) {
    float x = tl->twod_vals.SafeEl(TD::TWOD_X, TD::TWOD_EXT, k, gp.x, gp.y);
    float y = tl->twod_vals.SafeEl(TD::TWOD_Y, TD::TWOD_EXT, k, gp.x, gp.y);
    // Clipping keeps the centre of the bump inside the encodable range. With limits of -0.35 and
    // 1.35, an x of 2 is encoded as 1.35, while the stored value remains 2.
    if (twod.clip_val) {
      x = x_val_range.Clip(x);
      y = y_val_range.Clip(y);
    }
    InitVal(lay, x, y);
    for (int j = 0; j < n; ++j) {
      LeabraUnit* u = LUnit(lay, acc_md, j, gpidx);
      if (!u || u->lesioned()) continue;
      // Each value's contribution is tested against the sending threshold on its own. With a
      // threshold of 0.1, contributions of 0.06 and 0.07 are both dropped although their sum would
      // pass; 0.6 and 0.5 add up to 1.1.
      const float a = rescale * twod.GetUnitAct(j);
      if (a >= thr) u->ext += a;   // negative localist values (far along the other axis) add nothing
    }
  }
}

// Names the base class explicitly. A virtual call would come back to this class's
// Compute_HardClamp, which calls this method, and would not end.
void TwoDValLayerSpec::HardClampExt(LeabraLayer* lay, LeabraNetwork* net) { LeabraLayerSpec::Compute_HardClamp(lay, net); }

// ---------------------------------------------------------------- decoding

void TwoDValLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Compute_CycleStats(lay, net);
  // Decoding follows the inherited statistics, so TWOD_ACT reflects the activations of the cycle
  // just run.
  ReadValue(lay, net);
}

void TwoDValLayerSpec::ReadValue(LeabraLayer* lay, LeabraNetwork* net) {
  ScalarValLayerSpec::ForGroups(lay, [&](Layer::AccessMode m, int g) { ReadValue_ugp(lay, m, g, net); });
}

// Decodes one group from act_eq into the TWOD_ACT slots. One value is the activity-weighted mean
// of the units' preferred positions. Several values are found as separate peaks, with the
// strongest taken first and near neighbours of an accepted peak refused.
void TwoDValLayerSpec::ReadValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "ReadValue_ugp")) return;
  TwoDValLeabraLayer* tl = TwoD(lay);
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (!tl || n < 3) return;
  tl->UpdateTwoDValsGeom();
  // The value passed is of no account here; the call is made for the grid start and steps that
  // give each unit's preferred position.
  InitVal(lay, 0.0f, 0.0f);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  const float cmin = us ? us->clamp_range.min : 0.0f, cmax = us ? us->clamp_range.max : 1.0f;
  // Activity is clipped to the unit spec's clamp range and divided by its upper end, so a fully
  // active unit counts as 1. With a maximum of 0.95, activities of 0.95 and 1.2 both give 1.
  auto norm_act = [&](LeabraUnit* u) { return std::min(cmax, std::max(cmin, u->act_eq)) / cmax; };
  const taVector2i gp = GpPos(lay, acc_md, gpidx);
  const LeabraLayer::GroupUnits gu = lay->UnitsOf(net, acc_md, gpidx);
  const int gn = std::min(n, gu.n);
  const int xs = std::max(1, lay->un_geom.x);
  const int nv = NVals(tl);
  if (nv == 1) {
    float sum = 0.0f, wx = 0.0f, wy = 0.0f;
    for (int i = 0; i < gn; ++i) {
      LeabraUnit* u = gu[i];
      if (u->lesioned()) continue;
      const float a = norm_act(u);
      sum += a;
      // This is the same position that GetUnitVal computes, worked out in place: the column comes
      // from the remainder and the row from the quotient.
      wx += a * (twod.x_min + (float)(i % xs) * twod.x_incr);
      wy += a * (twod.y_min + (float)(i / xs) * twod.y_incr);
    }
    // The floor on the sum keeps faint activity from being read as a confident value. A total
    // activity of 0.1 on units preferring x = 1, with a floor of 0.2, reads as 0.1 / 0.2 = 0.5
    // instead of 1.
    if (!(sum > twod.min_sum_act)) sum = twod.min_sum_act;
    // With a floor of zero and a silent layer the sum can still be zero; the undivided sum is then
    // used, which avoids dividing zero by zero.
    const float x = sum > 0.0f ? wx / sum : wx;
    const float y = sum > 0.0f ? wy / sum : wy;
    tl->twod_vals.Set(x, TD::TWOD_X, TD::TWOD_ACT, 0, gp.x, gp.y);
    tl->twod_vals.Set(y, TD::TWOD_Y, TD::TWOD_ACT, 0, gp.x, gp.y);
    return;
  }
  // peak read-out: neighbourhood means within the grid (a row end does not wrap into the next row)
  // the spec's scratch, reused from call to call: layers decode on the thread driving the network
  std::vector<float>& acts = peak_acts_;
  std::vector<char>& live = peak_live_;
  std::vector<std::pair<float, int>>& peaks = peaks_;
  std::vector<std::pair<float, float>>& accepted = peaks_read_;
  // The scratch vectors keep their memory between calls, so each has to be refilled or emptied
  // before use. Units that are lesioned keep the zero in live and are thereby left out of the
  // means.
  acts.assign(n, 0.0f);
  live.assign(n, 0);
  peaks.clear();
  accepted.clear();
  for (int i = 0; i < gn; ++i) {
    LeabraUnit* u = gu[i];
    if (u->lesioned()) continue;
    live[i] = 1;
    acts[i] = norm_act(u);
  }
  // Scores each unit by the mean over itself and its neighbours, which favours the middle of a
  // bump over one noisy unit. The divisor is the number of live cells found, so a corner unit is
  // averaged over 4 cells rather than 9 and is not penalised for its position.
  for (int c = 0; c < n; ++c) {
    const int cx = c % xs, cy = c / xs;
    float s = 0.0f;
    int cnt = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = cx + dx, y = cy + dy, idx = x + y * xs;
        // The column test stops a neighbour from wrapping into the next row, and the test against
        // n handles the lower edge, including a last row that is not full.
        if (x < 0 || x >= xs || y < 0 || idx < 0 || idx >= n || !live[idx]) continue;
        s += acts[idx];
        ++cnt;
      }
    }
    peaks.emplace_back(cnt > 0 ? s / (float)cnt : 0.0f, c);
  }
  // The order is ascending and the list is read from its end, so the strongest peak comes first.
  // Since the sort is stable, the higher unit index is tried first among equal scores.
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
  // The least distance is built per axis and compared in squared form, which saves a root. With
  // mn_dst 0.5, a width of 0.3 and a range of 2, each axis gives 0.3 and min_d is 0.18, a straight
  // distance of about 0.42.
  const float ddx = twod.mn_dst * twod.un_width_x * (x_range.max - x_range.min);
  const float ddy = twod.mn_dst * twod.un_width_y * (y_range.max - y_range.min);
  const float min_d = ddx * ddx + ddy * ddy;
  // The search ends when enough peaks were accepted or the candidates run out, whichever comes
  // first. Accepted peaks fill the slots from 0 upward in order of strength.
  for (int p = (int)peaks.size() - 1; p >= 0 && (int)accepted.size() < nv; --p) {
    float x, y;
    twod.GetUnitVal(peaks[p].second, x, y);
    // squared distance to the nearest bump already read; the first bump has none to keep from
    float e = FLT_MAX;
    for (const auto& a : accepted) e = std::min(e, (x - a.first) * (x - a.first) + (y - a.second) * (y - a.second));
    // A candidate too near an accepted peak is most likely the flank of the same bump. One exactly
    // at the least distance passes.
    if (min_d > e) continue;
    const int k = (int)accepted.size();
    tl->twod_vals.Set(x, TD::TWOD_X, TD::TWOD_ACT, k, gp.x, gp.y);
    tl->twod_vals.Set(y, TD::TWOD_Y, TD::TWOD_ACT, k, gp.x, gp.y);
    accepted.emplace_back(x, y);
  }
}

// Takes over the state of a sending unit for each unit and then decodes as the base class does.
// The copy has to come first, because the inherited read-out works on this layer's own act_eq.
void DecodeTwoDValLayerSpec::ReadValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "ReadValue_ugp")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned() || u->recv.size < 1) continue;
    // Only the first connection of the first projection is read, which fits one-to-one wiring;
    // further senders would have no influence. A unit without a sender keeps its state and still
    // takes part in the decoding.
    RecvCons* cg = u->recv.FastEl(0);
    if (cg->size < 1) continue;
    LeabraUnit* s = LeabraUnit::FromUnit(cg->Un(0, net));
    if (!s) continue;
    u->net = s->net;
    u->act = s->act;
    u->act_eq = s->act_eq;
    u->act_nd = s->act_nd;
    u->act_lrn = s->act_lrn;
  }
  inherited::ReadValue_ugp(lay, acc_md, gpidx, net);
}

// ---------------------------------------------------------------- phase values

void TwoDValLayerSpec::PostSettle(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::PostSettle(lay, net);
  // Files the pairs last decoded by ReadValue_ugp under the phase that has just ended.
  ScalarValLayerSpec::ForGroups(lay, [&](Layer::AccessMode m, int g) { PostSettle_ugp(lay, m, g, net); });
}

// Copies TWOD_ACT into the slot of the finished phase and forms the difference once both phases
// are known. The difference is plus minus minus in each order, so what changes between the cases
// is which phase comes second and does the subtraction.
void TwoDValLayerSpec::PostSettle_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net) {
  if (VS::BadGroup(lay, acc_md, gpidx, "PostSettle_ugp")) return;
  TwoDValLeabraLayer* tl = TwoD(lay);
  if (!tl) return;
  const taVector2i gp = GpPos(lay, acc_md, gpidx);
  // True when testing with the plus phase left out. There is then no second phase to compare with,
  // which is why several cases below write a zero difference.
  const bool testing = net->no_plus_test && net->train_mode == Network::TEST;
  const bool plus = net->phase == LeabraNetwork::PLUS_PHASE;
  float_Matrix& m = tl->twod_vals;
  const int nv = NVals(tl);
  for (int k = 0; k < nv; ++k) {
    for (int xy = 0; xy < TD::TWOD_XY; ++xy) {
      const float act = m.SafeEl(xy, TD::TWOD_ACT, k, gp.x, gp.y);
      auto get = [&](int kind) { return m.SafeEl(xy, kind, k, gp.x, gp.y); };
      auto set = [&](int kind, float v) { m.Set(v, xy, kind, k, gp.x, gp.y); };
      switch (net->phase_order) {
        // The minus value was stored at the end of the earlier phase, so the plus phase can
        // subtract it. Minus 0.4 followed by plus 0.6 gives a difference of 0.2.
        case LeabraNetwork::MINUS_PLUS:
          if (testing) {
            set(TD::TWOD_ACT_M, act);
            set(TD::TWOD_ACT_DIF, 0.0f);
          } else if (plus) {
            set(TD::TWOD_ACT_P, act);
            set(TD::TWOD_ACT_DIF, act - get(TD::TWOD_ACT_M));
          } else {
            set(TD::TWOD_ACT_M, act);
          }
          break;
        // Here the plus value is stored first and the minus phase does the subtraction. When
        // testing, one settled value serves as both.
        case LeabraNetwork::PLUS_MINUS:
          if (testing) {
            set(TD::TWOD_ACT_M, act);
            set(TD::TWOD_ACT_P, act);
            set(TD::TWOD_ACT_DIF, 0.0f);
          } else if (plus) {
            set(TD::TWOD_ACT_P, act);
          } else {
            set(TD::TWOD_ACT_M, act);
            set(TD::TWOD_ACT_DIF, get(TD::TWOD_ACT_P) - act);
          }
          break;
        case LeabraNetwork::PLUS_ONLY:
          set(TD::TWOD_ACT_M, act);
          set(TD::TWOD_ACT_P, act);
          set(TD::TWOD_ACT_DIF, 0.0f);
          break;
        // This order goes by the phase number: the first phase stands for plus, and a later one is
        // recorded as minus.
        case LeabraNetwork::PLUS_NOTHING:
          if (net->phase_no == 0) {
            set(TD::TWOD_ACT_P, act);
          } else {
            set(TD::TWOD_ACT_M, act);
            set(TD::TWOD_ACT_DIF, get(TD::TWOD_ACT_P) - act);
          }
          break;
        case LeabraNetwork::MINUS_PLUS_NOTHING:
        // Three phases share these cases. The second forms plus minus the first minus; the third
        // stores its value separately in TWOD_ACT_M2 and replaces the difference with plus minus
        // that newer value.
        case LeabraNetwork::MINUS_PLUS_MINUS:
          if (net->phase_no == 0) {
            set(TD::TWOD_ACT_M, act);
          } else if (net->phase_no == 1) {
            set(TD::TWOD_ACT_P, act);
            set(TD::TWOD_ACT_DIF, act - get(TD::TWOD_ACT_M));
            // This comes after the difference was formed from the old minus value; moved earlier,
            // it would make the difference zero.
            if (testing) set(TD::TWOD_ACT_M, act);
          } else {
            set(TD::TWOD_ACT_M2, act);
            set(TD::TWOD_ACT_DIF, get(TD::TWOD_ACT_P) - act);
          }
          break;
        default:
          break;
      }
    }
  }
}

// ---------------------------------------------------------------- errors

namespace {

// the tolerance-zeroed difference of target and minus-phase value in each coordinate
inline void ErrXY(float tx, float ty, float mx, float my, float tol, float& dx, float& dy) {
  // The tolerance works on each coordinate separately, before they are combined. With a tolerance
  // of 0.1, differences of 0.05 and 0.3 become 0 and 0.3.
  dx = tx - mx;
  dy = ty - my;
  if (std::fabs(dx) < tol) dx = 0.0f;
  if (std::fabs(dy) < tol) dy = 0.0f;
}

}  // namespace

// Each target is matched with its nearest decoded value. The count the caller asked for
// (n_vals) and the layer's number of value slots (nv) are kept apart: bounding the
// loops by the growing count would never end.
float TwoDValLayerSpec::Compute_SSE_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int& n_vals) {
  // Sums the squared distance from each target to its nearest minus-phase value and adds the
  // number of targets used to n_vals. The caller zeroes that count, since it runs on across
  // groups. Because matching is by nearness and not by slot, the order in which peaks were decoded
  // does not matter, and one decoded value may serve two targets.
  TwoDValLeabraLayer* tl = TwoD(lay);
  if (!tl) return 0.0f;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  const float tol = us ? us->sse_tol : 0.0f;
  const taVector2i gp = GpPos(lay, acc_md, gpidx);
  float_Matrix& m = tl->twod_vals;
  float rval = 0.0f;
  const int nv = NVals(tl);
  for (int i = 0; i < nv; ++i) {
    const float tx = m.SafeEl(TD::TWOD_X, TD::TWOD_TARG, i, gp.x, gp.y);
    const float ty = m.SafeEl(TD::TWOD_Y, TD::TWOD_TARG, i, gp.x, gp.y);
    // A target outside the encodable range on either axis is taken as absent: it adds neither
    // error nor count.
    if (!x_val_range.RangeTest(tx) || !y_val_range.RangeTest(ty)) continue;
    n_vals += 1;
    float best = FLT_MAX;
    for (int j = 0; j < nv; ++j) {
      float dx, dy;
      ErrXY(tx, ty, m.SafeEl(TD::TWOD_X, TD::TWOD_ACT_M, j, gp.x, gp.y), m.SafeEl(TD::TWOD_Y, TD::TWOD_ACT_M, j, gp.x, gp.y),
            tol, dx, dy);
      const float d = dx * dx + dy * dy;
      // The error slots are rewritten at each improvement, so they end up holding the nearest
      // match. For a target of (0.5, 0.5) and decoded pairs (0.9, 0.9) and (0.4, 0.5), the squared
      // distance falls from 0.32 to 0.01, and the second pair's differences remain.
      if (d < best) {
        best = d;
        m.Set(dx, TD::TWOD_X, TD::TWOD_ERR, i, gp.x, gp.y);
        m.Set(dy, TD::TWOD_Y, TD::TWOD_ERR, i, gp.x, gp.y);
        m.Set(dx * dx, TD::TWOD_X, TD::TWOD_SQERR, i, gp.x, gp.y);
        m.Set(dy * dy, TD::TWOD_Y, TD::TWOD_SQERR, i, gp.x, gp.y);
      }
    }
    rval += best;
  }
  return rval;
}

// Uses the same targets and tolerance as the squared error, but measures distance as the sum of
// the two absolute differences, which matches the way Compute_NormErr adds up the axis ranges. It
// writes nothing to the matrix.
float TwoDValLayerSpec::Compute_NormErr_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                            LeabraNetwork* net) {
  TwoDValLeabraLayer* tl = TwoD(lay);
  if (!tl) return 0.0f;
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  const float tol = us ? us->sse_tol : 0.0f;
  const taVector2i gp = GpPos(lay, acc_md, gpidx);
  const float_Matrix& m = tl->twod_vals;
  float rval = 0.0f;
  const int nv = NVals(tl);
  for (int i = 0; i < nv; ++i) {
    const float tx = m.SafeEl(TD::TWOD_X, TD::TWOD_TARG, i, gp.x, gp.y);
    const float ty = m.SafeEl(TD::TWOD_Y, TD::TWOD_TARG, i, gp.x, gp.y);
    if (!x_val_range.RangeTest(tx) || !y_val_range.RangeTest(ty)) continue;
    float best = FLT_MAX;
    for (int j = 0; j < nv; ++j) {
      float dx, dy;
      ErrXY(tx, ty, m.SafeEl(TD::TWOD_X, TD::TWOD_ACT_M, j, gp.x, gp.y), m.SafeEl(TD::TWOD_Y, TD::TWOD_ACT_M, j, gp.x, gp.y),
            tol, dx, dy);
      best = std::min(best, std::fabs(dx) + std::fabs(dy));
    }
    rval += best;
  }
  return rval;
}

float TwoDValLayerSpec::Compute_SSE(LeabraLayer* lay, LeabraNetwork* net, int& n_vals, bool unit_avg, bool sqrt) {
  n_vals = 0;
  // Without targets or comparison values there is nothing to measure, and n_vals stays at the zero
  // just set.
  if (!lay->HasExtFlag(Unit::TARG | Unit::COMP)) return 0.0f;
  float r = 0.0f;
  ScalarValLayerSpec::ForGroups(lay, [&](Layer::AccessMode m, int g) { r += Compute_SSE_ugp(lay, m, g, n_vals); });
  return VS::FinishSSE(lay, r, n_vals, unit_avg, sqrt);
}

float TwoDValLayerSpec::Compute_NormErr(LeabraLayer* lay, LeabraNetwork* net) {
  // A value of -1 stands for no error available, and is in place before the early returns.
  lay->norm_err = -1.0f;
  if (!lay->HasExtFlag(Unit::TARG | Unit::COMP)) return -1.0f;
  float err = 0.0f, tot = 0.0f;
  // Errors are taken per group only when inhibition is not computed over the entire layer. Each
  // group then adds its own largest error to the total, so the ratio keeps the same scale however
  // many groups there are.
  if (inhib_group != ENTIRE_LAYER && lay->unit_groups) {
    for (int g = 0; g < lay->gp_geom.n; ++g) {
      err += Compute_NormErr_ugp(lay, Layer::ACC_GP, g, lay->InhibOf(Layer::ACC_GP, g), net);
      tot += x_range.range + y_range.range;
    }
  } else {
    err = Compute_NormErr_ugp(lay, Layer::ACC_LAY, 0, lay, net);
    tot = x_range.range + y_range.range;
  }
  // Guards the division. With both ranges at 2, the total for one group is 4, and differences of
  // 0.2 and 0.3 give 0.5 / 4 = 0.125. Several values in one group can exceed the total, hence the
  // cap at 1.
  if (tot == 0.0f) return -1.0f;
  lay->norm_err = std::min(1.0f, err / tot);
  // The layer keeps its normalized error even when it is excluded from the network's; only the
  // returned value turns into -1.
  return VS::NoAddErr(lay) ? -1.0f : lay->norm_err;
}

// ---------------------------------------------------------------- biases and labels

void TwoDValLayerSpec::Init_Weights(LeabraLayer* lay, LeabraNetwork* net) {
  inherited::Init_Weights(lay, net);
  // The bias is applied after the inherited initialisation, which would otherwise overwrite the
  // weights it has just shifted.
  Compute_BiasVal(lay, net);
}

// The unit and weight biases are independent, and each runs only when chosen, so a spec can use
// either, both or neither.
void TwoDValLayerSpec::Compute_BiasVal(LeabraLayer* lay, LeabraNetwork* net) {
  if (bias_val.un != TwoDValBias::NO_UN)
    ScalarValLayerSpec::ForGroups(
        lay, [&](Layer::AccessMode m, int g) { Compute_UnBias_Val(lay, m, g, bias_val.x_val, bias_val.y_val); });
  if (bias_val.wt == TwoDValBias::WT)
    ScalarValLayerSpec::ForGroups(
        lay, [&](Layer::AccessMode m, int g) { Compute_WtBias_Val(lay, m, g, bias_val.x_val, bias_val.y_val); });
}

// A localist pattern is negative in the value's row and column beyond the next unit; a bias
// takes only its positive part (a negative conductance or a pull away from the value is no bias
// toward it).
void TwoDValLayerSpec::Compute_UnBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float x_val,
                                          float y_val) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  // The biased location takes the place of a value to encode, so the bias has the same shape over
  // the units as a clamped value would.
  InitVal(lay, x_val, y_val);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    const float b = std::max(0.0f, twod.GetUnitAct(i)) * bias_val.un_gain;
    // The bias is assigned, not added, so calling this again gives the same result. Under BWT a
    // unit without a bias weight is passed over.
    if (bias_val.un == TwoDValBias::GC) u->vcb.g_h = b;
    else if (bias_val.un == TwoDValBias::BWT && VS::HasBiasWt(u)) u->bias.OwnCn(0, BaseCons::WT) = b;
  }
}

void TwoDValLayerSpec::Compute_WtBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float x_val,
                                          float y_val) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  Network* net = lay->own_net;
  if (n < 3 || !net) return;
  InitVal(lay, x_val, y_val);
  for (int i = 0; i < n; ++i) {
    LeabraUnit* u = LUnit(lay, acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    // A unit's activity is at most 1, so the unit at the location gets the full wt_gain times
    // 0.03. With a gain of 1, a unit at activity 0.5 gets 0.015, which keeps the bias small beside
    // the weights themselves.
    VS::AddWtBias(u, std::max(0.0f, twod.GetUnitAct(i)) * (bias_val.wt_gain * 0.03f), net);
  }
}

void TwoDValLayerSpec::LabelUnits(LeabraLayer* lay, LeabraNetwork* net) {
  ScalarValLayerSpec::ForGroups(lay, [&](Layer::AccessMode m, int g) { LabelUnits_ugp(lay, m, g); });
}

void TwoDValLayerSpec::LabelUnits_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  if (VS::BadGroup(lay, acc_md, gpidx, "LabelUnits_ugp")) return;
  const int n = lay->UnitAccess_NUnits(acc_md);
  if (n < 3) return;
  // As in the decoding, only the grid is needed, so the value is given as zero.
  InitVal(lay, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    Unit* u = lay->UnitAccess(acc_md, i, gpidx);
    if (!u || u->lesioned()) continue;
    float x, y;
    twod.GetUnitVal(i, x, y);
    // The name is the unit's preferred pair, x before y, so a unit preferring x = 0 and y = 1 is
    // called 0,1.
    u->SetName(VS::FmtG(x) + "," + VS::FmtG(y));
  }
}

void TwoDValLayerSpec::LabelUnitsNet(LeabraNetwork* net) {
  VS::ForSpecLayers(net, this, [&](LeabraLayer* lay) { LabelUnits(lay, net); });
}

// ---------------------------------------------------------------- configuration

void TwoDValLayerSpec::ReConfig(Network* net, int n_units) {
  if (!net) return;
  const bool loc = twod.rep == TwoDValSpec::LOCALIST;
  FOREACH_LEAF(Layer, l, net->layers) {
    LeabraLayer* lay = dynamic_cast<LeabraLayer*>(l);
    if (!lay || lay->spec.SPtr() != this) continue;
    if (n_units > 0) lay->SetNUnits(n_units);
    LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
    // A localist value rests on very few units, so k is 1; the gaussian branch leaves k as it is
    // and changes only the inhibition settings.
    if (loc) {
      twod.min_sum_act = 0.2f;
      kwta.k = 1;
      inhib.type = LeabraInhibSpec::KWTA_AVG_INHIB;
      inhib.kwta_pt = 0.9f;
    } else {
      inhib.type = LeabraInhibSpec::KWTA_INHIB;
      inhib.kwta_pt = 0.25f;
    }
    // The unit spec is changed in place, so other layers that share it are affected as well.
    if (us) {
      us->g_bar.h = loc ? 0.03f : 0.015f;
      us->g_bar.a = loc ? 0.09f : 0.045f;
      us->act_fun = loc ? LeabraUnitSpec::NOISY_LINEAR : LeabraUnitSpec::NOISY_XX1;
      us->act.thr = loc ? 0.17f : 0.25f;
      us->act.gain = loc ? 220.0f : 600.0f;
      us->act.nvar = loc ? 0.01f : 0.005f;
      us->dt.vm = loc ? 0.05f : 0.2f;
    }
    // Any earlier choice of bias is replaced: the unit bias becomes a conductance and the weight
    // bias is switched off.
    bias_val.un = TwoDValBias::GC;
    bias_val.wt = TwoDValBias::NO_WT;
    if (loc) {
      x_range.Set(0.0f, 1.0f);
      y_range.Set(0.0f, 1.0f);
    } else {
      x_range.Set(-0.5f, 1.5f);
      y_range.Set(-0.5f, 1.5f);
    }
    // The first unit stands for the whole layer when looking for incoming projections. A layer
    // that has not been built has no units, and its connection specs are then left alone.
    Unit* u0 = lay->units.leaves > 0 ? lay->units.Leaf(0) : nullptr;
    for (int g = 0; u0 && g < u0->recv.size; ++g) {
      RecvCons* cg = u0->recv.FastEl(g);
      // Self projections and marker projections keep their settings; only the ordinary inputs are
      // given the parameters below.
      if (!cg->prjn || !cg->prjn->GetPrjnSpec() || VS::IsSelfPrjn(cg)) continue;
      LeabraConSpec* cs = LeabraConSpec::FromSpec(cg->GetConSpec());
      if (!cs || MarkerConSpec::IsMarker(cs)) continue;
      cs->lmix.err_sb = !loc;
      // With zero variance the initial weights all start from the same mean of 0.1, so the layer
      // has no preference for a value beyond its bias.
      cs->rnd.mean = 0.1;
      cs->rnd.var = 0.0;
      cs->wt_sig.gain = 1.0f;
      cs->wt_sig.off = 1.0f;
      cs->UpdateAfterEdit();
    }
    if (us) us->UpdateAfterEdit();
  }
  // This comes last so that the encodable ranges are derived from the new axis ranges.
  UpdateAfterEdit();
}

// Checks the layer and repairs what it can. The inherited result is kept in rval, and the later
// checks can lower it, so a problem found early is still reported after the remaining repairs.
bool TwoDValLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = inherited::CheckConfig_Layer(ly, quiet);
  LeabraLayer* lay = dynamic_cast<LeabraLayer*>(ly);
  if (!lay) return rval;
  if (taMisc::CheckError(lay->un_geom.n < 3, quiet, rval,
                         "coarse-coded twod representation requires at least 3 units, I just set un_geom.n")) {
    // The replacement is a square grid that fits the representation, 3 by 3 for localist and 11 by
    // 11 for gaussian; the count and both sides have to be set together to agree.
    const bool loc = twod.rep == TwoDValSpec::LOCALIST;
    lay->un_geom.n = loc ? 9 : 121;
    lay->un_geom.x = loc ? 3 : 11;
    lay->un_geom.y = loc ? 3 : 11;
  }
  // The matrix is resized after the grid repair because its number of value slots is limited by
  // the number of units.
  if (TwoDValLeabraLayer* tl = TwoD(lay)) tl->UpdateTwoDValsGeom();
  // Localist coding needs k = 1 at both levels, so this is put right without a message.
  if (twod.rep == TwoDValSpec::LOCALIST) kwta.k = gp_kwta.k = 1;
  if (bias_val.un == TwoDValBias::GC) VS::CheckGcBias(lay, quiet, rval);
  Unit* u0 = lay->units.leaves > 0 ? lay->units.Leaf(0) : nullptr;
  if (taMisc::CheckError(!u0, quiet, rval, "twod val layer doesn't have any units:", lay->name)) return false;
  VS::CheckSelfCons(lay, "twod", quiet, rval);
  return rval;
}

void TwoDValLayerSpec::HelpConfig() {
  taMisc::Confirm(
      "TwoDValLayerSpec Computation:\n Uses distributed coarse-coding units to represent two-dimensional values.  "
      "Each unit has a preferred value arranged evenly between the min-max range, and decoding simply computes an "
      "activation-weighted average based on these preferred values.  The current twod value is encoded in the "
      "twod_vals member of the TwoDValLeabraLayer (x1,y1, x2,y2, etc), which are set by input data, and updated to "
      "reflect current values encoded over layer. For no unit groups case, input data should be 2d with inner dim "
      "of size 2 (x,y) and outer dim of n_vals size.  For unit_groups, data should be 4d with two extra outer dims "
      "of gp_x, gp_y. Provide the actual twod values in input data and it will automatically establish the  "
      "appropriate distributed representation in the rest of the units.\n \nTwoDValLayerSpec Configuration:\n - The "
      "bias_val settings allow you to specify a default initial and ongoing bias value through a constant "
      "excitatory current (GC) or bias weights (BWT) to the unit, and initial weight values.  These establish a "
      "distributed representation that represents the given .val\n - A self connection using the "
      "ScalarValSelfPrjnSpec can be made, which provides a bias for neighboring units to have similar values.  It "
      "should usually have a fairly small wt_scale.rel parameter (e.g., .1)");
}

// ---------------------------------------------------------------- registration

TA_TYPE_REG(TwoDValSpec, SpecMemberBase, "specs for two-dimensional values", "INLINE CAT_Leabra") {
  reg.Enum<TwoDValSpec::RepType>("RepType", {
      {"GAUSSIAN", 0, "gaussian bump, with value = weighted average of tuned unit values"},
      {"LOCALIST", 1, "each unit represents a distinct value; intermediate values represented by graded activity of "
                      "neighbors; overall activity is weighted-average across all units"}});
  reg.Member(&TwoDValSpec::rep, "rep", "", "type of representation of scalar value to use");
  reg.Member(&TwoDValSpec::n_vals, "n_vals", "",
             "number of x,y pairs represented in each group (held in the layer's twod_vals): 1 reads the value out as "
             "a weighted average over all units, more read out that many separate bumps by their peaks");
  reg.Member(&TwoDValSpec::un_width, "un_width", "CONDEDIT_ON_rep:GAUSSIAN",
             "sigma parameter of a gaussian specifying the tuning width of the coarse-coded units (in min-max units)");
  reg.Member(&TwoDValSpec::norm_width, "norm_width", "", "un_width is specified as a proportion (0-1) of each axis's range");
  reg.Member(&TwoDValSpec::clamp_pat, "clamp_pat", "DEF_false",
             "if true, environment provides the full set of values over the layer instead of the twod values");
  reg.Member(&TwoDValSpec::min_sum_act, "min_sum_act", "DEF_0.2",
             "minimum total activity of all the units representing a value: when computing weighted average value, "
             "this is used as a minimum for the sum that you divide by");
  reg.Member(&TwoDValSpec::mn_dst, "mn_dst", "DEF_0.5",
             "minimum distance factor for reading out multiple bumps: must be at least this times un_width far away "
             "from other bumps");
  reg.Member(&TwoDValSpec::clip_val, "clip_val", "DEF_true", "ensure that value remains within specified range");
  // These ten values are derived, so they are registered as neither editable nor saved; the next
  // InitRange or InitVal computes them again.
  for (auto m : {std::make_pair(&TwoDValSpec::x_min, "x_min"), std::make_pair(&TwoDValSpec::x_range, "x_range"),
                 std::make_pair(&TwoDValSpec::y_min, "y_min"), std::make_pair(&TwoDValSpec::y_range, "y_range"),
                 std::make_pair(&TwoDValSpec::x_val, "x_val"), std::make_pair(&TwoDValSpec::y_val, "y_val"),
                 std::make_pair(&TwoDValSpec::x_incr, "x_incr"), std::make_pair(&TwoDValSpec::y_incr, "y_incr"),
                 std::make_pair(&TwoDValSpec::un_width_x, "un_width_x"),
                 std::make_pair(&TwoDValSpec::un_width_y, "un_width_y")})
    reg.Member(m.first, m.second, "READ_ONLY NO_SAVE NO_INHERIT", "computed by InitRange and InitVal");
  reg.Member(&TwoDValSpec::x_size, "x_size", "READ_ONLY NO_SAVE NO_INHERIT", "columns of the unit grid");
  reg.Member(&TwoDValSpec::y_size, "y_size", "READ_ONLY NO_SAVE NO_INHERIT", "rows of the unit grid");
  reg.Method(&TwoDValSpec::InitRange, "InitRange", "", "initialize range values", {"xmin", "xrng", "ymin", "yrng"});
  reg.Method(&TwoDValSpec::InitVal, "InitVal", "", "initialize implementation variables for encoding a value",
             {"xval", "yval", "xsize", "ysize", "xmin", "xrng", "ymin", "yrng"});
  reg.Method(&TwoDValSpec::GetUnitAct, "GetUnitAct", "", "get activation for given unit index -- MUST CALL InitVal first!",
             {"unit_idx"});
  // The method returns its results through the reference arguments x_cur and y_cur, which is why
  // it is registered with RegRefMethod, like GetTwoDVals and Compute_SSE further down.
  RegRefMethod(reg, &TwoDValSpec::GetUnitVal, "GetUnitVal", "",
               "get target values associated with unit at given index: MUST CALL InitVal first!",
               {"unit_idx", "x_cur", "y_cur"});
}

TA_TYPE_REG(TwoDValBias, SpecMemberBase, "initial bias for given activation value for two-dimensional value units",
            "INLINE CAT_Leabra") {
  // The numbers repeat those of the enum in TwoDValBias.h, so a change in one place has to be made
  // in the other.
  reg.Enum<TwoDValBias::UnitBias>("UnitBias", {
      {"NO_UN", 0, "no unit bias"},
      {"GC", 1, "bias value enters as a conductance in gc.h or gc.a"},
      {"BWT", 2, "bias value enters as a bias.wt"}});
  reg.Enum<TwoDValBias::WeightBias>("WeightBias", {{"NO_WT", 0, "no weight bias"}, {"WT", 1, "input weights to the layer are biased toward the location"}});
  reg.Member(&TwoDValBias::un, "un", "", "bias on individual units");
  reg.Member(&TwoDValBias::un_gain, "un_gain", "DEF_1 CONDEDIT_OFF_un:NO_UN", "gain for unit bias");
  reg.Member(&TwoDValBias::wt, "wt", "", "bias on weights");
  reg.Member(&TwoDValBias::wt_gain, "wt_gain", "DEF_1 CONDEDIT_OFF_wt:NO_WT", "gain for weight bias: 1 adds at most 0.03 to a weight");
  reg.Member(&TwoDValBias::x_val, "x_val", "", "X axis value to bias toward");
  reg.Member(&TwoDValBias::y_val, "y_val", "", "Y axis value to bias toward");
}

TA_TYPE_REG(TwoDValLeabraLayer, LeabraLayer, "represents one or more two-d value(s) using a coarse-coded distributed code over units.  one val readout is weighted-average; multiple vals = max bumps over 3x3 local grid -- uses separate matrix storage of x,y values (prev impl used first row of layer)",
            "") {
  reg.Enum<TwoDValLeabraLayer::TwoDXY>("TwoDXY", {
      {"TWOD_X", 0, "the horizontal (X) value encoded in the layer"},
      {"TWOD_Y", 1, "the vertical (Y) value encoded in the layer"},
      {"TWOD_XY", 2, "number of xy values"}});
  // The numbers index the second dimension of twod_vals, and TWOD_N is its size. A new kind of
  // value therefore has to go before TWOD_N and raise it, or it would have no room in the matrix.
  reg.Enum<TwoDValLeabraLayer::TwoDValTypes>("TwoDValTypes", {
      {"TWOD_EXT", 0, "external inputs"},
      {"TWOD_TARG", 1, "target values"},
      {"TWOD_ACT", 2, "current activation"},
      {"TWOD_ACT_M", 3, "minus phase activations"},
      {"TWOD_ACT_P", 4, "plus phase activations"},
      {"TWOD_ACT_DIF", 5, "difference between plus and minus phase activations"},
      {"TWOD_ACT_M2", 6, "second minus phase activations"},
      {"TWOD_ACT_P2", 7, "second plus phase activations"},
      {"TWOD_ACT_DIF2", 8, "difference between second plus and minus phase activations"},
      {"TWOD_ERR", 9, "error from target: targ - act_m"},
      {"TWOD_SQERR", 10, "squared error from target: (targ - act_m)^2"},
      {"TWOD_N", 11, "number of twod vals"}});
  reg.Member(&TwoDValLeabraLayer::twod_vals, "twod_vals", "TREE_SHOW",
             "matrix of layer-encoded values, dimensions: [gp_y][gp_x][n_vals][TWOD_N][TWOD_XY] (outer to inner) -- "
             "gp_y and gp_x are group indices, size 1,1, for a layer with no unit groups");
  reg.Method(&TwoDValLeabraLayer::UpdateTwoDValsGeom, "UpdateTwoDValsGeom", "",
             "update the twod_vals geometry based on current layer and layer spec settings");
  // The second list gives default arguments, with empty entries where the caller has to supply
  // one. The group position defaults to 0, 0, the slot used by layers without unit groups.
  reg.Method(&TwoDValLeabraLayer::GetTwoDVal, "GetTwoDVal", "CAT_TwoD", "get one twod value",
             {"xy", "val_typ", "val_no", "gp_x", "gp_y"}, {"", "", "", "0", "0"});
  RegRefMethod(reg, &TwoDValLeabraLayer::GetTwoDVals, "GetTwoDVals", "CAT_TwoD", "get both twod values",
             {"x_val", "y_val", "val_typ", "val_no", "gp_x", "gp_y"}, {"", "", "", "", "0", "0"});
  reg.Method(&TwoDValLeabraLayer::SetTwoDVal, "SetTwoDVal", "CAT_TwoD", "set one twod value",
             {"val", "xy", "val_typ", "val_no", "gp_x", "gp_y"}, {"", "", "", "", "0", "0"});
  reg.Method(&TwoDValLeabraLayer::SetTwoDVals, "SetTwoDVals", "CAT_TwoD", "set both twod values",
             {"x_val", "y_val", "val_typ", "val_no", "gp_x", "gp_y"}, {"", "", "", "", "0", "0"});
}

TA_TYPE_REG(TwoDValLayerSpec, LeabraLayerSpec, "represents one or more two-d value(s) using a coarse-coded distributed code over units.  one val readout is weighted-average; multiple vals = max bumps over 3x3 local grid",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&TwoDValLayerSpec::twod, "twod", "", "specifies how values are represented in terms of distributed patterns of activation across the layer");
  reg.Member(&TwoDValLayerSpec::x_range, "x_range", "", "range of values represented across the X (horizontal) axis; for GAUSSIAN, add extra values above and below true useful range to prevent edge effects.");
  reg.Member(&TwoDValLayerSpec::y_range, "y_range", "", "range of values represented across the Y (vertical) axis; for GAUSSIAN, add extra values above and below true useful range to prevent edge effects.");
  reg.Member(&TwoDValLayerSpec::bias_val, "bias_val", "", "specifies bias values");
  reg.Member(&TwoDValLayerSpec::x_val_range, "x_val_range", "READ_ONLY NO_INHERIT", "actual range of values (scalar.min/max taking into account un_range)");
  reg.Member(&TwoDValLayerSpec::y_val_range, "y_val_range", "READ_ONLY NO_INHERIT", "actual range of values (scalar.min/max taking into account un_range)");
  reg.Method(&TwoDValLayerSpec::HelpConfig, "HelpConfig", "BUTTON CAT_Structure", "get help message for configuring this spec");
  reg.Method(&TwoDValLayerSpec::Init_Weights, "Init_Weights", "CAT_Learning",
             "initialize the weights of the layer's units, then apply the bias value", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::Settle_Init_Layer, "Settle_Init_Layer", "CAT_Activation",
             "initialize the layer at the start of a settling phase", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::Compute_HardClamp, "Compute_HardClamp", "CAT_Activation",
             "clamp the value given in the layer's external input as its pattern of activation", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::Compute_CycleStats, "Compute_CycleStats", "CAT_Statistic",
             "compute the cycle-level statistics, then decode the value from the activations", {"lay", "net"});
  RegRefMethod(reg, &TwoDValLayerSpec::Compute_SSE, "Compute_SSE", "CAT_Statistic",
               "squared error of the decoded values (n_vals: the number of values compared)",
               {"lay", "net", "n_vals", "unit_avg", "sqrt"}, {"false", "false"});
  reg.Method(&TwoDValLayerSpec::Compute_NormErr, "Compute_NormErr", "CAT_Statistic",
             "normalized error of the decoded value (-1 when not applicable)", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::PostSettle, "PostSettle", "CAT_Activation",
             "after settling: record the phase values of the layer and its units", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::ClampValue_ugp, "ClampValue_ugp", "CAT_TwoDVal", "clamp the layer's external twod values to its units",
             {"lay", "acc_md", "gpidx", "net", "rescale"}, {"", "", "", "", "1.0"});
  reg.Method(&TwoDValLayerSpec::ReadValue, "ReadValue", "CAT_TwoDVal", "read out current value represented by activations in layer", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::ReadValue_ugp, "ReadValue_ugp", "CAT_TwoDVal", "unit group version: read out current value represented by activations in layer",
             {"lay", "acc_md", "gpidx", "net"});
  reg.Method(&TwoDValLayerSpec::HardClampExt, "HardClampExt", "CAT_TwoDVal", "hard clamp current ext values (on all units, after ClampValue called) to all the units", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::LabelUnits, "LabelUnits", "CAT_TwoDVal", "label units in given layer with their underlying values", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::LabelUnits_ugp, "LabelUnits_ugp", "CAT_TwoDVal", "label units with their underlying values", {"lay", "acc_md", "gpidx"});
  reg.Method(&TwoDValLayerSpec::LabelUnitsNet, "LabelUnitsNet", "BUTTON CAT_TwoDVal", "label all layers in given network using this spec", {"net"});
  reg.Method(&TwoDValLayerSpec::Compute_BiasVal, "Compute_BiasVal", "CAT_TwoDVal", "initialize the bias value: called in Init_Weights", {"lay", "net"});
  reg.Method(&TwoDValLayerSpec::PostSettle_ugp, "PostSettle_ugp", "CAT_TwoDVal", "record the phase values of one group", {"lay", "acc_md", "gpidx", "net"});
  // The default of -1 keeps the number of units, since ReConfig resizes a layer only for a count
  // above zero.
  reg.Method(&TwoDValLayerSpec::ReConfig, "ReConfig", "BUTTON CAT_TwoDVal",
             "reconfigure layer and associated specs for current scalar.rep type; if n_units > 0, changes number of units in layer to specified value",
             {"net", "n_units"}, {"", "-1"});
}

TA_TYPE_REG(DecodeTwoDValLayerSpec, TwoDValLayerSpec, "a two-d value layer spec that copies its activations from one-to-one input prjns, to act as a decoder of another layer",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Method(&DecodeTwoDValLayerSpec::Compute_Inhib, "Compute_Inhib", "CAT_Activation",
             "compute the inhibition of the layer and its unit groups (none: a decoder copies its activations)",
             {"lay", "net"});
  reg.Method(&DecodeTwoDValLayerSpec::Compute_dWt_FirstPlus_Test, "Compute_dWt_FirstPlus_Test", "CAT_Learning",
             "whether the layer learns after the first plus phase (never)", {"lay", "net"});
  reg.Method(&DecodeTwoDValLayerSpec::Compute_dWt_Nothing_Test, "Compute_dWt_Nothing_Test", "CAT_Learning",
             "whether the layer learns after the nothing phase (never)", {"lay", "net"});
}
