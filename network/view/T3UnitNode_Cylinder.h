#pragma once
// T3UnitNode_Cylinder: a unit drawn as a cylinder whose height follows the value.

#include "T3UnitNode.h"

class SoCylinder;

class T3UnitNode_Cylinder : public T3UnitNode {
  SO_NODE_HEADER(T3UnitNode_Cylinder);
 public:
  static void initClass();
  SoCylinder* shape;
  T3UnitNode_Cylinder(T3DataView* view = nullptr, float max_x = 1, float max_y = 1, float max_z = 1,
               float spacing = 0.01f, float disp_scale = 1);
 protected:
  ~T3UnitNode_Cylinder() override = default;
  void setAppearance_impl(float act, const T3Color& color, float max_z, float trans, bool act_invalid) override;
};
