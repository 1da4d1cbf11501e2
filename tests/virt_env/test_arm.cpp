// The arm's structure and geometry, posing, targets and insertion points: what ConfigArm
// builds for both up axes and both muscle geometries, forward kinematics of SetPose, the
// inverse kinematics of MoveToTarget in all four quadrants, and the insertion-point spheres.
#include "arm_fixture.h"

#include "VECamera.h"
#include "VEHillMuscle.h"
#include "VELight.h"
#include "VELinearMuscle.h"
#include "VESpace.h"
#include "VEStatic.h"
#include "VETexture.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"
#include "MTRnd.h"

#include <ode/ode.h>

namespace {
// p in the arm's frame from the Z-up right-arm tables
taVector3f Frame(const VEArm& a, taVector3f p) {
  // Y-up swaps the two upright axes of a table point, since the tables are written with z as
  // height. The swap must come before any mirroring and leaves x alone.
  if (a.up_axis == VEArm::Y) p = taVector3f(p.x, p.z, p.y);
  // The tables fit a Z-up right arm as they stand. Either a left arm or the Y-up swap mirrors x,
  // and the two together cancel. For a Y-up right arm (-0.05, -0.01, 0) becomes (0.05, 0, -0.01),
  // while a Y-up left arm keeps x at -0.05.
  if ((a.up_axis == VEArm::Y) == (a.arm_side == VEArm::RIGHT_ARM)) p.x = -p.x;
  return p;
}
// The tolerance applies to each component separately, not to the distance, and a tolerance of 0
// demands exact equality.
void ExpectNear(const taVector3f& a, const taVector3f& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(VEArmStructure, DefaultLengths) {
  VEArmLengths l;
  EXPECT_FLOAT_EQ(l.La, 0.32f);
  EXPECT_FLOAT_EQ(l.Lf, 0.33f);
  EXPECT_FLOAT_EQ(l.Ltot, 0.65f);
  VEArmDelays d;
  // The step counts are derived from the millisecond fields here, so an edit to eff_ms, pro_ms or
  // vis_ms has no effect on them until this runs again.
  d.UpdateAfterEdit();
  EXPECT_EQ(d.pro_st, 7);
  EXPECT_EQ(d.vis_st, 30);
  EXPECT_EQ(d.eff_st, 1);
  // With 5 ms steps, 35 gives 7, 12 gives 2.4 cut to 2, and 2 gives 0.4, which is raised to the
  // minimum of 1. A count of 1 stands for no delay because the value just stored is the one read
  // back.
  d.eff_ms = 35.0f; d.pro_ms = 12.0f; d.vis_ms = 2.0f;   // truncated; below a step: no delay
  d.UpdateAfterEdit();
  EXPECT_EQ(d.eff_st, 7);
  EXPECT_EQ(d.pro_st, 2);
  EXPECT_EQ(d.vis_st, 1);
}

TEST(VEArmStructure, ConfigArmBuildsBodiesJointsAndMusclesOfEachGeometry) {
  struct Case { VEArm::UpAxis up; VEArm::MuscGeo geo; VEArm::ArmSide side; int n_musc; };
  // Both up axes appear with both geometries, and the left arm once under each axis, so the
  // mirroring in Frame is tried in all its four combinations. The new geometry has 12 muscles and
  // the old one 11.
  for (Case c : {Case{VEArm::Y, VEArm::NEW_GEO, VEArm::RIGHT_ARM, 12}, Case{VEArm::Z, VEArm::NEW_GEO, VEArm::RIGHT_ARM, 12},
                 Case{VEArm::Y, VEArm::OLD_GEO, VEArm::RIGHT_ARM, 11}, Case{VEArm::Z, VEArm::OLD_GEO, VEArm::LEFT_ARM, 11},
                 Case{VEArm::Y, VEArm::NEW_GEO, VEArm::LEFT_ARM, 12}}) {
    SCOPED_TRACE(testing::Message() << "up " << c.up << " geo " << c.geo << " side " << c.side);
    taMsgCapture cap;
    // The message capture is opened first so that anything reported while the scene configures its
    // arm is counted below.
    ArmScene sc(c.up, c.geo, c.side);
    VEArm* a = sc.arm;
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    // These are ASSERTs because the checks that follow index straight into the body, joint and
    // muscle lists.
    ASSERT_TRUE(a->CheckArm());
    ASSERT_EQ(a->bodies.size, 3);
    ASSERT_EQ(a->joints.size, 3);
    EXPECT_EQ(a->n_musc, c.n_musc);
    EXPECT_EQ(a->muscles.size, c.n_musc);
    EXPECT_TRUE(a->muscles.FastEl(0)->InheritsFrom(VELinearMuscle::StatTypeDef()));
    // the shoulder sits on the torso's top corner, 0.07 beyond its side
    const taVector3f b = sc.torso->box;
    const bool zup = c.up == VEArm::Z;
    // The shoulder's side follows the same parity as the mirroring in Frame: +x for a Z-up right
    // arm or a Y-up left arm, -x for the other two. A torso 0.3 wide would put it 0.15 + 0.07 =
    // 0.22 from the torso's centre.
    const float side = (c.side == VEArm::RIGHT_ARM) == zup ? 1.0f : -1.0f;
    const taVector3f sh = sc.torso->init_pos + (zup ? taVector3f(side * (b.x / 2 + 0.07f), 0, b.z / 2)
                                                    : taVector3f(side * (b.x / 2 + 0.07f), b.y / 2, 0));
    ExpectNear(a->should_loc, sh, 1e-6f);
    // bodies hang straight down from it, capsules along the vertical axis
    const VEArmLengths& L = a->alens;
    // Depths of the three body centres below the shoulder. Each adds the full lengths and gaps of
    // the segments above it to the middle of its own segment, so a changed gap moves everything
    // beneath it.
    const float down[3] = {L.humerus_mid, L.humerus + L.ulna_mid + L.elbow_gap,
                           L.humerus + L.ulna + L.elbow_gap + L.wrist_gap + L.hand_mid};
    const char* names[3] = {"Humerus", "Ulna", "Hand"};
    for (int i = 0; i < 3; ++i) {
      VEBody* bd = a->bodies.FastEl(i);
      EXPECT_EQ(bd->name, names[i]);
      EXPECT_EQ(bd->shape, VEBody::CAPSULE);
      EXPECT_EQ(bd->long_axis, zup ? VEBody::LONG_Z : VEBody::LONG_Y);
      ExpectNear(bd->cur_pos, sh - sc.Up(down[i]), 1e-5f);
      EXPECT_NE(bd->body_id, nullptr);
    }
    EXPECT_EQ(a->joints.FastEl(0)->joint_type, VEJoint::BALL);
    EXPECT_EQ(a->joints.FastEl(0)->body1.ptr(), sc.torso);
    EXPECT_EQ(a->joints.FastEl(1)->joint_type, VEJoint::HINGE);
    EXPECT_EQ(a->joints.FastEl(2)->joint_type, VEJoint::FIXED);
    for (int i = 0; i < 3; ++i) EXPECT_NE(a->joints.FastEl(i)->joint_id, nullptr);
    // The anchor is measured from the humerus's own centre, not from the shoulder: half the
    // humerus down to its end, then half the elbow gap. Measured from the shoulder it would be a
    // further humerus_mid lower.
    ExpectNear(a->joints.FastEl(1)->anchor, sc.Up(-(L.humerus_mid + L.elbow_gap_mid)), 1e-6f);
    // insertion points of the hanging arm: the tables in the arm's frame
    const bool old = c.geo == VEArm::OLD_GEO;
    // Index of the third muscle from the end, 8 of 11 or 9 of 12. From here on the two geometries
    // are expected to share their insertion points, so one set of numbers serves both.
    const int J = old ? 8 : 9;
    VEMuscle* m0 = a->muscles.FastEl(0);
    ExpectNear(m0->IPprox, Frame(*a, old ? taVector3f(-0.05f, 0, 0) : taVector3f(-0.05f, -0.01f, 0)), 1e-6f);
    ExpectNear(m0->IPdist, Frame(*a, old ? taVector3f(0.02f, 0, -0.05f) : taVector3f(0.015f, -0.01f, -0.05f)), 1e-4f);
    // This muscle starts near the shoulder and ends 0.05 past the upper arm's length La, so it
    // spans shoulder and elbow, and its length depends on both.
    VEMuscle* mj = a->muscles.FastEl(J);
    ExpectNear(mj->IPprox, Frame(*a, taVector3f(-0.02f, 0.02f, 0.01f)), 1e-6f);
    ExpectNear(mj->IPdist, Frame(*a, taVector3f(0, 0.015f, -L.La - 0.05f)), 1e-4f);
    // The last muscle starts 0.15 down the upper arm and ends 0.04 past La, so it crosses the
    // elbow alone.
    VEMuscle* ml = a->muscles.FastEl(J + 2);
    ExpectNear(ml->IPprox, Frame(*a, taVector3f(0, 0.015f, -0.15f)), 1e-4f);
    ExpectNear(ml->IPdist, Frame(*a, taVector3f(-0.01f, 0.015f, -L.La - 0.04f)), 1e-4f);
    // every length within its range at rest
    for (int i = 0; i < a->n_musc; ++i) {
      EXPECT_LT(a->min_lens.el[i], a->max_lens.el[i]) << i;
      // A normalised length is (length - min_lens) * spans, so a factor that is not finite would
      // spoil the normalised lengths of that muscle.
      EXPECT_TRUE(std::isfinite(a->spans.el[i])) << i;
    }
  }
}

// Swapping two axes or mirroring x preserves distances, so the ranges must agree between the axes.
// A difference would mean that one axis turns the arm or bends a muscle path differently.
TEST(VEArmStructure, LengthRangesAreTheSameForEitherUpAxis) {
  for (VEArm::MuscGeo geo : {VEArm::OLD_GEO, VEArm::NEW_GEO})
    for (VEArm::ArmSide side : {VEArm::RIGHT_ARM, VEArm::LEFT_ARM}) {
      SCOPED_TRACE(testing::Message() << "geo " << geo << " side " << side);
      ArmScene y(VEArm::Y, geo, side), z(VEArm::Z, geo, side);
      for (int i = 0; i < y.arm->n_musc; ++i) {
        EXPECT_NEAR(y.arm->max_lens.el[i], z.arm->max_lens.el[i], 1e-5f) << i;
        EXPECT_NEAR(y.arm->min_lens.el[i], z.arm->min_lens.el[i], 1e-5f) << i;
        EXPECT_NEAR(y.arm->rest_lens.el[i], z.arm->rest_lens.el[i], 1e-5f) << i;
        EXPECT_LT(y.arm->min_lens.el[i], y.arm->max_lens.el[i]) << i;
      }
    }
}

TEST(VEArmStructure, ChecksAndTheTorso) {
  // The last argument leaves the arm unconfigured, so the checks below meet an arm with no bodies
  // or muscles.
  ArmScene sc(VEArm::Y, VEArm::NEW_GEO, VEArm::RIGHT_ARM, false);
  taMsgCapture cap;
  sc.arm->torso = nullptr;
  EXPECT_FALSE(sc.arm->ConfigArm());
  EXPECT_TRUE(cap.Contains("torso not set -- must specify a body in another object to serve as the torso before running ConfigArm"));
  EXPECT_FALSE(sc.arm->CheckArm(true));
  // Clearing here makes sure the two messages looked for next come from the following CheckArm
  // call and not from an earlier one.
  cap.Clear();
  EXPECT_FALSE(sc.arm->CheckArm());
  EXPECT_TRUE(cap.Contains("number of bodies < N_ARM_BODIES -- run ConfigArm"));
  EXPECT_TRUE(cap.Contains("number of muscles doesn't match number of insertion points -- run ConfigArm"));
  float_Matrix l;
  // On an arm that is not built the call fails but still sizes the output to the 12 muscles of the
  // geometry. The size therefore says nothing about success, and callers must look at the return
  // value.
  EXPECT_FALSE(sc.arm->AngToLengths(l, 0, 0, 0, 0));
  EXPECT_EQ(l.size, 12);
  // switching the geometry without configuring keeps what was built
  sc.arm->torso = sc.torso;
  ASSERT_TRUE(sc.arm->ConfigArm());
  // A new musc_geo takes hold at the next ConfigArm. If UpdateAfterEdit alone switched to the
  // 11-muscle tables, they would no longer match the 12 muscles already built and CheckArm would
  // fail.
  sc.arm->musc_geo = VEArm::OLD_GEO;
  sc.arm->UpdateAfterEdit();
  EXPECT_EQ(sc.arm->n_musc, 12);
  EXPECT_TRUE(sc.arm->CheckArm());
}

TEST(VEArmStructure, ConfiguringTheArmLeavesTheRestOfTheWorldAlone) {
  ArmScene sc;
  VEBody* ball = sc.body_obj->bodies.New(1, nullptr, "Ball");
  ball->shape = VEBody::SPHERE;
  ball->radius = 0.05f;
  ball->init_pos.Set(2.0f, 3.0f, 0.0f);
  ball->UpdateAfterEdit();
  // The ball was added after the scene was built, so the world is initialised again to give it a
  // physics body before stepping.
  sc.world->Init();
  sc.Steps(40);
  const float y = ball->cur_pos.y;
  ASSERT_LT(y, 2.95f);   // falling
  ASSERT_TRUE(sc.arm->ConfigArm());
  // Position is compared both in the VEBody and in ODE, since either could be reset without the
  // other. Had ConfigArm initialised the whole world, the ball would be back at its initial height
  // of 3.
  EXPECT_FLOAT_EQ(ball->cur_pos.y, y);
  EXPECT_NEAR(dBodyGetPosition((dBodyID)ball->body_id)[1], y, 1e-5);
  // The velocity shows that the ball's motion survived too: a body made anew at the same place
  // would be at rest.
  EXPECT_LT(dBodyGetLinearVel((dBodyID)ball->body_id)[1], -0.5);
}

TEST(VEArmGeometry, BenderWrapsAndRefusesDegenerateLines) {
  ArmScene sc(VEArm::Z);
  // The 7s are a marker: Bender must leave its output alone when it returns false.
  taVector3f p3(7, 7, 7);
  // a line along x at z = 0.05; a path from below to below on the far side does not wrap
  EXPECT_FALSE(sc.arm->Bender(p3, taVector3f(0, -0.1f, -0.1f), taVector3f(0, -0.1f, -0.2f),
                              taVector3f(-0.1f, 0, 0.05f), taVector3f(0.1f, 0, 0.05f)));
  EXPECT_EQ(p3.x, 7.0f);
  // a line of no length, and a, c on a sphere about the line's nearest point (G = 0)
  EXPECT_FALSE(sc.arm->Bender(p3, taVector3f(0, 0, 0), taVector3f(0, 0.1f, 0.1f), taVector3f(0.1f, 0, 0),
                              taVector3f(0.1f, 0, 0)));
  float_Matrix l;
  // Sixteen poses, with b used for both beta and delta. They include the straight hanging arm,
  // where all angles are 0, and turns close to a half circle. One NaN or non-positive length in
  // any muscle stops the test.
  for (float a : {0.0f, 0.7f, 1.5f, 3.0f})
    for (float b : {0.0f, 0.5f, 1.5f, 2.5f}) {
      ASSERT_TRUE(sc.arm->AngToLengths(l, a, b, -a, b));
      for (int i = 0; i < l.size; ++i) ASSERT_TRUE(std::isfinite(l.el[i]) && l.el[i] > 0.0f) << a << " " << b << " " << i;
    }
}

// Bender from a script gives what the C++ call gives, the wrapping point included; and the
// world's reference types are declarable by their names
TEST(VEArmGeometry, BenderAndTheReferenceTypesFromAScript) {
  ArmScene sc(VEArm::Z);
  const taVector3f pa(0, -0.1f, -0.1f), p1(-0.1f, 0, 0.05f), p2(0.1f, 0, 0.05f);
  // a path that wraps: the first end point of a few whose muscle crosses the line
  taVector3f pc, want(7, 7, 7);
  bool wraps = false;
  // The first of these 20 end points that wraps is kept. Once wraps is set, the short circuit
  // skips Bender for the rest, and w starts afresh for each candidate so that want holds just the
  // winner's output.
  for (float y : {0.2f, 0.1f, -0.2f, 0.3f})
    for (float z : {0.2f, 0.1f, 0.0f, -0.1f, -0.2f}) {
      taVector3f w(7, 7, 7);
      if (wraps || !sc.arm->Bender(w, pa, taVector3f(0, y, z), p1, p2)) continue;
      wraps = true;
      pc = taVector3f(0, y, z);
      want = w;
    }
  // Without a wrapping example the comparison with the script would prove nothing, so the test
  // stops here.
  ASSERT_TRUE(wraps);
  // The script gets pointers to these objects and writes p3_obj in place. They are declared before
  // the host, so they outlive it.
  taVector3f a_obj(pa), c_obj(pc), p1_obj(p1), p2_obj(p2), p3_obj(7, 7, 7), far_obj(0, -0.1f, -0.2f);
  ZscStandaloneHost host;
  host.AddVar("arm", VEArm::StatTypeDef(), Variant((taBase*)sc.arm));
  for (auto& v : std::initializer_list<std::pair<const char*, taVector3f*>>{
           {"a", &a_obj}, {"c", &c_obj}, {"p1", &p1_obj}, {"p2", &p2_obj}, {"p3", &p3_obj}, {"far", &far_obj}})
    host.AddVar(v.first, taVector3f::StatTypeDef(), Variant((taBase*)v.second));
  taMsgCapture cap;
  {
    ZscScript s;
    // Both calls share p3: the first wraps and sets it, the second uses the end point that misses
    // and must not touch it. Adding a bool to a String appends its text, hence "truefalse".
    ASSERT_TRUE(s.Compile("bool w = arm.Bender(p3, a, c, p1, p2); bool n = arm.Bender(p3, a, far, p1, p2); return String(w) + n;", &host))
        << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), taString("truefalse"));
    EXPECT_EQ(p3_obj, want) << "set by the wrap, kept by the miss";
  }

