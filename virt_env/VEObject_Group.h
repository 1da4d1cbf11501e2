#pragma once
// VEObject_Group: the world's objects. Init initialises the bodies of every object first and
// then the joints of every object, so joints across objects find their bodies.

#include "taGroup.h"
#include "VEObject.h"

class VEObject_Group : public taGroup<VEObject> {
 public:
  virtual void Init();
  virtual void SetValsToODE() { Init(); }
  virtual void Step_pre();
  virtual void CurToODE();
  virtual void CurFromODE(bool updt_disp = false);
  virtual void DestroyODE();
  virtual void CurToInit();
  virtual void Translate(float dx, float dy, float dz, bool init);
  virtual void Scale(float sx, float sy, float sz);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot, bool init);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z, bool init);
  virtual void SnapPosToGrid(float grid_size = 0.05f, bool init_pos = true);
  virtual void CopyColorFrom(VEBody* cpy_fm);

  TA_BASEFUNS_NOCOPY(VEObject_Group, taGroup<VEObject>);
 private:
  void Initialize() { SetBaseType(VEObject::StatTypeDef()); }
  void Destroy() {}
};
