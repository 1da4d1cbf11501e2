// Motor-force maps: a grid of scalar-value groups read and taught with a Gaussian around a
// position and velocity.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MotorForceLayerSpec.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {

// a 5 x 5 grid of 4-unit value groups fed from the input layer
struct ForceNet : VariantNet {
  LeabraLayer* force = nullptr;
  MotorForceLayerSpec* ms = nullptr;

  ForceNet() : VariantNet(1, 4, 6, 4) {
    force = AddForceLayer("Force");
    ms = NewSpec<MotorForceLayerSpec>();
    force->SetLayerSpec(ms);
  }
  LeabraLayer* AddForceLayer(const char* nm) {
    LeabraLayer* l = AddLayer(nm, 4);
    l->unit_groups = true;
    l->gp_geom.x = 5;
    l->gp_geom.y = 5;
    l->UpdateAfterEdit();
    AddLPrjn(l, in);
    return l;
  }
  static LeabraUnit* G(LeabraLayer* l, int x, int y, int i = 0) {
    return LeabraUnit::FromUnit(l->UnitAccess(Layer::ACC_GP, i, x + y * l->gp_geom.x));
  }
};

}  // namespace

TEST(MotorForceLayer, GroupGridRangesAndWidths) {
  MotorForceLayerSpec sp;
  // current from construction (no edit needed)
  EXPECT_FLOAT_EQ(sp.pos_range.range, 2.0f);
  EXPECT_FLOAT_EQ(sp.vel_range.range, 0.2f);
  EXPECT_EQ(sp.force_noise.type, Random::GAUSSIAN);
  sp.motor_force.InitVals(1.0f, 5, 0.0f, 2.0f, 0.0f, 5, -0.1f, 0.2f);
  EXPECT_FLOAT_EQ(sp.motor_force.pos_incr, 0.5f);
  EXPECT_FLOAT_EQ(sp.motor_force.vel_incr, 0.05f);
  EXPECT_FLOAT_EQ(sp.motor_force.pos_width_eff, 0.4f);
  EXPECT_FLOAT_EQ(sp.motor_force.vel_width_eff, 0.04f);
  EXPECT_NEAR(sp.motor_force.GetWt(2, 2), 1.0f, 1e-6);
  EXPECT_NEAR(sp.motor_force.GetWt(3, 2), std::exp(-(0.5f / 0.4f) * (0.5f / 0.4f)), 1e-4);
  EXPECT_NEAR(sp.motor_force.GetWt(2, 3), std::exp(-(0.05f / 0.04f) * (0.05f / 0.04f)), 1e-4);
}

TEST(MotorForceLayer, ReadForceIsTheGaussianAverageOfTheGroupValues) {
  ForceNet f;
  f.ms->add_noise = false;
  f.BuildAll();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) ForceNet::G(f.force, x, y)->act_eq = 0.1f * x - 0.05f * y;
  auto expect_at = [&](float pos, float vel) {
    double fs = 0, ws = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        const double dp = (0.5 * x - pos) / 0.4, dv = (-0.1 + 0.05 * y - vel) / 0.04;
        const double w = std::exp(-(dp * dp + dv * dv));
        fs += w * (0.1 * x - 0.05 * y);
        ws += w;
      }
    return (float)(fs / ws);
  };
  EXPECT_NEAR(f.ms->ReadForce(f.force, f.net, 1.0f, 0.0f), expect_at(1.0f, 0.0f), 1e-4);
  EXPECT_NEAR(f.ms->ReadForce(f.force, f.net, 0.3f, 0.07f), expect_at(0.3f, 0.07f), 1e-4);
  // clipped into the ranges
  EXPECT_NEAR(f.ms->ReadForce(f.force, f.net, 9.0f, -3.0f), expect_at(2.0f, -0.1f), 1e-4);
  // unclipped far outside: every weight underflows and the force is 0
  f.ms->motor_force.clip_vals = false;
  EXPECT_EQ(f.ms->ReadForce(f.force, f.net, 500.0f, 50.0f), 0.0f);
  // noise: draws around the same force
  f.ms->motor_force.clip_vals = true;
  f.ms->add_noise = true;
  const float a = f.ms->ReadForce(f.force, f.net, 1.0f, 0.0f), b = f.ms->ReadForce(f.force, f.net, 1.0f, 0.0f);
  EXPECT_NE(a, b);
  EXPECT_NEAR(a, expect_at(1.0f, 0.0f), 0.06);
}