  struct Ref { const char* name; TypeDef* td; TypeDef* pointee; };
  const Ref refs[] = {
      {"VEWorldRef", TypeOf<VEWorldRef>(), VEWorld::StatTypeDef()},
      {"VEObjectRef", TypeOf<VEObjectRef>(), VEObject::StatTypeDef()},
      {"VEBodyRef", TypeOf<VEBodyRef>(), VEBody::StatTypeDef()},
      {"VEJointRef", TypeOf<VEJointRef>(), VEJoint::StatTypeDef()},
      {"VESpaceRef", TypeOf<VESpaceRef>(), VESpace::StatTypeDef()},
      {"VEStaticRef", TypeOf<VEStaticRef>(), VEStatic::StatTypeDef()},
      {"VECameraRef", TypeOf<VECameraRef>(), VECamera::StatTypeDef()},
      {"VELightRef", TypeOf<VELightRef>(), VELight::StatTypeDef()},
      {"VETextureRef", TypeOf<VETextureRef>(), VETexture::StatTypeDef()},
      {"VEArmRef", TypeOf<VEArmRef>(), VEArm::StatTypeDef()},
      {"VEMuscleRef", TypeOf<VEMuscleRef>(), VEMuscle::StatTypeDef()},
      {"VELinearMuscleRef", TypeOf<VELinearMuscleRef>(), VELinearMuscle::StatTypeDef()},
      {"VEHillMuscleRef", TypeOf<VEHillMuscleRef>(), VEHillMuscle::StatTypeDef()},
  };
  for (const Ref& r : refs) {
    SCOPED_TRACE(r.name);
    // The lookup by name must yield the very TypeDef that TypeOf gives in C++. Two separate
    // definitions under one name could otherwise look right while naming different types.
    TypeDef* td = TypeDef::FindGlobalTypeName(r.name);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td, r.td);
    EXPECT_EQ(td->pointee, r.pointee);
    EXPECT_TRUE(td->options.Has("SMART_POINTER"));
  }
  ZscScript s;
  // Assigning from GetWorld, from list elements and from a host variable exercises the conversion
  // into reference types, and the untouched cam shows that a reference starts out as NULL.
  ASSERT_TRUE(s.Compile("VEArmRef ar = arm; VEWorldRef w = ar.GetWorld(); VEObjectRef o = w.objects[0]; "
                        "VEBodyRef b = o.bodies[0]; VEMuscleRef m = ar.muscles[0]; VECameraRef cam; "
                        "return w.name + \" \" + b.name + \" \" + (m != NULL) + (cam == NULL);",
                        &host))
      << cap.Last();
  ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(s.return_value().toString(), taString("World Torso truetrue"));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

