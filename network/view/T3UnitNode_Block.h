#pragma once
// T3UnitNode_Block: a unit drawn as a block whose height follows the value.

#include "T3UnitNode.h"

class SoCube;

class T3UnitNode_Block : public T3UnitNode {
  SO_NODE_HEADER(T3UnitNode_Block);
 public:
  static void initClass();
  SoCube* shape;
  T3UnitNode_Block(T3DataView* view = nullptr, float max_x = 1, float max_y = 1, float max_z = 1,
               float spacing = 0.01f, float disp_scale = 1);
 protected:
  ~T3UnitNode_Block() override = default;
  void setAppearance_impl(float act, const T3Color& color, float max_z, float trans, bool act_invalid) override;
};
