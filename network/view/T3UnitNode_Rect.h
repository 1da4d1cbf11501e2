#pragma once
// T3UnitNode_Rect: a unit drawn as a flat square (height fixed).

#include "T3UnitNode.h"

class SoCube;

class T3UnitNode_Rect : public T3UnitNode {
  SO_NODE_HEADER(T3UnitNode_Rect);
 public:
  static void initClass();
  SoCube* shape;
  T3UnitNode_Rect(T3DataView* view = nullptr, float max_x = 1, float max_y = 1, float max_z = 1,
               float spacing = 0.01f, float disp_scale = 1);
 protected:
  ~T3UnitNode_Rect() override = default;
};
