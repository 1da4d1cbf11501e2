// The world: stepping against the integrator's closed form, handles across Init, contacts,
// the space re-make, edits that clamp, the grid and the ODE handlers' messages.
#include "ve_fixtures.h"

#include <ode/ode.h>

#include <cstdarg>

TEST(VEWorldStep, FallingSphereFollowsTheSemiImplicitEulerClosedForm) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 10.0f);
  sc.world->Init();
  // Summing the velocities k*g*dt for k = 1 to n gives the n(n+1)/2 below. At step 50 that is v =
  // -4.905 and y = 8.749; the continuous formula would give 8.774, far outside the tolerance, so
  // the test tells the two apart.
  const double g = -9.81, dt = 0.01;
  for (int n = 1; n <= 50; ++n) {
    sc.world->Step();
    // velocity first, then position from the new velocity
    double v = n * g * dt;
    double y = 10.0 + g * dt * dt * n * (n + 1) / 2.0;
    // ASSERT stops at the first step that is off, since later positions build on it and would fail
    // as well.
    ASSERT_NEAR(b->cur_lin_vel.y, v, 1e-4) << "step " << n;
    ASSERT_NEAR(b->cur_pos.y, y, 1e-4) << "step " << n;
  }
  EXPECT_FLOAT_EQ(b->cur_pos.x, 0.0f);
}

TEST(VEWorldStep, FixedAndGravityOffBodiesStayPut) {
  struct Case { const char* what; int set_flags; int clear_flags; };
  // Each row changes one thing from the default body; a mask of 0 sets or clears nothing.
  const Case cases[] = {
      {"fixed", VEBody::FIXED, 0},
      {"gravity off", 0, VEBody::GRAVITY_ON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VEScene sc;
    VEBody* b = sc.AddBody(VEBody::BOX, 2.0f);
    b->SetBodyFlag(c.set_flags);
    b->ClearBodyFlag(c.clear_flags);
    sc.world->Init();
    // This is one second at the default step of 0.01, in which a free body would fall nearly 5 m.
    sc.Steps(100);
    EXPECT_NEAR(b->cur_pos.y, 2.0f, 1e-5);
    EXPECT_NEAR(b->cur_lin_vel.y, 0.0f, 1e-5);
  }
}

TEST(VEWorldStep, StepBeforeInitChangesNothingAndSaysCallInitOnceUntilTheNextInit) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 3.0f);
  taMsgCapture cap;
  // Five steps are taken so that a message given per step would show up as five.
  sc.Steps(5);
  ASSERT_EQ(cap.msgs.size(), 1u);   // a program stepping on is told once
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.msgs[0].text.contains("Step")) << cap.msgs[0].text;
  EXPECT_TRUE(cap.msgs[0].text.contains("-- call Init first")) << cap.msgs[0].text;
  EXPECT_EQ(sc.world->world_id, nullptr);
  EXPECT_EQ(b->body_id, nullptr);
  // The body was placed at y = 3 through its initial position. Init is what copies that into
  // cur_pos, so it still reads 0.
  EXPECT_EQ(b->cur_pos.y, 0.0f);   // never pushed or read
  // after an Init the world steps in silence; once its physics is gone it is said again
  sc.world->Init();
  sc.Steps(5);
  EXPECT_EQ(cap.msgs.size(), 1u);
  EXPECT_LT(b->cur_pos.y, 3.0f);
  // The Init above has made the notice ready again, so the three steps after this add one error to
  // the first, not three.
  sc.world->DestroyODE();
  sc.Steps(3);
  EXPECT_EQ(cap.errors(), 2);
}