// The outputs are not confined to 0..1. The zero vector gives 0.1 in z, and going down by the full
// arm length of 0.65 lowers that by 1.0 to -0.9.
TEST(VEArmGeometry, HandPosNormOfTheShoulderAndBelowIt) {
  ArmScene sc(VEArm::Z);
  taVector3f n;
  sc.arm->HandPosNorm(n, taVector3f(0, 0, 0));
  ExpectNear(n, taVector3f(0.5f, 0.5f, 0.1f), 1e-6f);
  sc.arm->HandPosNorm(n, taVector3f(0, 0, -0.65f));
  EXPECT_FLOAT_EQ(n.z, -0.9f);
}

// ------------------------------------------------------------------ posing and targets

namespace {
// the hand's centre by forward kinematics, from the lengths and the four angles
taVector3f ForwardHand(const VEArm& a, float alpha, float beta, float gamma, float delta) {
  // Computed apart from the arm's own bodies, as an independent reference. The order is fixed:
  // bend the forearm at the elbow, add the upper arm, turn both at the shoulder, then move to the
  // shoulder's place. With all angles 0 the hand hangs La + Lf below it.
  taQuaternion q, e;
  taVector3f f;
  if (a.up_axis == VEArm::Z) {
    q.FromEulerZXZ(gamma, beta, alpha);                 // Rz(alpha) Rx(beta) Rz(gamma)
    e.FromAxisAngle(1, 0, 0, delta);
    f.Set(0, 0, -a.alens.Lf);
  } else {
    q.FromEulerYXY(alpha, beta, gamma);                 // Ry(gamma) Rx(beta) Ry(alpha)
    // The sign flips because exchanging y and z reverses the sense of a turn about x. At a right
    // angle the Z-up forearm (0, 0, -Lf) goes to (0, Lf, 0) and the Y-up one (0, -Lf, 0) to (0, 0,
    // Lf), which is forward in both.
    e.FromAxisAngle(1, 0, 0, -delta);
    f.Set(0, -a.alens.Lf, 0);
  }
  e.RotateVec(f);
  f += a.up_axis == VEArm::Z ? taVector3f(0, 0, -a.alens.La) : taVector3f(0, -a.alens.La, 0);
  q.RotateVec(f);
  return a.should_loc + f;
}
}  // namespace