TEST(MotorForceLayer, ClampForceKeepsItsPatternOnThatLayerOnly) {
  ForceNet f;
  LeabraLayer* other = f.AddForceLayer("Other");
  other->SetLayerSpec(f.ms);
  f.BuildAll();
  f.net->Trial_Init();
  f.net->Settle_Init();
  f.ms->ClampForce(f.force, f.net, 0.5f, 1.0f, 0.0f);
  EXPECT_TRUE(f.force->hard_clamped);
  // the centre group clamps the full pattern of 0.5 (unit 2 prefers 0.5), its neighbour in x a
  // weaker copy; every value unit's ext is cleared and shows the clamped force
  ScalarValSpec s = f.ms->scalar;
  s.InitVal(0.5f, 4, -0.5f, 2.0f);
  const float w = std::exp(-(0.5f / 0.4f) * (0.5f / 0.4f));
  EXPECT_FLOAT_EQ(ForceNet::G(f.force, 2, 2, 2)->act, std::min(0.95f, s.GetUnitAct(2)));
  EXPECT_NEAR(ForceNet::G(f.force, 3, 2, 2)->ext, w * s.GetUnitAct(2), 1e-4);
  EXPECT_EQ(ForceNet::G(f.force, 2, 2)->ext, 0.0f);
  EXPECT_EQ(ForceNet::G(f.force, 2, 2)->act_eq, 0.5f);
  EXPECT_EQ(ForceNet::G(f.force, 0, 0, 2)->ext, 0.0f);   // far groups: below the threshold

  // the next settle start clamps the stored pattern, whatever unit 0 now holds
  f.force->ext_flag = Unit::EXT;
  ForceNet::G(f.force, 2, 2)->ext = 1.5f;
  f.ms->Compute_HardClamp(f.force, f.net);
  EXPECT_NEAR(ForceNet::G(f.force, 3, 2, 2)->act, w * s.GetUnitAct(2), 1e-4);
  EXPECT_EQ(ForceNet::G(f.force, 2, 2, 3)->act, 0.0f);

  // a layer sharing the spec still derives its pattern from its own value units
  other->ext_flag = Unit::EXT;
  for (int g = 0; g < 25; ++g) {
    Unit* u0 = other->UnitAccess(Layer::ACC_GP, 0, g);
    u0->ext = 1.5f;
    u0->ext_flag = Unit::EXT;
  }
  f.ms->Compute_HardClamp(other, f.net);
  EXPECT_FLOAT_EQ(ForceNet::G(other, 0, 4, 3)->act, 0.95f);   // unit 3 prefers 1.5
  EXPECT_EQ(ForceNet::G(other, 0, 4, 2)->act, 0.0f);
  EXPECT_FALSE(f.ms->scalar.clamp_pat);
}

TEST(MotorForceLayer, DefaultBiasFallsFromPlusOneToMinusOne) {
  ForceNet f;
  f.ms->bias_val.un = ScalarValBias::GC;
  f.BuildAll();
  const struct { int x, y; float v; } cases[] = {{0, 0, 1.0f}, {2, 2, 0.0f}, {4, 0, 0.0f}, {4, 4, -1.0f}, {1, 0, 0.75f}};
  for (const auto& c : cases) {
    ScalarValSpec s = f.ms->scalar;
    s.InitVal(c.v, 4, f.ms->unit_range.min, f.ms->unit_range.range);
    for (int i = 1; i < 4; ++i)
      EXPECT_FLOAT_EQ(ForceNet::G(f.force, c.x, c.y, i)->vcb.g_h, s.GetUnitAct(i)) << c.x << "," << c.y << " unit " << i;
  }
}

TEST(MotorForceLayer, ConfigCheckAsksForAGridOfGroups) {
  ForceNet f;
  f.BuildAll();
  f.force->unit_groups = false;
  f.force->gp_geom.x = 2;
  f.force->gp_geom.y = 1;
  taMsgCapture cap;
  EXPECT_FALSE(f.ms->CheckConfig_Layer(f.force, false));
  EXPECT_TRUE(cap.Contains("requires unit groups -- I just set it for you"));
  EXPECT_TRUE(cap.Contains("requires at least 3 unit groups in x axis"));
  EXPECT_TRUE(cap.Contains("requires at least 3 unit groups in y axis"));
  EXPECT_TRUE(f.force->unit_groups);
  EXPECT_EQ(f.force->gp_geom.x, 5);
  EXPECT_EQ(f.force->gp_geom.y, 5);
}

// A script's group index that names no group is refused with an error: read through the flat
// table, index -1 decoded the previous layer's units and wrote the result into one of them,
// and larger misses read outside the table.
TEST(MotorForceLayer, GroupIndexOutsideTheLayerIsRefused) {
  ForceNet f;
  f.BuildAll();
  // every unit before the layer in the flat table, as it was
  const int fi = f.force->units_flat_idx;
  std::vector<float> before;
  for (int i = 1; i < fi; ++i) before.push_back(LeabraUnit::FromUnit(f.net->units_flat[i])->act_eq = 0.5f);
  for (int g : {-1, -9, 25, 1 << 30}) {
    taMsgCapture cap;
    EXPECT_EQ(f.ms->ReadValue_ugp(f.force, Layer::ACC_GP, g, f.net), 0.0f) << g;
    f.ms->ClampValue_ugp(f.force, Layer::ACC_GP, g, f.net, 1.0f);
    f.ms->Compute_ExtToAct_ugp(f.force, Layer::ACC_GP, g, f.net);
    EXPECT_EQ(cap.errors(), 3) << g;
    EXPECT_TRUE(cap.Contains("is outside the layer's")) << g;
  }
  for (int i = 1; i < fi; ++i) EXPECT_EQ(LeabraUnit::FromUnit(f.net->units_flat[i])->act_eq, before[i - 1]) << i;
  taMsgCapture cap;
  f.ms->ReadValue_ugp(f.force, Layer::ACC_GP, 24, f.net);   // the last group is read
  EXPECT_EQ(cap.errors(), 0);
}