TEST(VEWorldInit, InitTwiceKeepsTheHandlesAndPutsBodiesBack) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 5.0f);
  sc.world->Init();
  // The handles are kept as plain pointers to compare after the second Init, which should reuse
  // the ODE objects and not make new ones.
  void* w = sc.world->world_id; void* s = sc.world->space_id; void* c = sc.world->cgp_id;
  void* bid = b->body_id;
  sc.Steps(20);
  // Twenty steps drop the sphere by about 0.21, to 4.79, so there is a real displacement for Init
  // to undo.
  ASSERT_LT(b->cur_pos.y, 4.9f);
  sc.world->Init();
  EXPECT_EQ(sc.world->world_id, w);
  EXPECT_EQ(sc.world->space_id, s);
  EXPECT_EQ(sc.world->cgp_id, c);
  EXPECT_EQ(b->body_id, bid);
  EXPECT_FLOAT_EQ(b->cur_pos.y, 5.0f);
  // ODE's own state is checked next to cur_pos: resetting only the copy would let the next Step
  // bring the old position and speed back.
  EXPECT_FLOAT_EQ((float)dBodyGetPosition((dBodyID)b->body_id)[1], 5.0f);
  EXPECT_FLOAT_EQ((float)dBodyGetLinearVel((dBodyID)b->body_id)[1], 0.0f);
  // This reference names the item being set up, for use in ODE's error reports, and is cleared
  // once Init is through.
  EXPECT_EQ(VEWorld::last_to_set_ode.ptr(), nullptr);
}

TEST(VEWorldInit, QuickIterationsReachODE) {
  VEScene sc;
  sc.world->step_type = VEWorld::QUICK_STEP;
  // 37 differs from ODE's default of 20, so a setting that is not passed on would be noticed.
  sc.world->quick_iters = 37;
  sc.world->Init();
  EXPECT_EQ(dWorldGetQuickStepNumIterations((dWorldID)sc.world->world_id), 37);
}

TEST(VEWorldContacts, BallOnAPlaneRestsAndBouncesOnlyWithBounce) {
  struct Case { float bounce; bool bounces; };
  for (Case c : {Case{0.0f, false}, Case{0.8f, true}}) {
    SCOPED_TRACE(c.bounce);
    VEScene sc;
    VEBody* b = sc.AddBody(VEBody::SPHERE, 1.0f);
    b->surface.bounce = c.bounce;
    sc.AddPlane(0.0f);
    sc.world->Init();
    float rebound = 0.0f;   // highest point after the first touch
    bool touched = false;
    for (int i = 0; i < 400; ++i) {
      sc.world->Step();
      // The sphere's radius is 0.1, so a centre below 0.11 is within 0.01 of touching the plane.
      touched = touched || b->cur_pos.y < 0.11f;
      // Heights count only after the touch; otherwise the starting height of 1.0 would pass for a
      // rebound.
      if (touched) rebound = std::max(rebound, b->cur_pos.y);
    }
    ASSERT_TRUE(touched);
    if (c.bounces) {
      // The fall is 0.9 m. Keeping 0.8 of the speed would ideally return 0.64 of that, a top near
      // 0.68, so 0.3 leaves a wide margin for losses in the contact.
      EXPECT_GT(rebound, 0.3f);
    } else {
      EXPECT_LT(rebound, 0.13f);   // contact correction may lift it a little, no real bounce
      EXPECT_NEAR(b->cur_pos.y, 0.1f, 0.01f);   // resting on the plane at its radius
      EXPECT_NEAR(b->cur_lin_vel.y, 0.0f, 0.05f);
    }
    EXPECT_GT(b->cur_pos.y, 0.05f);   // never through the plane
  }
}

TEST(VEWorldContacts, SidesCombineAsTheSmallerFrictionAndTheSofterSide) {
  // a box sliding on a frictionless plane keeps its speed; on a rough one it stops
  for (float fr : {0.0f, 1.0f}) {
    SCOPED_TRACE(fr);
    VEScene sc;
    VEBody* b = sc.AddBody(VEBody::BOX, 0.5f);
    b->box = 0.2f;
    b->init_lin_vel.x = 2.0f;
    // The body's own friction is made huge so that the plane's value is the smaller of the two and
    // decides the outcome.
    b->surface.friction = 1e22f;
    VEStatic* p = sc.AddPlane(0.0f);
    p->surface.friction = fr;
    sc.world->Init();
    // The 1.5 s cover the drop of 0.4 m, about 0.3 s, and the slide: with friction 1 the box slows
    // at about g and loses its 2 m/s in some 0.2 s.
    sc.Steps(150);
    if (fr == 0.0f) EXPECT_NEAR(b->cur_lin_vel.x, 2.0f, 0.05f);
    else EXPECT_NEAR(b->cur_lin_vel.x, 0.0f, 0.05f);
  }
}