TEST(VEArmPose, SetPosePutsTheHandWhereForwardKinematicsSays) {
  for (VEArm::UpAxis up : {VEArm::Y, VEArm::Z}) {
    SCOPED_TRACE(up);
    ArmScene sc(up);
    VEArm* a = sc.arm;
    ASSERT_TRUE(a->SetPose(0.4f, 0.8f, -0.3f, 0.9f));
    // The expected values use the angles SetPose recorded in init_angs, so the bodies and the
    // recorded pose are checked against each other.
    const VEArmAngles& g = a->init_angs;
    ExpectNear(a->bodies.FastEl(VEArm::HAND)->cur_pos, ForwardHand(*a, g.alpha, g.beta, g.gamma, g.delta), 1e-5f);
    // the bodies turned with R: the insertion points give the lengths of the pose, and the
    // angles read back from the bodies are the pose's
    float_Matrix want;
    ASSERT_TRUE(a->AngToLengths(want, g.alpha, g.beta, g.gamma, g.delta));
    // Two routes to one number: Length() works from the muscles' current insertion points,
    // AngToLengths from the angles alone. They part if the bodies turn without their insertion
    // points.
    for (int i = 0; i < a->n_musc; ++i) EXPECT_NEAR(a->muscles.FastEl(i)->Length(), want.el[i], 1e-4f) << i;
    EXPECT_NEAR(a->cur_angs.elbow, 0.9f, 1e-4f);
    EXPECT_NEAR(a->cur_angs.abduction, 0.8f, 1e-4f);
    EXPECT_NEAR(a->joints.FastEl(VEArm::ELBOW)->pos, 0.9f, 1e-4f);
  }
}

