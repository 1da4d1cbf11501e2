/*
 * Stores force as a function of position and velocity over a grid of unit groups, and reads or
 * teaches it at one point with Gaussian weights. Reading and clamping both first load the point
 * and the ranges into motor_force, then walk the grid asking it for each group's weight. That
 * scratch state belongs to the spec, so layers sharing the spec overwrite each other's values and
 * the load must directly precede the walk. Clamping also marks the layer, and the mark decides
 * which hard-clamp routine runs later. Bias values give the untrained map a slope against position
 * and velocity.
 */
#include "MotorForceLayerSpec.h"

#include <cmath>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "taMath_float.h"
#include "taMisc.h"

// ClampForce sets this key on a layer and Compute_HardClamp looks it up there, so both must go on
// using the same string.
const char* MotorForceLayerSpec::clamp_pat_key = "MotorForceLayerSpec__clamp_pat";

// ---------------------------------------------------------------- Gaussian weighting

void MotorForceSpec::Initialize() {
  pos_width = vel_width = 0.2f;
  norm_width = true;
  clip_vals = true;
  cur_pos = cur_vel = 0.0f;
  pos_min = vel_min = 0.0f;
  pos_range = vel_range = 1.0f;
  pos_incr = vel_incr = 0.25f;
  pos_width_eff = vel_width_eff = 0.2f;
}

// With norm_width a width is a fraction of its range: 0.2 over a position range of 2 gives an
// effective width of 0.4. GetWt divides by these effective widths, so a range of zero must not
// reach it while the widths are normalized.
void MotorForceSpec::InitRanges(float pmin, float prng, float vmin, float vrng) {
  pos_min = pmin;
  pos_range = prng;
  vel_min = vmin;
  vel_range = vrng;
  pos_width_eff = norm_width ? pos_width * prng : pos_width;
  vel_width_eff = norm_width ? vel_width * vrng : vel_width;
}

void MotorForceSpec::InitVals(float pos, int pos_size, float pmin, float prng, float vel, int vel_size, float vmin,
                              float vrng) {
  InitRanges(pmin, prng, vmin, vrng);
  cur_pos = pos;
  cur_vel = vel;
  // the groups span the ranges end to end
  pos_incr = pos_size > 1 ? pos_range / (float)(pos_size - 1) : 0.0f;
  // Dividing by size - 1 puts the first group on the minimum and the last on the maximum: 5 groups
  // over a range of 2 are 0.5 apart. A lone group gets step 0, which avoids a division by zero and
  // places it at the minimum.
  vel_incr = vel_size > 1 ? vel_range / (float)(vel_size - 1) : 0.0f;
}

// The exponent has no factor of one half, so a group one effective width away weighs about 0.37.
// With position step 0.5, width 0.4 and the current position on group 1, group 1 weighs 1 and
// group 2, at 1.25 widths, about 0.21, if velocity matches exactly.
float MotorForceSpec::GetWt(int pi, int vi) {
  const float dv = (vel_min + (float)vi * vel_incr - cur_vel) / vel_width_eff;
  const float dp = (pos_min + (float)pi * pos_incr - cur_pos) / pos_width_eff;
  return taMath_float::exp_fast(-(dv * dv + dp * dp));
}

// ---------------------------------------------------------------- layer spec

void MotorForceLayerSpec::Initialize() {
  // the derived range fields are current from construction, not from the first edit
  pos_range.Set(0.0f, 2.0f);
  vel_range.Set(-0.1f, 0.1f);
  add_noise = true;
  force_noise.type = Random::GAUSSIAN;
  force_noise.var = 0.01;
}

// InitVals reads the ranges' derived width as well as their minimum, so both are refreshed here
// after an edit to their limits.
void MotorForceLayerSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  pos_range.UpdateAfterEdit_NoGui();
  vel_range.UpdateAfterEdit_NoGui();
  force_noise.UpdateAfterEdit_NoGui();
}

bool MotorForceLayerSpec::CheckConfig_Layer(Layer* lay, bool quiet) {
  if (!inherited::CheckConfig_Layer(lay, quiet)) return false;
  bool rval = true;
  if (taMisc::CheckError(!lay->unit_groups, quiet, rval, "requires unit groups -- I just set it for you"))
    lay->unit_groups = true;
  // A failed check also repairs the layer, and the repair goes to 5 groups, not to the minimum of
  // 3. If the inherited check fails, none of these repairs is reached.
  if (taMisc::CheckError(lay->gp_geom.x < 3, quiet, rval, "requires at least 3 unit groups in x axis -- I just set it for you"))
    lay->gp_geom.x = 5;
  if (taMisc::CheckError(lay->gp_geom.y < 3, quiet, rval, "requires at least 3 unit groups in y axis -- I just set it for you"))
    lay->gp_geom.y = 5;
  return rval;
}

