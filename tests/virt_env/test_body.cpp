// Bodies: shapes and masses as ODE receives them, the long-axis correction, fixed bodies,
// the transforms, relative placement and the checks that keep bad values from ODE.
#include "ve_fixtures.h"

#include "MTRnd.h"

#include <ode/ode.h>

namespace {
// Signs are aligned by w alone, so this suits rotations well short of a half turn, where w stays
// clear of zero.
void ExpectQuat(const taQuaternion& q, const taQuaternion& want, double tol = 1e-4) {
  double s = (q.w * want.w < 0.0) ? -1.0 : 1.0;   // q and -q are the same rotation
  EXPECT_NEAR(q.w, s * want.w, tol); EXPECT_NEAR(q.x, s * want.x, tol);
  EXPECT_NEAR(q.y, s * want.y, tol); EXPECT_NEAR(q.z, s * want.z, tol);
}
}  // namespace

// The length of a capsule here is its full length, caps included, while ODE's capsule length
// covers just the cylinder between the caps. The test follows both a corrected and a borderline
// length down to the value ODE holds.
TEST(VEBodyShape, ShortCapsuleIsLengthenedAndODEGetsTheCylinderPart) {
  VEScene sc;
  taMsgCapture cap;
  VEBody* b = sc.obj->bodies.New(1);
  b->radius = 0.6f;
  b->UpdateAfterEdit();
  EXPECT_TRUE(cap.Contains("capsule length must be > 2 * radius!"));
  // The limit for radius 0.6 is 1.2; the correction goes to 1.1 times that limit, 1.32, so that
  // some cylinder remains.
  EXPECT_FLOAT_EQ(b->length, 1.32f);
  VEBody* c = sc.obj->bodies.New(1);
  c->radius = 0.5f;
  // Exactly 2 * radius, and with no UpdateAfterEdit call to lengthen it, so Init meets a cylinder
  // part of zero.
  c->length = 1.0f;
  sc.world->Init();
  dReal r, len;
  dGeomCapsuleGetParams((dGeomID)b->geom_id, &r, &len);
  // 1.32 - 2 * 0.6 = 0.12.
  EXPECT_NEAR(len, 0.12, 1e-5);
  dGeomCapsuleGetParams((dGeomID)c->geom_id, &r, &len);
  // 1.0 - 2 * 0.5 = 0, but ODE is given a tiny positive length instead of zero.
  EXPECT_NEAR(len, 1e-05, 1e-9);
}

TEST(VEBodyShape, LongAxisCorrectionTurnsCapsulesButNotBoxes) {
  VEScene sc;
  VEBody* cap = sc.obj->bodies.New(1);   // a new body: capsule along X
  VEBody* box = sc.AddBody(VEBody::BOX, 0.0f);
  sc.world->Init();
  taQuaternion want;
  // ODE builds capsules along Z. A turn of -90 degrees about Y carries Z onto -X, which lays the
  // capsule along the X axis.
  want.FromAxisAngle(0, 1, 0, -1.5708);
  ExpectQuat(cap->cur_quat, want);
  // The raw quaternion leaves the correction out, so an unrotated body still reads as the identity
  // there.
  ExpectQuat(cap->cur_quat_raw, taQuaternion(1, 0, 0, 0));
  ExpectQuat(box->cur_quat, taQuaternion(1, 0, 0, 0));
  // ODE itself must hold the corrected rotation; otherwise its geometry would lie along Z whatever
  // long_axis says.
  taQuaternion ode;
  ode.FromODE(dBodyGetQuaternion((dBodyID)cap->body_id));
  ExpectQuat(ode, want);
}

TEST(VEBodyShape, NoShapeAndNoCollideBodiesGetABodyAndTheirMassButNoGeometry) {
  VEScene sc;
  VEBody* ns = sc.AddBody(VEBody::NO_SHAPE, 0.0f);
  ns->mass = 2.5f;
  VEBody* nc = sc.AddBody(VEBody::SPHERE, 0.0f);
  nc->SetBodyFlag(VEBody::NO_COLLIDE);
  taMsgCapture cap;
  sc.world->Init();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // Both bodies take part in the dynamics but have no geom, so code that uses geom_id must allow
  // for null.
  for (VEBody* b : {ns, nc}) {
    EXPECT_NE(b->body_id, nullptr);
    EXPECT_EQ(b->geom_id, nullptr);
  }
  dMass m;
  dBodyGetMass((dBodyID)ns->body_id, &m);
  EXPECT_NEAR(m.mass, 2.5, 1e-6);   // a point-like mass, not a zero record
  EXPECT_GT(m.I[0], 0.0);
  // Stepping shows that the mass record is usable: the body falls under gravity and its position
  // stays a finite number.
  sc.Steps(10);
  EXPECT_TRUE(std::isfinite(ns->cur_pos.y));
  EXPECT_LT(ns->cur_pos.y, 0.0f);
}

