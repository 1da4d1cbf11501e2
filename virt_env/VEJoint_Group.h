#pragma once
// VEJoint_Group: an object's joints; each operation visits every joint in order.

#include "taGroup.h"
#include "VEJoint.h"

class VEJoint_Group : public taGroup<VEJoint> {
 public:
  virtual void Init();
  virtual void SetValsToODE() { Init(); }
  virtual void CurFromODE(bool updt_disp = false);
  virtual void DestroyODE();

  TA_BASEFUNS_NOCOPY(VEJoint_Group, taGroup<VEJoint>);
 private:
  void Initialize() { SetBaseType(VEJoint::StatTypeDef()); }
  void Destroy() {}
};
