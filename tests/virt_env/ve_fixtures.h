#pragma once
// Small worlds built in code for the virtual-environment tests: one object for the bodies
// and one space for the statics.
#include <gtest/gtest.h>

#include "VEWorld.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <cmath>
#include <memory>

struct VEScene {
  std::unique_ptr<VEWorld> world = std::make_unique<VEWorld>();
  VEObject* obj = nullptr;
  VESpace* spc = nullptr;

  VEScene() {
    world->name = "test_world";
    obj = world->objects.New(1);
    obj->name = "obj";
    spc = world->spaces.New(1);
    spc->name = "statics";
  }
  VEBody* AddBody(VEBody::Shape shape, float y, TypeDef* typ = nullptr) {
    VEBody* b = obj->bodies.New(1, typ);
    b->shape = shape;
    b->radius = 0.1f;
    b->init_pos.y = y;
    b->UpdateAfterEdit();
    return b;
  }
  VEStatic* AddPlane(float height = 0.0f) {
    VEStatic* s = spc->static_els.New(1);
    s->shape = VEStatic::PLANE;
    s->plane_height = height;
    s->UpdateAfterEdit();
    return s;
  }
  void Steps(int n) { for (int i = 0; i < n; ++i) world->Step(); }
};