// Clipping writes through the references, but both callers pass their own by-value parameters, so
// the values held by their callers stay unchanged. Without clip_vals, a point outside the grid is
// weighted by its distance from the groups.
void MotorForceLayerSpec::InitVals(LeabraLayer* lay, float& pos, float& vel) {
  if (motor_force.clip_vals) {
    pos = pos_range.Clip(pos);
    vel = vel_range.Clip(vel);
  }
  motor_force.InitVals(pos, lay->gp_geom.x, pos_range.min, pos_range.range, vel, lay->gp_geom.y, vel_range.min,
                       vel_range.range);
}

float MotorForceLayerSpec::ReadForce(LeabraLayer* lay, LeabraNetwork* net, float pos, float vel) {
  if (!lay) return 0.0f;
  InitVals(lay, pos, vel);
  float force = 0.0f, wsum = 0.0f;
  for (int y = 0; y < lay->gp_geom.y; ++y) {
    for (int x = 0; x < lay->gp_geom.x; ++x) {
      // Groups are numbered row by row along x, and unit 0 of each group carries the group's
      // value.
      LeabraUnit* u0 = LeabraUnit::FromUnit(lay->UnitAccess(Layer::ACC_GP, 0, x + y * lay->gp_geom.x));
      if (!u0) continue;
      const float w = motor_force.GetWt(x, y);
      force += w * u0->act_eq;
      wsum += w;
    }
  }
  // Dividing by the weight sum makes this an average: values 1 and 3 with weights 1 and 0.21 give
  // about 1.35. When no group contributed, the sum is zero and the force stays 0.
  if (wsum > 0.0f) force /= wsum;
  // Noise comes after the division, so its size does not depend on the weights.
  if (add_noise) force = (float)((double)force + force_noise.Gen(-1));
  return force;
}

// The pattern stays with the layer it was clamped on: marking the spec instead would make
// every other layer of this spec clamp a stale pattern.
void MotorForceLayerSpec::ClampForce(LeabraLayer* lay, LeabraNetwork* net, float force, float pos, float vel) {
  if (!lay) return;
  InitVals(lay, pos, vel);
  for (int y = 0; y < lay->gp_geom.y; ++y) {
    for (int x = 0; x < lay->gp_geom.x; ++x) {
      const int g = x + y * lay->gp_geom.x;
      Unit* u0 = lay->UnitAccess(Layer::ACC_GP, 0, g);
      if (!u0) continue;
      // The force travels through unit 0's ext, since the clamp call receives only the group and
      // its weight.
      u0->ext = force;
      ClampValue_ugp(lay, Layer::ACC_GP, g, net, motor_force.GetWt(x, y));
    }
  }
  lay->SetExtFlag(Unit::EXT);
  lay->hard_clamped = clamp.hard;
  HardClampExt(lay, net);
  lay->SetUserData(clamp_pat_key, true, false);
  // The force is removed from each unit 0 only after the pattern has been hard clamped.
  ForGroups(lay, [&](Layer::AccessMode m, int g) {
    if (Unit* u0 = lay->UnitAccess(m, 0, g)) u0->ext = 0.0f;
  });
}

void MotorForceLayerSpec::Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) {
  // A marked layer goes straight to the base layer spec, skipping the scalar-value version in
  // between; unmarked layers keep the inherited behaviour.
  if (lay->GetUserDataAsBool(clamp_pat_key)) LeabraLayerSpec::Compute_HardClamp(lay, net);
  else inherited::Compute_HardClamp(lay, net);
}

void MotorForceLayerSpec::Compute_BiasVal(LeabraLayer* lay, LeabraNetwork* net) {
  const float cx = (float)(lay->gp_geom.x - 1) * 0.5f;
  const float cy = (float)(lay->gp_geom.y - 1) * 0.5f;
  for (int y = 0; y < lay->gp_geom.y; ++y) {
    for (int x = 0; x < lay->gp_geom.x; ++x) {
      const int g = x + y * lay->gp_geom.x;
      // +1 at group (0, 0) down to -1 at the opposite corner; a single row or column is its own centre
      const float vx = cx > 0.0f ? ((float)x - cx) / cx : 0.0f;
      const float vy = cy > 0.0f ? ((float)y - cy) / cy : 0.0f;
      // Each axis contributes half. In a 5 by 5 grid, group (1, 0) has vx -0.5 and vy -1, giving
      // 0.75, while group (4, 0) gives 0 because its two halves cancel.
      const float v = -0.5f * vx - 0.5f * vy;
      if (bias_val.un != ScalarValBias::NO_UN) Compute_UnBias_Val(lay, Layer::ACC_GP, g, v);
      if (bias_val.wt == ScalarValBias::WT) Compute_WtBias_Val(lay, Layer::ACC_GP, g, v);
    }
  }
}

