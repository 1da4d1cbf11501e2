#pragma once
// A test arm: a project with one program whose objects hold the world (the arm's delay
// tables are made among the same objects), a fixed box torso in one object and the arm in
// another.
#include "ve_fixtures.h"

#include "VEArm.h"
#include "Program.h"
#include "taProject.h"

struct ArmScene {
  std::unique_ptr<taProject> prj = std::make_unique<taProject>();
  Program* prog = nullptr;
  VEWorld* world = nullptr;
  VEObject* body_obj = nullptr;
  VEBody* torso = nullptr;
  VEArm* arm = nullptr;

  explicit ArmScene(VEArm::UpAxis up = VEArm::Y, VEArm::MuscGeo geo = VEArm::NEW_GEO,
                    VEArm::ArmSide side = VEArm::RIGHT_ARM, bool configure = true) {
    prog = prj->GetNewProgram("ArmProg");
    world = static_cast<VEWorld*>(prog->objs.New(1, VEWorld::StatTypeDef(), "World"));
    world->stepsize = 0.005f;
    if (up == VEArm::Z) world->gravity.Set(0.0f, 0.0f, -9.81f);
    body_obj = world->objects.New(1, nullptr, "Body");
    torso = body_obj->bodies.New(1, nullptr, "Torso");
    torso->shape = VEBody::BOX;
    torso->box = up == VEArm::Z ? taVector3f(0.3f, 0.2f, 0.5f) : taVector3f(0.3f, 0.5f, 0.2f);
    torso->init_pos = up == VEArm::Z ? taVector3f(0.1f, 0.2f, 1.0f) : taVector3f(0.1f, 1.0f, 0.2f);
    torso->SetBodyFlag(VEBody::FIXED);
    torso->UpdateAfterEdit();
    arm = static_cast<VEArm*>(world->objects.New(1, VEArm::StatTypeDef(), "Arm"));
    arm->up_axis = up;
    arm->musc_geo = geo;
    arm->arm_side = side;
    arm->torso = torso;
    arm->UpdateAfterEdit();
    if (configure) arm->ConfigArm();
  }
  void Steps(int n) { for (int i = 0; i < n; ++i) world->Step(); }
  taVector3f Up(float v) const { return arm->up_axis == VEArm::Z ? taVector3f(0, 0, v) : taVector3f(0, v, 0); }
};
