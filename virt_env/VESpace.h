#pragma once
// VESpace: a group of static elements with one ODE collision space (a child of the world's
// space) for their geometries. Grouping statics that lie near each other keeps the
// collision pass cheap.

#include "taNBase.h"
#include "taSmartRef.h"
#include "MinMaxInt.h"
#include "VEStatic_Group.h"

class VEWorld;

class VESpace : public taNBase {
 public:
  enum SpaceType {
    SIMPLE_SPACE = 0,   // a plain list: O(n^2), fine for very few items
    HASH_SPACE = 1,     // multi-scale hash grids, for many items
  };

  taString desc;
  VEStatic_Group static_els;
  void* space_id;           // dSpaceID
  SpaceType space_type;
  MinMaxInt hash_levels;

  SpaceType created_space_type;

  virtual VEWorld* GetWorld();
  virtual void* GetWorldID();
  virtual void* GetWorldSpaceID();
  virtual bool CreateODE();
  virtual void DestroyODE();
  virtual void Init();
  virtual void SetValsToODE() { Init(); }
  virtual void UpdateCurToRels();
  virtual void SaveCurAsPrv();
  virtual void Translate(float dx, float dy, float dz);
  virtual void Scale(float sx, float sy = 0.0f, float sz = 0.0f);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z);
  virtual void SnapPosToGrid(float grid_size = 0.05f);
  virtual void CopyColorFrom(VEStatic* cpy_fm);

  taString GetDesc() const override { return desc; }
  void CutLinks() override;

  TA_BASEFUNS(VESpace, taNBase);
 public:
  void Copy_(const VESpace& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 private:
  void Initialize();
  void Destroy() { CutLinks(); }
};

using VESpaceRef = taSmartRefT<VESpace>;