TEST(VEWorldInit, SpaceTypeChangeOnAPopulatedWorldRemakesMembersAndStepsOn) {
  VEScene sc;
  std::vector<VEBody*> boxes;
  for (int i = 0; i < 6; ++i) {
    // The centres are 0.3 apart and the boxes 0.2 wide, so they start as a column with gaps of 0.1
    // and do not overlap.
    VEBody* b = sc.AddBody(VEBody::BOX, 0.5f + 0.3f * i);
    b->box = 0.2f;
    boxes.push_back(b);
  }
  VEJoint* j = sc.obj->joints.New(1);
  j->body1 = boxes[0]; j->body2 = boxes[1]; j->joint_type = VEJoint::BALL;
  sc.AddPlane();
  sc.world->space_type = VEWorld::SIMPLE_SPACE;
  // This first Init fills a simple space with live geometries; without it the later change of type
  // would have nothing to re-make.
  sc.world->Init();
  sc.Steps(30);
  void* old_obj_space = sc.obj->space_id;
  sc.world->space_type = VEWorld::HASH_SPACE;
  // An ODE space cannot change its type, so this Init has to make a new one and bring the members
  // into it.
  sc.world->Init();
  EXPECT_EQ(sc.world->created_space_type, VEWorld::HASH_SPACE);
  EXPECT_EQ(dSpaceGetClass((dSpaceID)sc.world->space_id), dHashSpaceClass);
  ASSERT_NE(sc.obj->space_id, nullptr);
  // In ODE a space is itself a geometry, which is why it can be cast and asked for its parent. The
  // object's space and the static space must both hang in the new world space, not in the one that
  // was replaced.
  EXPECT_EQ(dGeomGetSpace((dGeomID)sc.obj->space_id), (dSpaceID)sc.world->space_id);
  EXPECT_EQ(dGeomGetSpace((dGeomID)sc.spc->space_id), (dSpaceID)sc.world->space_id);
  (void)old_obj_space;
  EXPECT_NE(j->joint_id, nullptr);
  // Stepping on puts the re-made members to use: a geometry left out of the new space would no
  // longer meet the plane and its box would fall through.
  sc.Steps(200);
  for (VEBody* b : boxes) EXPECT_GT(b->cur_pos.y, 0.05f);   // still on the plane
}

TEST(VEWorldEdits, ParameterEditsClampToODEsRanges) {
  struct Case { int cols_in, cols_out; float erp_in, erp_out, cfm_in, cfm_out; };
  // The rows hit the upper limit, the lower limit and values inside the range. Contact points stop
  // at 64, erp stays within 0.01 to 0.99 and cfm within 1e-9 to 1. A negative count becomes 1,
  // while 0 is accepted and kept.
  const Case cases[] = {
      {100, 64, 0.0f, 0.01f, 0.0f, 1e-9f},
      {-5, 1, 1.0f, 0.99f, 2.0f, 1.0f},
      {0, 0, 0.5f, 0.5f, 0.001f, 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols_in);
    // The world is never initialised: the clamping happens in UpdateAfterEdit and needs no ODE
    // objects.
    VEWorld w;
    w.ode_params.max_col_pts = c.cols_in;
    w.ode_params.erp = c.erp_in;
    w.ode_params.cfm = c.cfm_in;
    w.UpdateAfterEdit();
    EXPECT_EQ(w.ode_params.max_col_pts, c.cols_out);
    EXPECT_FLOAT_EQ(w.ode_params.erp, c.erp_out);
    EXPECT_FLOAT_EQ(w.ode_params.cfm, c.cfm_out);
  }
}