TEST(VEArmPose, MoveToTargetReachesAllFourQuadrantsAndRefusesTheUnreachable) {
  for (VEArm::UpAxis up : {VEArm::Y, VEArm::Z}) {
    for (float sx : {1.0f, -1.0f})
      for (float sh : {1.0f, -1.0f}) {
        SCOPED_TRACE(testing::Message() << "up " << up << " x " << sx << " horizontal " << sh);
        // A new scene for each quadrant keeps the previous pose from influencing the next
        // solution.
        ArmScene sc(up);
        // shoulder-relative: 0.25 sideways, 0.3 ahead or behind, 0.2 down
        const taVector3f rel = up == VEArm::Z ? taVector3f(0.25f * sx, 0.3f * sh, -0.2f)
                                              : taVector3f(0.25f * sx, -0.2f, 0.3f * sh);
        taMsgCapture cap;
        // MoveToTarget takes a point relative to the shoulder, whereas TargetLengths takes world
        // coordinates. This one lies about 0.44 away, within the reach of 0.65.
        ASSERT_TRUE(sc.arm->MoveToTarget(rel.x, rel.y, rel.z));
        EXPECT_EQ(cap.errors() + cap.warnings(), 0) << cap.Last();
        ExpectNear(sc.arm->bodies.FastEl(VEArm::HAND)->cur_pos, sc.arm->should_loc + rel, 1e-4f);
        // and it stays there in the physics (the joints hold the pose)
        ExpectNear(sc.arm->hand_pos_rel, rel, 1e-4f);
      }
    ArmScene sc(up);
    taMsgCapture cap;
    const taVector3f before = sc.arm->bodies.FastEl(VEArm::HAND)->cur_pos;
    // This point is about 0.71 from the shoulder, beyond 0.65. A refusal must leave the hand where
    // it was.
    EXPECT_FALSE(sc.arm->MoveToTarget(0.5f, 0.5f, 0.0f));
    EXPECT_TRUE(cap.Contains("target is out of reach"));
    ExpectNear(sc.arm->bodies.FastEl(VEArm::HAND)->cur_pos, before, 1e-7f);
  }
  // a long upper arm and a short forearm cannot fold back to a point near the shoulder: the
  // angles' cosines fall outside [-1, 1]; targets get finite (clamped) angles, moves refuse
  ArmScene sc(VEArm::Z);
  ASSERT_TRUE(sc.arm->ConfigArm(0.5f, 0.015f, 0.05f));
  const taVector3f t = sc.arm->should_loc + taVector3f(0.0f, 0.2f, 0.0f);
  // The same point is accepted here and refused by MoveToTarget below, so a true result from
  // TargetLengths does not mean that the hand can get there.
  ASSERT_TRUE(sc.arm->TargetLengths(t.x, t.y, t.z));
  EXPECT_TRUE(std::isfinite(sc.arm->targ_angs.delta) && std::isfinite(sc.arm->targ_angs.beta));
  for (int i = 0; i < sc.arm->n_musc; ++i) EXPECT_TRUE(std::isfinite(sc.arm->targ_lens.el[i])) << i;
  taMsgCapture cap;
  EXPECT_FALSE(sc.arm->MoveToTarget(0.0f, 0.2f, 0.0f));
  EXPECT_TRUE(cap.Contains("target is out of reach"));
}