TEST(VEBodyShape, FixedBodyHasAFixedJointUntilFixedIsCleared) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 1.0f);
  b->SetBodyFlag(VEBody::FIXED);
  // A starting velocity that a fixed body must not pass on to ODE; the check below expects 0, not
  // 3.
  b->init_lin_vel.x = 3.0f;
  sc.world->Init();
  ASSERT_NE(b->fixed_joint_id, nullptr);
  EXPECT_EQ(dJointGetBody((dJointID)b->fixed_joint_id, 0), (dBodyID)b->body_id);
  EXPECT_FLOAT_EQ((float)dBodyGetLinearVel((dBodyID)b->body_id)[0], 0.0f);
  b->ClearBodyFlag(VEBody::FIXED);
  // Clearing the flag changes only the setting. It takes another Init to drop the fixed joint and
  // release the body.
  b->Init();
  EXPECT_EQ(b->fixed_joint_id, nullptr);
}

TEST(VEBodyChecks, UnusableSizesMassesAndPosesAreReportedAndODEIsLeftAsItWas) {
  // Each row spoils one property of a body that was valid until then, so the message can only come
  // from that property. The lambdas capture nothing, which lets them convert to plain function
  // pointers.
  struct Case { const char* what; void (*spoil)(VEBody*); const char* msg; };
  const Case cases[] = {
      {"zero radius", [](VEBody* b) { b->radius = 0.0f; }, "must be numbers from 1e-6 to 1e9"},
      {"tiny radius", [](VEBody* b) { b->radius = 1e-30f; }, "must be numbers from 1e-6 to 1e9"},
      {"negative box", [](VEBody* b) { b->shape = VEBody::BOX; b->box.y = -1.0f; }, "must be numbers from 1e-6 to 1e9"},
      {"nan mass", [](VEBody* b) { b->mass = NAN; }, "mass must be positive and finite"},
      {"zero mass", [](VEBody* b) { b->mass = 0.0f; }, "mass must be positive and finite"},
      {"inf position", [](VEBody* b) { b->init_pos.x = INFINITY; }, "must be finite numbers"},
      {"far position", [](VEBody* b) { b->init_pos.z = 1e12f; }, "positions within 1e9"},
      {"huge radius", [](VEBody* b) { b->radius = 1e20f; }, "must be numbers from 1e-6 to 1e9"},
      {"bad long axis", [](VEBody* b) { b->shape = VEBody::CAPSULE; b->long_axis = (VEBody::LongAxis)0; }, "long_axis must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VEScene sc;
    VEBody* b = sc.AddBody(VEBody::SPHERE, 2.0f);
    // The first Init succeeds and gives ODE a known good state; the second one, after the
    // spoiling, must refuse without disturbing it.
    sc.world->Init();
    void* geom = b->geom_id;
    c.spoil(b);
    taMsgCapture cap;
    b->Init();
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    // The same geom as before: the values have to be checked before the old geometry is destroyed
    // or replaced.
    EXPECT_EQ(b->geom_id, geom);
    // The height from the first Init. For the two position rows this also shows that no part of
    // the bad pose reached ODE.
    EXPECT_FLOAT_EQ((float)dBodyGetPosition((dBodyID)b->body_id)[1], 2.0f);
  }
}

TEST(VEBodyTransforms, ScaleFollowsTheLongAxis) {
  VEBody cyl;
  cyl.shape = VEBody::CYLINDER;
  cyl.long_axis = VEBody::LONG_Y;
  // A factor of 0 for y or z stands for the x factor. Here the length along Y and the radius
  // across it are both scaled by 2.
  cyl.Scale(2, 0, 0);
  EXPECT_FLOAT_EQ(cyl.length, 2.0f);
  EXPECT_FLOAT_EQ(cyl.radius, 0.4f);
  VEBody box;
  box.shape = VEBody::BOX;
  box.Scale(2, 3, 0);
  EXPECT_FLOAT_EQ(box.box.x, 2.0f);
  EXPECT_FLOAT_EQ(box.box.y, 3.0f);
  // z was passed as 0 and ends up at 2 like x, while y keeps its own factor of 3.
  EXPECT_FLOAT_EQ(box.box.z, 2.0f);
}

TEST(VEBodyTransforms, RotateAxisRefusesAZeroAxisAndNormalisesAnAbsoluteOne) {
  VEBody b;
  b.shape = VEBody::BOX;
  taMsgCapture cap;
  b.RotateAxis(0, 0, 0, 1, true);
  EXPECT_TRUE(cap.Contains("must specify a non-zero axis!"));
  // The refused call must leave the rotation untouched, since a zero axis cannot be normalised.
  ExpectQuat(b.init_quat, taQuaternion(1, 0, 0, 0));
  b.RotateAxis(0, 0, 2, 1.5708f, true, true);   // a long axis still means 90 degrees
  taQuaternion want;
  want.FromAxisAngle(0, 0, 1, 1.5708);
  ExpectQuat(b.init_quat, want);
  // The Euler form has to be brought up to date together with the quaternion, as both describe the
  // same initial rotation.
  EXPECT_NEAR(b.init_euler.z, 1.5708f, 1e-4);
}

TEST(VEBodyTransforms, TranslateMovesTheBodiesPlacedRelativeToIt) {
  VEScene sc;
  VEBody* a = sc.AddBody(VEBody::BOX, 0.0f);
  VEBody* r = sc.AddBody(VEBody::BOX, 1.0f);
  r->init_rel = true;
  r->rel_body = a;
  // Relative placement takes effect here: rel_pos becomes r's position minus a's, 1 - 0 = 1 in y.
  r->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(r->rel_pos.y, 1.0f);   // derived once from the absolute placement
  a->Translate(2, 0, 0, true);
  // a now stands at (2, 0, 0); adding the kept offset (0, 1, 0) puts r at (2, 1, 0).
  EXPECT_FLOAT_EQ(r->init_pos.x, 2.0f);
  EXPECT_FLOAT_EQ(r->init_pos.y, 1.0f);
  sc.world->Init();
  a->Translate(0, 0, 1, false);   // current values: the relative body follows
  EXPECT_FLOAT_EQ(r->cur_pos.z, 1.0f);
  EXPECT_FLOAT_EQ(r->cur_pos.x, 2.0f);
  a->RotateAxis(0, 0, 1, 1.5708f, false);   // and turns round it
  // The quarter turn about Z takes the offset (0, 1, 0) to (-1, 0, 0), so from a at x = 2 the body
  // r lands at x = 1, y = 0.
  EXPECT_NEAR(r->cur_pos.x, 1.0f, 1e-4);
  EXPECT_NEAR(r->cur_pos.y, 0.0f, 1e-4);
}

TEST(VEBodyTransforms, RelativePlacementWithoutAReferenceOrInALoopIsRefused) {
  VEScene sc;
  VEBody* a = sc.AddBody(VEBody::BOX, 0.0f);
  VEBody* b = sc.AddBody(VEBody::BOX, 1.0f);
  {
    taMsgCapture cap;
    a->init_rel = true;
    a->UpdateAfterEdit();
    EXPECT_TRUE(cap.Contains("init_rel is on but rel_body is NULL"));
    EXPECT_TRUE(a->HasBodyFlag(VEBody::INIT_WAS_ABS));
  }
  // a is placed relative to b and b relative to a, so following the references would never reach
  // an absolute position.
  a->rel_body = b;
  b->init_rel = true;
  b->rel_body = a;
  taMsgCapture cap;
  b->init_pos.y = 5.0f;
  b->UpdateAfterEdit();
  EXPECT_TRUE(cap.Contains("form a loop")) << cap.Last();
  // The refusal keeps the position the user typed in rather than overwriting it with a derived
  // one.
  EXPECT_FLOAT_EQ(b->init_pos.y, 5.0f);
}

TEST(VEBodyForces, ForcesBeforeInitDoNothingAndAfterwardsPushTheBody) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 0.0f);
  // With gravity off, the applied force is the only thing that can change the velocity.
  b->ClearBodyFlag(VEBody::GRAVITY_ON);
  // This call must be dropped, not queued: a force of 1 kept until the first step would add 0.01
  // to the velocity, far outside the tolerance.
  b->AddForce(1, 0, 0);   // no ODE body yet
  sc.world->Init();
  b->AddForce(100, 0, 0);
  sc.world->Step();
  // 100 / 1 * 0.01 = 1.
  EXPECT_NEAR(b->cur_lin_vel.x, 1.0f, 1e-4);   // F/m * dt
  sc.world->Step();
  EXPECT_NEAR(b->cur_lin_vel.x, 1.0f, 1e-4);   // only for one step
}

