// Statics: geometries as ODE receives them, relative placement that follows its reference,
// live edits reaching ODE, and the height field.
#include "ve_fixtures.h"

#include "VEHeightField.h"

#include <ode/ode.h>

TEST(VEStaticShape, PlaneAndCapsuleGeometries) {
  VEScene sc;
  VEStatic* pl = sc.spc->static_els.New(1);
  pl->shape = VEStatic::PLANE;
  pl->plane_norm = VEStatic::NORM_Z;
  pl->plane_height = 0.5f;
  // The offset along x lies within a plane that faces z, so it must not change the plane's
  // distance of 0.5.
  pl->pos.x = 9.0f;
  VEStatic* cp = sc.spc->static_els.New(1);
  cp->shape = VEStatic::CAPSULE;
  VEStatic* cy = sc.spc->static_els.New(1);
  cy->shape = VEStatic::CYLINDER;
  for (VEStatic* s : {pl, cp, cy}) s->UpdateAfterEdit();
  sc.world->Init();
  // ODE describes a plane as a*x + b*y + c*z = d and returns the four numbers in that order: here
  // (0, 0, 1, 0.5).
  dVector4 p;
  dGeomPlaneGetParams((dGeomID)pl->geom_id, p);
  EXPECT_NEAR(p[0], 0, 1e-9); EXPECT_NEAR(p[1], 0, 1e-9); EXPECT_NEAR(p[2], 1, 1e-9); EXPECT_NEAR(p[3], 0.5, 1e-6);
  dReal r, len;
  // ODE's capsule length leaves out the round caps: 0.6 plus two radii of 0.2 makes 1.0 from end
  // to end.
  dGeomCapsuleGetParams((dGeomID)cp->geom_id, &r, &len);
  EXPECT_NEAR(r, 0.2, 1e-6);
  EXPECT_NEAR(len, 0.6, 1e-6);
  taQuaternion want;
  // ODE's cylinders lie along z, and a quarter turn about y brings that axis onto x.
  want.FromAxisAngle(0, 1, 0, -1.5708);   // LONG_X cylinder: turned about y, rot stays zero
  EXPECT_NEAR(cy->rot_quat.w, want.w, 1e-5);
  EXPECT_NEAR(cy->rot_quat.y, want.y, 1e-5);
  EXPECT_FLOAT_EQ(cy->rot.rot, 0.0f);
  EXPECT_FLOAT_EQ(cy->rot_euler.y, 0.0f);
}

TEST(VEStaticRelative, ARelativeStaticFollowsItsReferencesMovesAndTurns) {
  VEScene sc;
  VEStatic* ref = sc.spc->static_els.New(1);
  ref->pos.x = 1.0f;
  VEStatic* rel = sc.spc->static_els.New(1);
  rel->pos.x = 1.0f; rel->pos.y = 1.0f;   // absolute first, then made relative: converted once
  rel->UpdateAfterEdit();
  rel->relative = true;
  rel->rel_static = ref;
  rel->UpdateAfterEdit();
  // The offset is the absolute position less that of the reference: (1,1) - (1,0) = (0,1).
  EXPECT_FLOAT_EQ(rel->rel_pos.y, 1.0f);
  sc.world->Init();
  // Init adds the offset back to the reference, (1,0) + (0,1) = (1,1). A second conversion would
  // have shifted it.
  EXPECT_FLOAT_EQ(rel->pos.x, 1.0f);
  EXPECT_FLOAT_EQ(rel->pos.y, 1.0f);
  // The turn swings the offset from (0,1) to (-1,0), so the static lands at (1,0) + (-1,0) = (0,0)
  // and takes on the reference's rotation.
  ref->RotateAxis(0, 0, 1, 1.5708f);
  EXPECT_NEAR(rel->rel_pos.x, -1.0f, 1e-4);
  EXPECT_NEAR(rel->pos.x, 0.0f, 1e-4);
  EXPECT_NEAR(rel->pos.y, 0.0f, 1e-4);
  EXPECT_NEAR(rel->rot_euler.z, 1.5708f, 1e-4);
  const dReal* gp = dGeomGetPosition((dGeomID)rel->geom_id);   // reached ODE
  EXPECT_NEAR(gp[0], 0.0, 1e-4);
  EXPECT_NEAR(gp[1], 0.0, 1e-4);
  // Both start at y = 0 and must end at 2. Were the static moved by the space and again by its
  // reference, it would reach 4.
  sc.spc->Translate(0, 2, 0);   // the space moves the reference; the relative one follows
  EXPECT_NEAR(ref->pos.y, 2.0f, 1e-5);
  EXPECT_NEAR(rel->pos.y, 2.0f, 1e-4);
}