TEST(VEArmPose, TargetLengthsSetsOnlyTheTarget) {
  ArmScene sc(VEArm::Z);
  VEArm* a = sc.arm;
  // Starting from a bent pose makes the target's angles differ from the current ones, so a target
  // written into init_angs or cur_angs would show.
  ASSERT_TRUE(a->SetPose(0.0f, 0.5f, 0.0f, 0.5f));
  const taVector3f hand = a->bodies.FastEl(VEArm::HAND)->cur_pos;
  const float init_elbow = a->init_angs.elbow, cur_elbow = a->cur_angs.elbow;
  const taVector3f trg = a->should_loc + taVector3f(0.2f, 0.3f, -0.1f);
  ASSERT_TRUE(a->TargetLengths(trg.x, trg.y, trg.z));
  ExpectNear(a->bodies.FastEl(VEArm::HAND)->cur_pos, hand, 0.0f);
  EXPECT_EQ(a->init_angs.elbow, init_elbow);
  EXPECT_EQ(a->cur_angs.elbow, cur_elbow);
  ExpectNear(a->targ_pos_abs, trg, 1e-6f);
  EXPECT_NEAR(a->targ_rel_d, std::sqrt(0.04f + 0.09f + 0.01f), 1e-6f);
  // the target lengths are those of the pose that puts the hand on the target
  ExpectNear(ForwardHand(*a, a->targ_angs.alpha, a->targ_angs.beta, a->targ_angs.gamma, a->targ_angs.delta), trg, 1e-4f);
  for (int i = 0; i < a->n_musc; ++i)
    EXPECT_FLOAT_EQ(a->targ_lens_norm.el[i], (a->targ_lens.el[i] - a->min_lens.el[i]) * a->spans.el[i]);
  // straight below the shoulder: nudged off the singular direction, no NaN
  ASSERT_TRUE(a->TargetLengths(a->should_loc.x, a->should_loc.y, a->should_loc.z - 0.5f));
  EXPECT_TRUE(std::isfinite(a->targ_angs.alpha));
  for (int i = 0; i < a->n_musc; ++i) EXPECT_TRUE(std::isfinite(a->targ_lens.el[i]));
  // at exactly Ltot the target is rescaled (the bound is exclusive)
  ASSERT_TRUE(a->TargetLengths(a->should_loc.x + 0.65f, a->should_loc.y, a->should_loc.z));
  EXPECT_NEAR(a->targ_pos_rel.Mag(), 0.65f * 0.9f, 1e-5f);
  ASSERT_TRUE(a->TargetLengths(a->should_loc.x + 0.1001f, a->should_loc.y, a->should_loc.z));
  EXPECT_NEAR(a->targ_pos_rel.Mag(), 0.1001f, 1e-5f);   // 0.1 itself is in range
}