TEST(VEBodyShape, CapsuleAndCylinderInertiaLiesAlongTheirGeometry) {
  // the turn of the long-axis correction lays the geometry along long_axis; the mass must
  // lie the same way, so the turn about the long axis is the easy one
  for (VEBody::Shape shp : {VEBody::CAPSULE, VEBody::CYLINDER}) {
    for (VEBody::LongAxis ax : {VEBody::LONG_X, VEBody::LONG_Y, VEBody::LONG_Z}) {
      SCOPED_TRACE(testing::Message() << shp << " " << ax);
      VEScene sc;
      VEBody* b = sc.AddBody(shp, 0.0f);
      b->radius = 0.05f;
      b->length = 1.0f;
      b->long_axis = ax;
      b->UpdateAfterEdit();
      sc.world->Init();
      dMass m;
      dBodyGetMass((dBodyID)b->body_id, &m);
      // The inertia tensor is held in the body's frame, so it has to be turned by this rotation
      // before it can be compared along world axes.
      const dReal* R = dBodyGetRotation((dBodyID)b->body_id);   // 3 x 4, by rows
      double Iw[3];   // world inertia about x, y, z: sum over R_ik I_kl R_il
      for (int a = 0; a < 3; ++a) {
        double s = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) s += R[a * 4 + k] * m.I[k * 4 + l] * R[a * 4 + l];
        Iw[a] = s;
      }
      // LONG_X, LONG_Y and LONG_Z count from 1, the array index from 0.
      int long_i = (int)ax - 1;
      for (int a = 0; a < 3; ++a) {
        if (a == long_i) continue;
        // For a uniform cylinder of unit mass the inertia is r^2 / 2 = 0.00125 about its length
        // and about 1 / 12 = 0.083 across it, so a factor of 5 leaves ample room yet fails if the
        // mass lies along the wrong axis.
        EXPECT_LT(Iw[long_i] * 5.0, Iw[a]) << "axis " << a;
      }
      dVector3 p;   // and the geometry's end lies along the same world axis
      // Half the length of 1.0 along the body's own Z. The body sits at the origin, so the result
      // is the offset itself; its sign is ignored because the correction may point Z down the
      // negative axis.
      dBodyGetRelPointPos((dBodyID)b->body_id, 0, 0, 0.5, p);
      EXPECT_NEAR(std::fabs(p[long_i]), 0.5, 1e-4);
    }
  }
}

