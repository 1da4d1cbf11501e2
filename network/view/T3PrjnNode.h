#pragma once
// T3PrjnNode: a projection's arrow: a thin cylinder from the node's origin towards the end
// point with a cone at its tip. The line takes the node's material (the highlight), the
// head its own (the projection's colour).

#include "T3NodeParent.h"

class SbColor;
class SbVec3f;
class SoComplexity;
class SoCone;
class SoCylinder;
class SoMaterial;
class SoTransform;

class T3PrjnNode : public T3NodeParent {
  SO_NODE_HEADER(T3PrjnNode);
 public:
  static void initClass();
  T3PrjnNode(T3DataView* view = nullptr, bool projected = true, float rad = 0.01f);

  bool projected;   // the projection is connected
  float rad;        // line radius

  void setEndPoint(const SbVec3f& dest);   // relative to the node's origin
  void setArrowColor(const SbColor& color, float trans);
  SoCylinder* line() const { return line_; }
  SoCone* head() const { return head_; }
  SoMaterial* headMaterial() const { return head_material_; }
  SoTransform* headXf() const { return head_xf_; }
  SoTransform* rotationXf() const { return rotation_xf_; }

 protected:
  ~T3PrjnNode() override = default;
  void init();
  SoComplexity* complexity_;
  SoTransform* line_xf_;
  SoTransform* rotation_xf_;
  SoTransform* head_xf_;
  SoCone* head_;
  SoCylinder* line_;
  SoMaterial* head_material_;
};