TEST(VEWorldGrid, SnapValRoundsToTheNearestGridPointBothSigns) {
  struct Case { float v, g, want; };
  // 0.12 / 0.05 = 2.4 rounds to 2 steps, or 0.10, and 0.13 gives 2.6, so 3 steps. The negative
  // rows catch adding 0.5 and cutting off the fraction: -2.4 would become -1.9 and then -1, or
  // -0.05 in place of -0.10. A grid of 0 returns the value as it is, which also avoids dividing by
  // it.
  const Case cases[] = {
      {0.12f, 0.05f, 0.10f}, {0.13f, 0.05f, 0.15f}, {-0.07f, 0.05f, -0.05f},
      {-0.12f, 0.05f, -0.10f}, {0.3f, 0.0f, 0.3f},
  };
  for (const Case& c : cases) EXPECT_NEAR(VEWorld::SnapVal(c.v, c.g), c.want, 1e-6) << c.v;
}

TEST(VEWorldChecks, UnusableSettingsAreReportedBeforeTheyReachODE) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 1.0f);
  sc.world->Init();
  {
    taMsgCapture cap;
    // The field is written without UpdateAfterEdit, so Step has to check the value itself before
    // ODE gets it.
    sc.world->stepsize = 0.0f;
    sc.world->Step();
    EXPECT_TRUE(cap.Contains("stepsize must be a positive number")) << cap.Last();
    EXPECT_FLOAT_EQ(b->cur_pos.y, 1.0f);
    // The good step size is put back so that the next block has only the hash levels wrong.
    sc.world->stepsize = 0.01f;
  }
  {
    taMsgCapture cap;
    // The minimum of 5 lies above the maximum of -2. The check is made in Init, where the levels
    // would go to the hash space.
    sc.world->hash_levels.Set(5, -2);
    sc.world->Init();
    EXPECT_TRUE(cap.Contains("hash_levels min must not be above max"));
  }
}

namespace {
// The handlers take a va_list, as ODE passes them one, and that can only be built inside a
// variadic function. This wrapper makes it from ordinary arguments and ends it once the handler
// has returned.
void CallHandler(void (*h)(int, const char*, va_list), int num, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  h(num, fmt, ap);
  va_end(ap);
}
}  // namespace

TEST(VEWorldHandlers, ConsoleTextAndReportNameTheSteppedWorldAndInitItem) {
  struct Case {
    void (*h)(int, const char*, va_list);
    int num;
    const char* console;
    const char* report;
    int level;
  };
  // The console text has its arguments filled in, while the report keeps the bare format string,
  // so "bad 7 x" and "bad %d %s" come from the same call. The error and debug handlers report an
  // error and add the advice to restart; the message handler gives a warning without it.
  const Case cases[] = {
      {&VEWorld::ODEErrorHandler, 3, "\nODE Error 3: bad 7 x\n",
       "ODE Fatal Error (details on console) number: 3 bad %d %s last VEWorld Step'd: w1 last VE item doing Init: box "
       "DO NOT ATTEMPT TO RUN VIRTUAL ENV without restarting", taMisc::MSG_ERROR},
      {&VEWorld::ODEDebugHandler, 2, "\nODE INTERNAL ERROR 2: bad 7 x\n",
       "ODE Debug Error (details on console) number: 2 bad %d %s last VEWorld Step'd: w1 last VE item doing Init: box "
       "DO NOT ATTEMPT TO RUN VIRTUAL ENV without restarting", taMisc::MSG_ERROR},
      {&VEWorld::ODEMessageHandler, 0, "\nODE Message: bad 7 x\n",
       "ODE Message number: 0 bad %d %s last VEWorld Step'd: w1 last VE item doing Init: box", taMisc::MSG_WARNING},
  };
  VEWorld w;
  w.name = "w1";
  VEBody box;
  box.name = "box";
  // The two references are set by hand here; in a running program Step and Init would leave them
  // behind.
  VEWorld::last_ve_stepped = &w;
  VEWorld::last_to_set_ode = &box;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    taMsgCapture cap;
    testing::internal::CaptureStderr();
    // Standard error is captured around this call alone and released before the checks, so that
    // their own output is not swallowed.
    CallHandler(c.h, c.num, "bad %d %s", 7, "x");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.console);
    ASSERT_EQ(cap.msgs.size(), 1u);
    EXPECT_EQ(cap.msgs[0].level, c.level);
    EXPECT_EQ(cap.msgs[0].text, c.report);
  }
  // With the references empty the report must fall back to n/a, and they no longer name the local
  // world and body when the test ends.
  VEWorld::last_ve_stepped = nullptr;
  VEWorld::last_to_set_ode = nullptr;
  taMsgCapture cap;
  testing::internal::CaptureStderr();
  CallHandler(&VEWorld::ODEMessageHandler, 0, "plain");
  // The text is not needed, but this call is what ends the capture.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cap.Contains("last VEWorld Step'd: n/a last VE item doing Init: n/a")) << cap.Last();
}