TEST(VEBodyShape, ReadBackRotationFormsAgreeWithTheToolkitsConversions) {
  // the per-step conversion is the toolkit's, to float precision, all round the sphere
  MTRnd::GetRnd(-1);
  VEBody b;
  b.shape = VEBody::BOX;
  // The largest error over all samples is kept and checked once at the end, so a failure gives one
  // figure instead of thousands.
  double worst_e = 0.0, worst_a = 0.0;
  for (int i = 0; i < 20000; ++i) {
    auto u = [] { return 2.0 * MTRnd::GenRandRes53(-1) - 1.0; };
    b.cur_quat.Set(u(), u(), u(), u());
    // The bits of i choose the components, w first: i = 3 gives (0, 1, 0, 0), a half turn about X.
    // Random draws would practically never hit such exact values.
    if (i < 8) b.cur_quat.Set(i & 1 ? 0.0 : 1.0, i & 2 ? 1.0 : 0.0, i & 4 ? -1.0 : 0.0, 0.0);   // poles and axes
    b.UpdateCurRotFmQuat();
    taVector3f e;
    taAxisAngle aa;
    b.cur_quat.ToEulerVec(e);
    b.cur_quat.ToAxisAngle(aa);
    worst_e = std::max({worst_e, (double)std::fabs(e.x - b.cur_euler.x), (double)std::fabs(e.z - b.cur_euler.z),
                        (double)std::fabs(e.y - b.cur_euler.y)});
    worst_a = std::max({worst_a, (double)std::fabs(aa.rot - b.cur_rot.rot), (double)std::fabs(aa.x - b.cur_rot.x)});
  }
  EXPECT_LT(worst_e, 1e-5);   // float forms: Y near +-pi/2 is where float rounding shows most
  EXPECT_LT(worst_a, 1e-5);
}
