#pragma once
// T3UnitNode: the node of one unit in the display modes that keep a view per unit (circle,
// rectangle, block, cylinder). It shows a value in -1..1 as its colour, transparency and,
// for blocks and cylinders, its height: positive values grow up from the layer plane,
// negative ones down. The picked unit is drawn as a wire frame.

#include "T3NodeLeaf.h"

#include <Inventor/SbColor.h>

typedef SbColor T3Color;

class T3UnitNode : public T3NodeLeaf {
  SO_NODE_ABSTRACT_HEADER(T3UnitNode);
 public:
  static constexpr float base_height = 0.08f;   // height when not active or empty
  static constexpr float max_height = 0.46f;    // height when fully active
  static void initClass();

  float spacing;      // gap between units, fraction of one unit cell
  float disp_scale;   // the layer's display scale

  // act is -1..1 (NaN or infinite: drawn as 0); max_z: the network's z extent; trans: the
  // transparency of a zero value
  void setAppearance(float act, const T3Color& color, float max_z, float trans);
  virtual void setPicked(bool value);
  bool picked() const;
  void setDefaultCaptionTransform() override;

 protected:
  T3UnitNode(T3DataView* view = nullptr, float max_x = 1, float max_y = 1, float max_z = 1,
             float spacing = 0.01f, float disp_scale = 1);
  ~T3UnitNode() override = default;
  virtual void setAppearance_impl(float act, const T3Color& color, float max_z, float trans, bool act_invalid);
};