TEST(VEWorldFiles, ASavedWorldReopensAsItWasAndStepsTheSame) {
  auto build = [](VEScene& sc) {
    VEBody* a = sc.AddBody(VEBody::BOX, 1.0f);
    a->SetBodyFlag(VEBody::FIXED);
    VEBody* b = sc.AddBody(VEBody::CAPSULE, 0.5f);
    b->init_pos.x = 0.6f;
    b->surface.bounce = 0.3f;
    VEJoint* j = sc.obj->joints.New(1);
    j->name = "elbow";
    j->body1 = a; j->body2 = b;
    j->anchor.x = 0.3f;
    j->axis.x = 0; j->axis.z = 1;
    sc.AddPlane();
  };
  VEScene sc;
  build(sc);
  sc.world->Init();
  sc.Steps(40);
  std::string path = testing::TempDir() + "/ve_world_" + std::to_string(::getpid()) + ".vewld";
  ASSERT_TRUE(sc.world->SaveAs(path.c_str()));
  VEWorld back;
  ASSERT_TRUE(back.Load(path.c_str()));
  // The file can go at once, since the loaded world no longer needs it; this also cleans up when a
  // later check fails.
  std::remove(path.c_str());
  EXPECT_EQ(back.world_id, nullptr);   // handles are never saved
  VEObject* obj = back.objects.SafeEl(0);
  // FastEl below is used without a check on its result, so the counts are asserted first.
  ASSERT_TRUE(obj && obj->bodies.size == 2 && obj->joints.size == 1);
  VEJoint* j = obj->joints.FastEl(0);
  EXPECT_EQ(j->body1.ptr(), obj->bodies.FastEl(0));   // references point into the loaded world
  EXPECT_EQ(j->body2.ptr(), obj->bodies.FastEl(1));
  EXPECT_TRUE(obj->bodies.FastEl(0)->HasBodyFlag(VEBody::FIXED));
  EXPECT_FLOAT_EQ(obj->bodies.FastEl(1)->surface.bounce, 0.3f);
  // both from their initial state: the same motion
  sc.world->Init();
  back.Init();
  for (int i = 0; i < 40; ++i) { sc.world->Step(); back.Step(); }
  VEBody* b0 = sc.obj->bodies.FastEl(1);
  VEBody* b1 = obj->bodies.FastEl(1);
  // The values may differ by no more than float rounding. A setting lost in the file, such as a
  // mass, an anchor or a flag, would tend to show up as a different path after 40 steps.
  EXPECT_FLOAT_EQ(b1->cur_pos.x, b0->cur_pos.x);
  EXPECT_FLOAT_EQ(b1->cur_pos.y, b0->cur_pos.y);
  EXPECT_FLOAT_EQ(j->pos, sc.obj->joints.FastEl(0)->pos);
}

