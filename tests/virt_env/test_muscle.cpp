// Muscles: the path and pull of the insertion-point muscles, the linear and Hill force laws
// (finite at the largest stimulus, at rest without one), their delay buffers, and the
// lambda-model muscle with its reflex delay and the body that follows its length.
#include "ve_fixtures.h"

#include "VELambdaMuscle.h"
#include "VELinearMuscle.h"
#include "VEHillMuscle.h"

#include <ode/ode.h>

TEST(VEMuscleLaw, PathDirectionAndLengthWithAndWithoutBend) {
  VEMuscle m;
  m.IPprox.Set(0.0f, 0.0f, 0.3f);
  m.IPdist.Set(0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(m.Length(), 0.3f);
  taVector3f f = m.Contract(2.0f);
  EXPECT_FLOAT_EQ(f.z, 2.0f);
  EXPECT_FLOAT_EQ(f.x, 0.0f);
  f = m.Contract(-1.0f);
  EXPECT_TRUE(f == 0.0f);
  m.bend = true;
  m.p3.Set(0.4f, 0.0f, 0.0f);
  EXPECT_NEAR(m.Length(), 0.4f + 0.5f, 1e-6f);   // 0.5 from p3 to IPprox, 0.4 from IPdist to p3
  f = m.Contract(3.0f);
  EXPECT_FLOAT_EQ(f.x, 3.0f);                     // toward p3, not toward IPprox
  EXPECT_FLOAT_EQ(f.z, 0.0f);
}

TEST(VEMuscleLaw, LinearMuscleGainAndThreePointSpeed) {
  VELinearMuscle m;
  m.gain = 5.0f;
  m.IPprox.Set(0.1f, 0.0f, 0.0f);
  m.IPdist = 0.0f;
  m.InitBuffs();
  EXPECT_FLOAT_EQ(m.Contract(0.5f).x, 2.5f);
  EXPECT_FLOAT_EQ(m.Contract(-0.5f).x, 0.0f);
  m.UpOld();                      // length 0.1 stored twice
  m.IPprox.x = 0.11f;
  m.UpOld();
  m.IPprox.x = 0.12f;             // lengths 0.1, 0.11, now 0.12
  EXPECT_NEAR(m.Speed(), 0.02f / (2.0f * 0.005f), 1e-3f);
  EXPECT_FLOAT_EQ(m.Old_Length(), m.Length());   // no delay
}

namespace {
VEHillMuscle* HillAt(float len) {
  auto* m = new VEHillMuscle;
  m->IPprox.Set(len, 0.0f, 0.0f);
  m->IPdist = 0.0f;
  m->InitBuffs();
  return m;
}
float HillForceAfter(VEHillMuscle& m, float stim, int steps) {
  float f = 0.0f;
  for (int i = 0; i < steps; ++i) { f = m.Contract(stim).x; m.UpOld(); }
  return f;
}
}  // namespace

TEST(VEMuscleLaw, HillSettlesAtTheRecruitedForceAndRestsWithoutStimulus) {
  // steady state at speed 0: M = rho (e^(c s) - 1), F = (f1 + f2 atan(f3)) M
  struct Case { float stim, want_m; };
  for (Case c : {Case{0.0f, 0.0f}, Case{0.005f, 15.0f * 0.750672f}, Case{0.01f, 15.0f * 2.063065f}}) {
    SCOPED_TRACE(c.stim);
    std::unique_ptr<VEHillMuscle> m(HillAt(0.12f));
    float f = HillForceAfter(*m, c.stim, 400);
    EXPECT_NEAR(m->M, c.want_m, 1e-3f * (1.0f + c.want_m));
    EXPECT_NEAR(f, (0.82f + 0.5f * std::atan(0.43f)) * c.want_m, 2e-3f * (1.0f + c.want_m));
  }
}

TEST(VEMuscleLaw, HillStaysFiniteAtTheLargestStimulusAndClipsAboveIt) {
  std::unique_ptr<VEHillMuscle> a(HillAt(0.12f)), b(HillAt(0.12f)), n(HillAt(0.12f));
  for (int i = 0; i < 5000; ++i) {
    float fa = a->Contract(8.0f).x;
    float fb = b->Contract(10.0f).x;
    float fn = n->Contract(std::nanf("")).x;
    ASSERT_TRUE(std::isfinite(a->M) && std::isfinite(a->dM) && std::isfinite(fa)) << "step " << i;
    ASSERT_FLOAT_EQ(fa, fb);
    ASSERT_FLOAT_EQ(fa, fn);
  }
  EXPECT_FLOAT_EQ(a->Contract(8.0f).x, VEHillMuscle::kMaxForce);
  // and it lets go again when the stimulus ends
  float f = HillForceAfter(*a, 0.0f, 400);
  EXPECT_NEAR(f, 0.0f, 1e-2f);
}

TEST(VEMuscleLaw, HillTauEditReachesTheFilter) {
  VEHillMuscle m;
  EXPECT_FLOAT_EQ(m.tau2, 0.015f * 0.015f);
  m.tau = 0.03f;
  m.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(m.tau2, 0.0009f);
}

TEST(VEMuscleLaw, HillBuffersHoldTheReflexDelay) {
  VEHillMuscle m;
  m.d = 0.0125f;                  // 2.5 steps of 5 ms: 3
  m.IPprox.Set(0.1f, 0.0f, 0.0f);
  m.IPdist = 0.0f;
  m.InitBuffs();
  EXPECT_EQ(m.d_steps, 3);
  EXPECT_EQ(m.len_buf.length, 3);
  EXPECT_FLOAT_EQ(m.Old_Length(), 0.1f);
  for (float x : {0.11f, 0.12f, 0.13f, 0.14f}) { m.IPprox.x = x; m.UpOld(); }
  EXPECT_FLOAT_EQ(m.Old_Length(), 0.12f);   // two appends before the newest
  EXPECT_NEAR(m.Old_Speed(), (0.12f - 0.11f) / 0.01f, 1e-3f);   // UpOld takes the speed after its append
  m.d = 0.025f;                             // an exact multiple of the step is not rounded up
  m.InitBuffs();
  EXPECT_EQ(m.d_steps, 5);
  m.d = 0.0f;                               // no delay: the current values, never an empty read
  m.InitBuffs();
  EXPECT_EQ(m.d_steps, 1);
  EXPECT_FLOAT_EQ(m.Old_Length(), 0.14f);
  EXPECT_FLOAT_EQ(m.Speed(), 0.0f);
}

// ------------------------------------------------------------------ lambda muscle

TEST(VELambdaMuscleLaw, ReflexDelayStepsAndCoContractionLimit) {
  struct Case { float delay, step; int want; };
  for (Case c : {Case{0.025f, 0.01f, 3}, Case{0.025f, 0.02f, 1}, Case{0.002f, 0.01f, 1}, Case{2.5f, 0.5f, 5}}) {
    SCOPED_TRACE(c.delay);
    VELambdaMuscle m;
    m.reflex_delay = c.delay;
    m.step_size = c.step;
    m.UpdateAfterEdit();
    EXPECT_EQ(m.reflex_delay_idx, c.want);
  }
  VELambdaMuscle m;
  m.co_contract_len = 0.1f;
  m.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(m.co_contract_len, 0.0475f);
}

TEST(VELambdaMuscleLaw, LengthsFromAnglesAndRestingLambdas) {
  VELambdaMuscle fl, ex;
  ex.muscle_type = VELambdaMuscle::EXTENSOR;
  EXPECT_FLOAT_EQ(fl.LenFmAngle(0.0f), 0.15f);
  EXPECT_FLOAT_EQ(ex.LenFmAngle(0.0f), 0.05f);
  fl.Init(0.01f, 0.3f, 0.5f, 0.0f);
  ex.Init(0.01f, 0.3f, 0.5f, 0.0f);
  EXPECT_FLOAT_EQ(fl.lambda, fl.LenFmAngle(0.3f));
  EXPECT_FLOAT_EQ(ex.lambda, ex.LenFmAngle(0.3f));
  EXPECT_FLOAT_EQ(fl.rest_len, 0.12f);
  EXPECT_FLOAT_EQ(fl.len, 0.1f);
  fl.SetTargAngle(0.3f, 0.5f);
  EXPECT_FLOAT_EQ(fl.lambda, fl.LenFmAngle(0.3f) - 0.5f * 0.04f);
  fl.SetTargAngle(2.0f, 3.0f);   // clipped
  EXPECT_FLOAT_EQ(fl.lambda_norm, 0.0f);
  EXPECT_FLOAT_EQ(fl.co_contract_pct, 1.0f);
}

TEST(VELambdaMuscleLaw, ActivationUsesTheLengthReflexDelayStepsOld) {
  // a long delay (2 s in 0.5 s steps): the old index, seconds minus one, read a 3-step-old entry
  for (float delay : {0.03f, 2.0f}) {
    SCOPED_TRACE(delay);
    VELambdaMuscle m;
    m.reflex_delay = delay;
    const float step = delay == 2.0f ? 0.5f : 0.01f;
    m.Init(step, 1.0f, 0.0f, 0.0f);   // lambda at the hi-stop length (0.05): every length stretches
    const int idx = m.reflex_delay_idx;
    ASSERT_EQ(idx, 4 - (delay == 0.03f));
    std::vector<float> lens, dlens;
    for (int k = 0; k < 12; ++k) {
      float ang = 0.05f * k;
      m.Compute_Force(ang);
      lens.push_back(m.len);
      dlens.push_back(m.dlen);
      if (k < idx) {
        EXPECT_FLOAT_EQ(m.act, 0.0f) << k;
      } else {
        EXPECT_NEAR(m.act, lens[k - idx] - m.lambda + m.vel_damp * dlens[k - idx], 1e-6f) << k;
      }
    }
  }
  // the recruitment and the force-velocity law on one value worked by hand
  VELambdaMuscle m;
  m.Init(0.015f, 1.0f, 1.0f, 0.0f);   // at lambda; ca_dt_cmp = 1: the filter passes at once
  m.reflex_delay_idx = 1;
  m.Compute_Force(1.0f - 0.5f);       // length 0.1: stretched 0.05 at 0.05/0.015 per second
  m.Compute_Force(1.0f - 0.5f);       // held: the delayed values are those of the stretch
  EXPECT_NEAR(m.act, 0.05f + m.vel_damp * 0.05f / 0.015f, 1e-5f);
  const float act = m.act;
  EXPECT_NEAR(m.m_act_force, 2.1f * (std::exp(11.2f * act) - 1.0f), 1e-5f);
  EXPECT_NEAR(m.force, (0.82f + 0.5f * std::atan(0.43f)) * m.m_act_force, 1e-5f);
  EXPECT_NEAR(m.torque, 0.04f * m.force, 1e-6f);
}

TEST(VELambdaMuscleLaw, TheFollowingBodyChangesOnlyItsLength) {
  VEScene sc;
  sc.world->gravity = 0.0f;
  VEBody* rod = sc.AddBody(VEBody::CAPSULE, 0.0f);
  rod->radius = 0.01f;
  rod->length = 0.1f;
  rod->init_lin_vel.Set(0.5f, 0.0f, 0.0f);
  sc.world->Init();
  sc.Steps(10);
  const taVector3f pos = rod->cur_pos;
  ASSERT_GT(pos.x, 0.02f);
  VELambdaMuscle m;
  m.muscle_obj = rod;
  m.Init(0.005f, 0.5f, 0.2f, 0.0f);
  m.Compute_Force(0.25f);
  EXPECT_FLOAT_EQ(rod->length, m.len);
  const dReal* p = dBodyGetPosition((dBodyID)rod->body_id);
  const dReal* v = dBodyGetLinearVel((dBodyID)rod->body_id);
  EXPECT_NEAR(p[0], pos.x, 1e-6);
  EXPECT_NEAR(v[0], 0.5, 1e-6);
  dReal r = 0, l = 0;
  dGeomCapsuleGetParams((dGeomID)rod->geom_id, &r, &l);
  EXPECT_NEAR(l, m.len - 2 * 0.01f, 1e-6);
  sc.Steps(10);
  EXPECT_GT(rod->cur_pos.x, pos.x + 0.02f);   // still moving
}
