/*
 * Declares a typed list of spaces whose operations carry the names of VESpace's own, so that one
 * call can initialise, move, scale or recolour a whole set of scenery.
 */
#pragma once
// VESpace_Group: the world's spaces; each operation visits every space in order.

#include "taGroup.h"
#include "VESpace.h"

class VESpace_Group : public taGroup<VESpace> {
 public:
  virtual void Init();
  // Goes through the virtual Init, so an override of Init serves both.
  virtual void SetValsToODE() { Init(); }
  virtual void DestroyODE();
  virtual void Translate(float dx, float dy, float dz);
  virtual void Scale(float sx, float sy = 0.0f, float sz = 0.0f);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z);
  virtual void SnapPosToGrid(float grid_size = 0.05f);
  virtual void CopyColorFrom(VEStatic* cpy_fm);

  TA_BASEFUNS_NOCOPY(VESpace_Group, taGroup<VESpace>);
 private:
  void Initialize() { SetBaseType(VESpace::StatTypeDef()); }
  void Destroy() {}
};
