// Joints: the servo, type changes, joints across objects, the second hinge-2 angle, and the
// stop and motor arithmetic.
#include "ve_fixtures.h"

#include <ode/ode.h>

namespace {
// A one-unit arm hinged to a fixed base, with no gravity, so the servo works against the arm's
// inertia alone. The constructor does not call Init, which leaves a test free to change settings
// first.
struct HingeScene : VEScene {
  VEBody* base;
  VEBody* arm;
  VEJoint* j;
  HingeScene() {
    world->gravity = 0.0f;
    base = AddBody(VEBody::BOX, 0.0f);
    base->SetBodyFlag(VEBody::FIXED);
    arm = AddBody(VEBody::BOX, 0.0f);
    // Half the arm's length of 1.0, so that its near end lies at the base's centre.
    arm->init_pos.x = 0.5f;
    arm->box.x = 1.0f; arm->box.y = 0.1f; arm->box.z = 0.1f;
    base->box = 0.1f;
    j = obj->joints.New(1);
    j->body1 = base; j->body2 = arm;
    j->joint_type = VEJoint::HINGE;
    // The hinge turns about Z, so the arm swings in the XY plane.
    j->axis.x = 0.0f; j->axis.z = 1.0f;
    j->stops.lo = -1.0f; j->stops.hi = 1.0f;
    j->motor.gain = 20.0f;
    j->motor.f_max = 10.0f;
  }
};
}  // namespace

TEST(VEJointServo, HingeServoReachesItsTargetWithinTheStops) {
  struct Case { float target, want; };
  // The third target lies beyond the upper stop of 1.0, so the arm must come to rest at the stop.
  for (Case c : {Case{0.5f, 0.5f}, Case{-0.7f, -0.7f}, Case{1.5f, 1.0f}}) {
    SCOPED_TRACE(c.target);
    HingeScene sc;
    sc.world->Init();
    ASSERT_NE(sc.j->joint_id, nullptr);
    // At angle 0 between stops -1 and 1: (0 + 1) / 2 = 0.5.
    EXPECT_FLOAT_EQ(sc.j->pos_norm, 0.5f);
    sc.j->ApplyServo(c.target);
    sc.Steps(300);
    EXPECT_NEAR(sc.j->pos, c.want, 0.03f);
    // The range is 2, so a target of 0.5 normalises to 0.75 and an error in the angle counts half.
    EXPECT_NEAR(sc.j->pos_norm, (c.want + 1.0f) / 2.0f, 0.02f);
  }
}

TEST(VEJointLifecycle, ATypeChangeRemakesTheJoint) {
  HingeScene sc;
  sc.world->Init();
  ASSERT_EQ(dJointGetType((dJointID)sc.j->joint_id), dJointTypeHinge);
  sc.j->joint_type = VEJoint::SLIDER;
  // An ODE joint cannot change its type, so Init has to make a new one in place of the hinge.
  sc.j->Init();
  ASSERT_NE(sc.j->joint_id, nullptr);
  EXPECT_EQ(dJointGetType((dJointID)sc.j->joint_id), dJointTypeSlider);
  EXPECT_TRUE(sc.j->IsCurType());
  sc.j->stops.stops_on = false;
  sc.j->Init();
  // ODE takes an infinite limit as no stop at all, so switching stops off must overwrite the old
  // finite value.
  EXPECT_TRUE(std::isinf(dJointGetSliderParam((dJointID)sc.j->joint_id, dParamHiStop)));
}

