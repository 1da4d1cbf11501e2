// The muscle-driven joint: its type repairs, target arithmetic, co-contraction braking, the
// start at the angle ODE reports, and a joint holding and changing posture under gravity.
#include "ve_fixtures.h"

#include "VEMuscleJoint.h"

namespace {
// a rod (0.3 m, 1 kg) hinged at a fixed base about z, gravity along -y, with muscles strong
// enough to hold it (m_mag 100 over a 0.2 m length range)
struct MuscleJointScene : VEScene {
  VEBody* base;
  VEBody* rod;
  VEMuscleJoint* j;
  explicit MuscleJointScene(bool gravity = true) {
    if (!gravity) world->gravity = 0.0f;
    base = AddBody(VEBody::BOX, 0.0f);
    base->box = 0.05f;
    base->SetBodyFlag(VEBody::FIXED);
    rod = AddBody(VEBody::BOX, 0.0f);
    rod->box.Set(0.3f, 0.04f, 0.04f);
    rod->mass = 1.0f;
    rod->init_pos.x = 0.15f;
    if (gravity) rod->SetBodyFlag(VEBody::GRAVITY_ON);
    rod->UpdateAfterEdit();
    j = static_cast<VEMuscleJoint*>(obj->joints.New(1, VEMuscleJoint::StatTypeDef()));
    j->body1 = base;
    j->body2 = rod;
    j->anchor.Set(0.0f, 0.0f, 0.0f);
    j->axis.Set(0.0f, 0.0f, 1.0f);
    j->stops.lo = -1.0f;
    j->stops.hi = 1.0f;
    for (VELambdaMuscle* m : {&j->flexor, &j->extensor}) {
      m->m_mag = 100.0f;
      m->len_range.Set(0.05f, 0.25f);
    }
    j->UpdateAfterEdit();
  }
};
}  // namespace

TEST(VEMuscleJointEdit, ForbiddenTypesBecomeHingeAndFeedbackStaysOn) {
  MuscleJointScene sc;
  taMsgCapture cap;
  sc.j->joint_type = VEJoint::BALL;
  sc.j->ClearJointFlag(VEJoint::FEEDBACK);
  sc.j->UpdateAfterEdit();
  EXPECT_EQ(sc.j->joint_type, VEJoint::HINGE);
  EXPECT_TRUE(cap.Contains("cannot use BALL or NO_JOINT joint_types for muscle joint -- setting to HINGE"));
  EXPECT_TRUE(sc.j->HasJointFlag(VEJoint::FEEDBACK));
  EXPECT_FALSE(sc.j->stops2.stops_on);
  EXPECT_FALSE(sc.j->motor2.motor_on);
  sc.j->joint_type = VEJoint::UNIVERSAL;
  sc.j->UpdateAfterEdit();
  EXPECT_TRUE(sc.j->stops2.stops_on);
  EXPECT_TRUE(sc.j->motor2.motor_on);
  EXPECT_FLOAT_EQ(sc.j->extensor.moment_arm, -0.04f);
}

TEST(VEMuscleJointEdit, TargetsAreNormalisedToTheStops) {
  MuscleJointScene sc;
  sc.j->SetTargAngle(0.5f, 0.3f);
  EXPECT_FLOAT_EQ(sc.j->targ_norm_angle, 0.75f);
  EXPECT_FLOAT_EQ(sc.j->co_contract_pct, 0.3f);
  EXPECT_FLOAT_EQ(sc.j->flexor.lambda_norm, 0.25f);   // a flexor shortens as the angle rises
  EXPECT_FLOAT_EQ(sc.j->extensor.lambda_norm, 0.75f);
  sc.j->SetTargNormAngle(1.0f, 0.5f);
  EXPECT_FLOAT_EQ(sc.j->targ_angle, 1.0f);
  EXPECT_FLOAT_EQ(sc.j->targ_angle2, 0.0f);           // one axis: the second targets stay
}

