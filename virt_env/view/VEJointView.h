#pragma once
// VEJointView: one joint of a world view, drawn (while the world view shows joints) at its
// anchor on body1: a ball, a rod along the axis, two rods for two-axis joints, a small cube
// for a fixed joint; red, half transparent.

#include "T3DataView.h"

class VEJoint;
class T3VEJoint;
class SoNode;
class SoTransform;

class VEJointView : public T3DataView {
 public:
  VEJoint* Joint() const;
  T3VEJoint* node_so() const;
  virtual void SetJoint(VEJoint* ob);
  virtual void SetDraggerPos() {}
  virtual void FixOrientation(bool force = false);
  bool isVisible() const override;
  bool ignoreSigEmit() const override;
  TA_BASEFUNS_NOCOPY(VEJointView, T3DataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
 private:
  void UpdateSizes();
  void Initialize();
  void Destroy() {}
  SoNode* shape_ = nullptr;        // the sphere, rod or cube
  SoTransform* axis_xf_[2] = {};   // the two rods' turns (two-axis joints)
};
