#pragma once
// T3UnitNode_Circle: a unit drawn as a flat disc (height fixed).

#include "T3UnitNode.h"

class SoCylinder;

class T3UnitNode_Circle : public T3UnitNode {
  SO_NODE_HEADER(T3UnitNode_Circle);
 public:
  static void initClass();
  SoCylinder* shape;
  T3UnitNode_Circle(T3DataView* view = nullptr, float max_x = 1, float max_y = 1, float max_z = 1,
               float spacing = 0.01f, float disp_scale = 1);
 protected:
  ~T3UnitNode_Circle() override = default;
};