TEST(VEArmPose, NoisyTargetsTurnOnlyTheAzimuth) {
  ArmScene sc(VEArm::Y);
  VEArm* a = sc.arm;
  const taVector3f t = a->should_loc + taVector3f(0.2f, -0.3f, 0.2f);
  ASSERT_TRUE(a->TargetLengths(t.x, t.y, t.z));
  // A copy, because each noisy call below overwrites targ_angs.
  const VEArmAngles plain = a->targ_angs;
  MTRnd::GetRnd(-1)->seed(11);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(a->NoisyTargetLengths(t.x, t.y, t.z));
    const float dg = a->targ_angs.gamma - plain.gamma;
    // The noise lies between -2.512 and 4.082 - 2.512 = 1.570, so it is not centred on zero. In
    // the Y-up arm gamma is the outermost turn, about the vertical, which is why beta and delta
    // can stay exactly as they were.
    EXPECT_GE(dg, -2.512f - 1e-5f);
    EXPECT_LT(dg, 4.082f - 2.512f);
    EXPECT_FLOAT_EQ(a->targ_angs.beta, plain.beta);
    EXPECT_FLOAT_EQ(a->targ_angs.delta, plain.delta);
    for (int k = 0; k < a->n_musc; ++k) ASSERT_TRUE(std::isfinite(a->targ_lens_norm.el[k]));
  }
}