TEST(VEStaticRelative, TheRelativeRotationUsesTheStaticsOwnForm) {
  VEScene sc;
  VEStatic* ref = sc.spc->static_els.New(1);
  ref->ClearStaticFlag(VEStatic::EULER_ROT);   // the reference speaks axis and angle
  VEStatic* rel = sc.spc->static_els.New(1);
  rel->relative = true;
  rel->rel_static = ref;
  // With this flag cleared rel_euler is taken as given; a conversion from the unset absolute
  // rotation would replace the 1.0 set below.
  rel->ClearStaticFlag(VEStatic::INIT_WAS_ABS);
  rel->rel_euler.z = 1.0f;                     // this one Euler angles
  rel->UpdateAfterEdit();
  EXPECT_NEAR(rel->rel_euler.z, 1.0f, 1e-5);
  // The reference is not turned, so the absolute angle equals the relative one.
  EXPECT_NEAR(rel->rot_euler.z, 1.0f, 1e-5);
}

TEST(VEStaticRelative, ALoopOfReferencesIsRefused) {
  VEScene sc;
  VEStatic* a = sc.spc->static_els.New(1);
  VEStatic* b = sc.spc->static_els.New(1);
  // The loop is closed only by the second of these lines, and the edit of a then has to find it
  // through b.
  a->relative = true; a->rel_static = b;
  b->relative = true; b->rel_static = a;
  taMsgCapture cap;
  a->UpdateAfterEdit();
  EXPECT_TRUE(cap.Contains("form a loop"));
  sc.world->Init();   // and nothing runs away
  EXPECT_TRUE(std::isfinite(a->pos.x));
}

TEST(VEStaticEdits, ScaleAndOffReachALiveStaticAtOnce) {
  VEScene sc;
  VEStatic* bx = sc.spc->static_els.New(1);
  bx->box.x = 1; bx->box.y = 2; bx->box.z = 3;
  sc.world->Init();
  // The box goes from (1,2,3) to (2,6,6): x doubles, y triples, and z, given no factor of its own,
  // takes that of x.
  bx->Scale(2, 3);
  EXPECT_FLOAT_EQ(bx->box.y, 6.0f);
  dVector3 len;
  dGeomBoxGetLengths((dGeomID)bx->geom_id, len);
  EXPECT_NEAR(len[0], 2.0, 1e-6); EXPECT_NEAR(len[1], 6.0, 1e-6); EXPECT_NEAR(len[2], 6.0, 1e-6);
  // Setting the flag does not touch ODE by itself; the Init after it drops the geometry, and the
  // Init after clearing it makes a new one.
  bx->SetStaticFlag(VEStatic::OFF);
  bx->Init();
  EXPECT_EQ(bx->geom_id, nullptr);
  bx->ClearStaticFlag(VEStatic::OFF);
  bx->Init();
  EXPECT_NE(bx->geom_id, nullptr);
  bx->box.z = -1.0f;
  taMsgCapture cap;
  bx->UpdateAfterEdit();
  EXPECT_TRUE(cap.Contains("must be numbers from 1e-6 to 1e9"));
  // The lengths are read from ODE again: the refused size never got there, and the last good 6.0
  // is still in force.
  dGeomBoxGetLengths((dGeomID)bx->geom_id, len);
  EXPECT_NEAR(len[2], 6.0, 1e-6);
}

TEST(VEStaticShape, HeightFieldReportsThatItMakesNoGeometry) {
  VEScene sc;
  auto* hf = static_cast<VEHeightField*>(sc.spc->static_els.New(1, VEHeightField::StatTypeDef()));
  EXPECT_EQ(hf->row_num, 0);
  taMsgCapture cap;
  sc.world->Init();
  EXPECT_TRUE(cap.Contains("Sorry, HeightField is not yet implemented"));
  // A null handle after Init means the height field takes no part in collisions.
  EXPECT_EQ(hf->geom_id, nullptr);
}
