#pragma once
// VEBody_Group: an object's bodies. Each operation visits every body of the group and its
// subgroups in order; the editing transforms skip bodies that follow a reference body when
// the object updates relative bodies itself (auto_updt_rels).

#include "taGroup.h"
#include "VEBody.h"

class VEBody_Group : public taGroup<VEBody> {
 public:
  virtual void Init();
  virtual void Step_pre();
  virtual void CurToODE();
  virtual void CurFromODE(bool updt_disp = false);
  virtual void DestroyODE();
  virtual void CurToInit();
  virtual void UpdateInitToRels();
  virtual void UpdateCurToRels();
  virtual void SaveCurAsPrv();
  virtual void Translate(float dx, float dy, float dz, bool init);
  virtual void Scale(float sx, float sy, float sz);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot, bool init);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z, bool init);
  virtual void SnapPosToGrid(float grid_size = 0.05f, bool init_pos = true);
  virtual void CopyColorFrom(VEBody* cpy_fm);

  TA_BASEFUNS_NOCOPY(VEBody_Group, taGroup<VEBody>);
 private:
  bool SkipRel(VEBody* b) const;   // follows its reference instead of being moved
  void Initialize() { SetBaseType(VEBody::StatTypeDef()); }
  void Destroy() {}
};