TEST(VEArmPose, RandomTargetsAreReachable) {
  ArmScene sc(VEArm::Z);
  MTRnd::GetRnd(-1)->seed(7);
  for (int i = 0; i < 50; ++i) {
    float x, y, z;
    sc.arm->GetRandomTarget(x, y, z);
    // The random point comes back in world coordinates, so the shoulder is subtracted first. Its
    // distance must fall between 0.2 and 0.9 of the arm length, 0.13 to 0.585.
    const float d = (taVector3f(x, y, z) - sc.arm->should_loc).Mag();
    EXPECT_GE(d, 0.2f * 0.65f - 1e-5f);
    EXPECT_LE(d, 0.9f * 0.65f + 1e-5f);
  }
}

TEST(VEArmPose, InsertionPointSpheresAreKinematicMarkers) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->show_ips = VEArm::IP_MUSC;
  // The change of show_ips is acted on during a step. Two spheres for each of the 12 muscles then
  // follow the arm's three bodies in the same list.
  sc.Steps(1);
  ASSERT_EQ(a->bodies.size, 3 + 24);
  // Muscle i has its proximal sphere at 3 + 2 * i and its distal one right after, so index 14 is
  // the distal end of muscle 5.
  VEBody* s = a->bodies.FastEl(3 + 2 * 5 + 1);
  EXPECT_EQ(s->name, "ip_5_d");
  ASSERT_NE(s->body_id, nullptr);
  EXPECT_TRUE(dBodyIsKinematic((dBodyID)s->body_id));
  EXPECT_TRUE(s->HasBodyFlag(VEBody::NO_COLLIDE));
  EXPECT_FALSE(s->HasBodyFlag(VEBody::GRAVITY_ON));
  void* id = s->body_id;
  sc.Steps(50);
  EXPECT_EQ(s->body_id, id);   // moved, not re-made
  // Insertion points are kept relative to the shoulder, while body positions are in the world,
  // hence the added should_loc.
  ExpectNear(s->cur_pos, a->muscles.FastEl(5)->IPdist + a->should_loc, 1e-5f);
  const dReal* p = dBodyGetPosition((dBodyID)s->body_id);
  EXPECT_NEAR(p[1], s->cur_pos.y, 1e-5);
  // coloured by muscle number: two muscles, two colours
  EXPECT_NE(a->bodies.FastEl(3)->color, a->bodies.FastEl(3 + 2 * 11)->color);
  // Switching the markers off likewise waits for a step, which removes the 24 spheres and leaves
  // humerus, ulna and hand.
  a->show_ips = VEArm::NO_IPS;
  sc.Steps(1);
  EXPECT_EQ(a->bodies.size, 3);
}