TEST(VEMuscleJointForce, CoContractionBrakesOnlyWhenBothMusclesPull) {
  for (float cc : {0.0f, 0.5f}) {
    SCOPED_TRACE(cc);
    MuscleJointScene sc(false);
    sc.world->Init();
    sc.j->SetTargAngle(0.0f, cc);   // the joint is at its target
    sc.Steps(20);
    const float ft = sc.j->flexor.torque, et = sc.j->extensor.torque;
    if (cc == 0.0f) {
      EXPECT_LE(std::min(ft, -et), 0.0f);
      EXPECT_FALSE(sc.j->motor.motor_on);
    } else {
      EXPECT_GT(ft, 0.0f);
      EXPECT_LT(et, 0.0f);
      EXPECT_TRUE(sc.j->motor.motor_on);
      EXPECT_FLOAT_EQ(sc.j->motor.f_max, std::min(ft, -et));
    }
    EXPECT_FALSE(sc.j->motor2.motor_on);   // one axis: no second pair
    EXPECT_FLOAT_EQ(sc.j->flexor2.force, 0.0f);
  }
}

TEST(VEMuscleJointForce, TwoAxisJointsDriveTheirSecondPair) {
  MuscleJointScene sc(false);
  sc.j->joint_type = VEJoint::UNIVERSAL;
  sc.j->axis.Set(0.0f, 0.0f, 1.0f);
  sc.j->axis2.Set(0.0f, 1.0f, 0.0f);
  sc.j->stops2.lo = -1.0f;
  sc.j->stops2.hi = 1.0f;
  for (VELambdaMuscle* m : {&sc.j->flexor2, &sc.j->extensor2}) {
    m->m_mag = 100.0f;
    m->len_range.Set(0.05f, 0.25f);
  }
  sc.j->UpdateAfterEdit();
  sc.world->Init();
  EXPECT_FLOAT_EQ(sc.j->flexor2.len, sc.j->flexor2.LenFmAngle(0.5f));   // initialised at the second angle
  sc.j->SetTargAngle(0.0f, 0.5f, 0.4f);
  EXPECT_FLOAT_EQ(sc.j->targ_norm_angle2, 0.7f);
  sc.Steps(600);
  EXPECT_NEAR(sc.j->pos2, 0.4f, 0.05f);
  EXPECT_NEAR(sc.j->pos, 0.0f, 0.05f);
  EXPECT_TRUE(sc.j->motor2.motor_on);   // co-contraction brakes the second axis too
}

TEST(VEMuscleJointForce, InitStartsTheMusclesAtTheAngleODEReports) {
  MuscleJointScene sc(false);
  sc.world->Init();
  sc.j->SetTargAngle(0.6f, 0.5f);
  sc.Steps(400);
  const float angle = sc.j->pos;
  ASSERT_GT(angle, 0.3f);
  sc.j->SetJointFlag(VEJoint::NO_INIT_ATTACH);   // keeps ODE's attachment: the angle stays
  sc.j->Init();
  EXPECT_NEAR(sc.j->pos, angle, 1e-3f);
  EXPECT_NEAR(sc.j->flexor.len, sc.j->flexor.LenFmAngle(sc.j->stops.Normalize(angle)), 1e-5f);
  EXPECT_NEAR(sc.j->extensor.len, sc.j->extensor.LenFmAngle(sc.j->stops.Normalize(angle)), 1e-5f);
}

TEST(VEMuscleJointForce, HoldsItsTargetAgainstGravityAndFollowsANewOne) {
  MuscleJointScene sc;
  sc.world->Init();
  for (float target : {0.4f, -0.3f}) {
    SCOPED_TRACE(target);
    sc.j->SetTargAngle(target, 0.5f);
    sc.Steps(600);
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < 100; ++i) {   // held still, not oscillating
      sc.world->Step();
      lo = std::min(lo, sc.j->pos);
      hi = std::max(hi, sc.j->pos);
    }
    // gravity turns the rod toward positive angles: it settles a little past its target
    EXPECT_NEAR(sc.j->pos, target, 0.15f);
    EXPECT_GE(sc.j->pos, target);
    EXPECT_LT(hi - lo, 0.01f);
  }
}