TA_TYPE_REG(MotorForceSpec, SpecMemberBase, "misc specs for motor force representation", "INLINE CAT_Leabra") {
  reg.Member(&MotorForceSpec::pos_width, "pos_width", "", "sigma parameter of a gaussian specifying the tuning width of the coarse-coded integration over position (in pos_range units, or normalized units per norm_width)");
  reg.Member(&MotorForceSpec::vel_width, "vel_width", "", "sigma parameter of a gaussian specifying the tuning width of the coarse-coded integration over velocity (in vel_range units, or normalized units per norm_width)");
  reg.Member(&MotorForceSpec::norm_width, "norm_width", "DEF_true", "if true, then the width values are in normalized units (0-1) relative to the range");
  reg.Member(&MotorForceSpec::clip_vals, "clip_vals", "DEF_true", "clip the position and velocity values within their ranges");
  // One loop can register these because all are float members and so share one pair type; a field
  // of another type needs its own call.
  for (auto m : {std::make_pair(&MotorForceSpec::cur_pos, "cur_pos"), std::make_pair(&MotorForceSpec::cur_vel, "cur_vel"),
                 std::make_pair(&MotorForceSpec::pos_min, "pos_min"), std::make_pair(&MotorForceSpec::vel_min, "vel_min"),
                 std::make_pair(&MotorForceSpec::pos_range, "pos_range"), std::make_pair(&MotorForceSpec::vel_range, "vel_range"),
                 std::make_pair(&MotorForceSpec::pos_incr, "pos_incr"), std::make_pair(&MotorForceSpec::vel_incr, "vel_incr"),
                 std::make_pair(&MotorForceSpec::pos_width_eff, "pos_width_eff"),
                 std::make_pair(&MotorForceSpec::vel_width_eff, "vel_width_eff")})
    reg.Member(m.first, m.second, "READ_ONLY NO_SAVE NO_INHERIT", "computed by InitVals");
  reg.Method(&MotorForceSpec::InitRanges, "InitRanges", "CAT_MotorForce", "initialize range parameters",
             {"pos_min", "pos_range", "vel_min", "vel_range"});
  reg.Method(&MotorForceSpec::InitVals, "InitVals", "CAT_MotorForce", "initialize currrent values",
             {"pos", "pos_size", "pos_min", "pos_range", "vel", "vel_size", "vel_min", "vel_range"});
  reg.Method(&MotorForceSpec::GetWt, "GetWt", "CAT_MotorForce", "get weighting factor for position & velocity at given indexes: MUST CALL InitVal first!",
             {"pos_gp_idx", "vel_gp_idx"});
}

TA_TYPE_REG(MotorForceLayerSpec, ScalarValLayerSpec, "represents motor force as a function of joint position and velocity using scalar val layer spec: layer uses unit groups -- each group represents a force (typically a torque), and groups are organized in X axis by position, Y axis by velocity.  Overall value is weighted average from neighboring unit groups",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_Leabra") {
  reg.Member(&MotorForceLayerSpec::motor_force, "motor_force", "", "misc specs for motor force representation");
  reg.Member(&MotorForceLayerSpec::pos_range, "pos_range", "", "range of position values encoded over the X axis of unit groups");
  reg.Member(&MotorForceLayerSpec::vel_range, "vel_range", "", "range of velocity values encoded over the Y axis of unit groups");
  reg.Member(&MotorForceLayerSpec::add_noise, "add_noise", "", "add noise to the force values read from the layer");
  reg.Member(&MotorForceLayerSpec::force_noise, "force_noise", "CONDEDIT_ON_add_noise", "parameters for random added noise to forces");
  reg.Method(&MotorForceLayerSpec::ReadForce, "ReadForce", "CAT_MotorForce",
             "read the force value from the layer, as a gaussian weighted average over units near the current position and velocity values",
             {"lay", "net", "pos", "vel"});
  reg.Method(&MotorForceLayerSpec::ClampForce, "ClampForce", "CAT_MotorForce",
             "clamp the force value to the layer, as a gaussian weighted average over units near the current position and velocity values",
             {"lay", "net", "force", "pos", "vel"});
}
