#pragma once
// VEStatic_Group: a space's statics. Translate and the rotations skip statics placed
// relative to another one: they follow their reference instead.

#include "taGroup.h"
#include "VEStatic.h"

class VEStatic_Group : public taGroup<VEStatic> {
 public:
  virtual void Init();
  virtual void SetValsToODE() { Init(); }
  virtual void DestroyODE();
  virtual void UpdateCurToRels();
  virtual void SaveCurAsPrv();
  virtual void Translate(float dx, float dy, float dz);
  virtual void Scale(float sx, float sy = 0.0f, float sz = 0.0f);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z);
  virtual void SnapPosToGrid(float grid_size = 0.05f);
  virtual void CopyColorFrom(VEStatic* cpy_fm);

  TA_BASEFUNS_NOCOPY(VEStatic_Group, taGroup<VEStatic>);
 private:
  void Initialize() { SetBaseType(VEStatic::StatTypeDef()); }
  void Destroy() {}
};