TEST(VEJointLifecycle, AJointToABodyOfALaterObjectIsMade) {
  VEScene sc;
  VEObject* torso_obj = sc.world->objects.New(1);   // comes after the arm's object
  VEBody* hand = sc.AddBody(VEBody::SPHERE, 0.0f);
  VEBody* torso = torso_obj->bodies.New(1);
  torso->shape = VEBody::BOX;
  torso->init_pos.x = 1.0f;
  VEJoint* shoulder = sc.obj->joints.New(1);
  shoulder->body1 = torso; shoulder->body2 = hand;
  taMsgCapture cap;
  // The joint's object comes before the torso's, so the bodies of both objects must exist before
  // this joint is made.
  sc.world->Init();
  EXPECT_NE(shoulder->joint_id, nullptr);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

TEST(VEJointLifecycle, AJointThatCannotBeMadeSaysWhy) {
  VEScene sc;
  VEBody* a = sc.AddBody(VEBody::SPHERE, 0.0f);
  VEJoint* j1 = sc.obj->joints.New(1);
  j1->body1 = a;   // no body2
  VEJoint* j2 = sc.obj->joints.New(1);
  j2->body1 = a; j2->body2 = a;
  VEJoint* j3 = sc.obj->joints.New(1);
  VEBody* b = sc.AddBody(VEBody::SPHERE, 1.0f);
  j3->body1 = a; j3->body2 = b;
  j3->axis = 0.0f;   // ODE cannot normalise it
  taMsgCapture cap;
  sc.world->Init();
  // Each of the three joints fails for a different reason, and one failure must not keep the
  // others from being reported.
  EXPECT_TRUE(cap.Contains("body2 of joint MUST be specified and already exist"));
  EXPECT_TRUE(cap.Contains("body1 and body2 must be two different bodies"));
  EXPECT_TRUE(cap.Contains("axis must be a non-zero, finite vector"));
  EXPECT_EQ(j1->joint_id, nullptr);
  EXPECT_EQ(j2->joint_id, nullptr);
}

TEST(VEJointProbes, HingeTwoReadsItsSecondAngle) {
  VEScene sc;
  sc.world->gravity = 0.0f;
  VEBody* chassis = sc.AddBody(VEBody::BOX, 0.0f);
  chassis->SetBodyFlag(VEBody::FIXED);
  VEBody* wheel = sc.AddBody(VEBody::SPHERE, 0.0f);
  wheel->init_pos.x = 0.5f;
  VEJoint* j = sc.obj->joints.New(1);
  j->body1 = chassis; j->body2 = wheel;
  j->joint_type = VEJoint::HINGE2;
  // The first axis steers about Y and the second spins the wheel about X; they must not be
  // parallel.
  j->axis.x = 0; j->axis.y = 1; j->axis.z = 0;
  j->axis2.x = 1; j->axis2.y = 0; j->axis2.z = 0;
  // The wheel has to turn freely, without a stop ending the spin.
  j->stops2.stops_on = false;
  sc.world->Init();
  // No force on the steering axis; a speed of 2 with force limit 5 on the wheel axis.
  j->ApplyMotor(0.0f, 0.0f, 2.0f, 5.0f);
  sc.Steps(50);
  EXPECT_NEAR(j->vel2, 2.0f, 1e-3);
  // 50 steps of 0.01 at a rate of 2 give an angle of 1.0.
  EXPECT_NEAR(j->pos2, 1.0f, 0.01f);   // the angle follows the spinning wheel, in the rate's sense
  j->motor2.gain = 20.0f;
  j->motor2.f_max = 5.0f;
  j->motor.gain = 20.0f;
  j->motor.f_max = 5.0f;
  j->ApplyServo(0.3f, 0.4f);           // so both servos come to rest on their targets
  sc.Steps(200);
  EXPECT_NEAR(j->pos2, 0.4f, 0.02f);
  EXPECT_NEAR(j->pos, 0.3f, 0.02f);
}

TEST(VEJointArithmetic, StopsServoTargetsAndMotorSwitches) {
  VEJointStops s;
  s.lo = 1.0f; s.hi = 1.0f;
  // Equal stops leave a range of zero; the result is 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(s.Normalize(3.0f), 0.0f);
  s.lo = -1.0f; s.hi = 3.0f;
  // -1 + 0.5 * (3 - -1) = 1.
  EXPECT_FLOAT_EQ(s.Project(0.5f), 1.0f);
  struct Case { float norm, want; };
  HingeScene sc;
  sc.world->Init();
  // Servo targets stay 1% of the range inside the stops: with a range of 2 that is 0.02, so 0 maps
  // to -0.98. An input of 1.5 is clipped and ends at 0.98.
  for (Case c : {Case{0.0f, -0.98f}, Case{1.5f, 0.98f}, Case{0.5f, 0.0f}}) {
    sc.j->ApplyServoNorm(c.norm);
    EXPECT_NEAR(sc.j->motor.trg_pos, c.want, 1e-6) << c.norm;
    EXPECT_TRUE(sc.j->motor.servo_on);
  }
  // A force limit of 0 switches the motor off whatever the speed, and a motor command also ends
  // servo control.
  sc.j->ApplyMotor(1.0f, 0.0f);
  EXPECT_FALSE(sc.j->motor.motor_on);
  EXPECT_FALSE(sc.j->motor.servo_on);
  EXPECT_FALSE(sc.j->motor2.servo_on);
  sc.j->motor2.servo_on = true;
  sc.j->motor.motor_on = true;
  sc.j->motor.servo_on = true;
  sc.j->ClearJointFlag(VEJoint::FEEDBACK);
  // The edit must undo two settings made by hand above: the servo on an axis a hinge lacks, and
  // the cleared FEEDBACK flag while a servo is on.
  sc.j->UpdateAfterEdit();
  EXPECT_FALSE(sc.j->motor2.servo_on);   // a hinge has one axis
  EXPECT_TRUE(sc.j->HasJointFlag(VEJoint::FEEDBACK));
}

TEST(VEJointProbes, FeedbackGivesTheForceThatHoldsAHangingBody) {
  VEScene sc;
  VEBody* top = sc.AddBody(VEBody::SPHERE, 2.0f);
  top->SetBodyFlag(VEBody::FIXED);
  VEBody* bob = sc.AddBody(VEBody::SPHERE, 1.0f);
  bob->mass = 2.0f;
  VEJoint* j = sc.obj->joints.New(1);
  j->body1 = top; j->body2 = bob;
  j->joint_type = VEJoint::BALL;
  sc.world->Init();
  sc.Steps(50);
  // The bob's weight, 2 * 9.81 = 19.62, pointing up because cur_force2 is the force on body2.
  EXPECT_NEAR(j->cur_force2.y, 2.0f * 9.81f, 0.05f);   // the joint holds the bob up
  EXPECT_NEAR(bob->cur_pos.y, 1.0f, 1e-3);
  j->ClearJointFlag(VEJoint::FEEDBACK);
  // Zeroed by hand so that any later read-back would show up as a non-zero value.
  j->cur_force2 = 0.0f;
  sc.Steps(2);
  EXPECT_FLOAT_EQ(j->cur_force2.y, 0.0f);   // no read-back without FEEDBACK
}