TEST(VEWorldFiles, ACopiedWorldPointsIntoItself) {
  VEScene sc;
  VEBody* a = sc.AddBody(VEBody::BOX, 0.0f);
  VEBody* b = sc.AddBody(VEBody::BOX, 1.0f);
  VEJoint* j = sc.obj->joints.New(1);
  j->body1 = a; j->body2 = b;
  VECamera* cam = static_cast<VECamera*>(sc.obj->bodies.New(1, VECamera::StatTypeDef()));
  sc.world->camera_0 = cam;
  // The source gets live ODE handles before it is copied, so the null checks below mean something:
  // a copy sharing them would have two worlds owning the same ODE objects.
  sc.world->Init();
  VEWorld cp;
  cp.Copy(*sc.world);
  EXPECT_EQ(cp.world_id, nullptr);
  VEObject* o = cp.objects.SafeEl(0);
  ASSERT_TRUE(o && o->joints.size == 1);
  EXPECT_EQ(o->joints.FastEl(0)->body1.ptr(), o->bodies.FastEl(0));
  EXPECT_EQ(o->joints.FastEl(0)->body2.ptr(), o->bodies.FastEl(1));
  // The camera was added after the two boxes, so its counterpart is element 2 of the copied list.
  EXPECT_EQ(cp.camera_0.ptr(), o->bodies.FastEl(2));
  EXPECT_EQ(o->bodies.FastEl(0)->body_id, nullptr);
}

TEST(VEWorldInit, ResetAfterABlowUpRebuildsFromTheInitialValues) {
  VEScene sc;
  VEBody* b = sc.AddBody(VEBody::SPHERE, 2.0f);
  sc.AddPlane();
  sc.world->Init();
  sc.Steps(3);
  // The value goes straight into ODE, past the body's own fields and their checks.
  dBodySetLinearVel((dBodyID)b->body_id, NAN, 0, 0);   // what a numerical blow-up leaves
  {
    taMsgCapture cap;
    sc.Steps(3);   // the next collision pass would end the process inside ODE
    // One error for three steps: once blown_up is set the later steps do not report it again.
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("the physics blew up: body")) << cap.Last();
    EXPECT_TRUE(sc.world->blown_up);
  }
  // The nan has been read back into the body, so Reset cannot rely on the current values and has
  // to start from the initial ones.
  ASSERT_TRUE(std::isnan(b->cur_pos.x));
  {
    taMsgCapture cap;
    b->UpdateAfterEdit();   // an edit does not push the nan back into ODE
    EXPECT_TRUE(cap.Contains("use Reset on the world"));
  }
  sc.world->Reset();
  EXPECT_FLOAT_EQ(b->cur_pos.x, 0.0f);
  EXPECT_FLOAT_EQ(b->cur_pos.y, 2.0f);
  // Stepping again shows that the world runs after the reset: the sphere is finite and falling
  // from 2.0.
  sc.Steps(10);
  EXPECT_TRUE(std::isfinite(b->cur_pos.x));
  EXPECT_LT(b->cur_pos.y, 2.0f);
}

TEST(VEWorldStep, BodiesAndJointsInSubGroupsAreSteppedAndReadBack) {
  VEScene sc;
  VEBody* top = sc.AddBody(VEBody::SPHERE, 2.0f);
  top->SetBodyFlag(VEBody::FIXED);
  // The body and the joint below each go into a nested group, so Init and Step have to walk the
  // groups and not just the top level of the lists.
  auto* sub = sc.obj->bodies.NewGp(1);
  VEBody* b = sub->New(1);
  b->shape = VEBody::SPHERE;
  b->init_pos.y = 1.0f;
  b->init_pos.x = 0.5f;
  auto* jsub = sc.obj->joints.NewGp(1);
  VEJoint* j = jsub->New(1);
  j->body1 = top; j->body2 = b; j->joint_type = VEJoint::BALL;
  sc.world->Init();
  sc.Steps(20);
  EXPECT_LT(b->cur_pos.y, 1.0f);         // read back from the sub-group
  // The joint carries the body against gravity, so a force with a y part has to come back from
  // ODE; a joint passed over in the read-back would still show none.
  EXPECT_GT(std::fabs(j->cur_force2.y), 0.1f);
}
