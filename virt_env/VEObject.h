#pragma once
// VEObject: a group of bodies and the joints between them, with one ODE collision space
// (a child of the world's space) for the bodies' geometries. It forwards the physics and
// editing operations to its bodies and joints.
//
// Init makes the space, then initialises the bodies, then the joints. A world initialises
// the bodies of all its objects before any joint (VEObject_Group::Init), so that a joint
// between bodies of two objects finds both ODE bodies whatever the order of the objects.

#include "taNBase.h"
#include "taSmartRef.h"
#include "MinMaxInt.h"
#include "VEBody_Group.h"
#include "VEJoint_Group.h"

class VEWorld;

class VEObject : public taNBase {
 public:
  enum SpaceType {
    SIMPLE_SPACE = 0,   // a plain list: O(n^2), fine for very few items
    HASH_SPACE = 1,     // multi-scale hash grids, for many items
  };

  taString desc;
  void* space_id;           // dSpaceID
  SpaceType space_type;
  MinMaxInt hash_levels;    // cell edges 2^min .. 2^max
  bool auto_updt_rels;      // moving a body moves the bodies placed relative to it
  VEBody_Group bodies;
  VEJoint_Group joints;

  SpaceType created_space_type;

  virtual VEWorld* GetWorld();
  virtual void* GetWorldID();
  virtual void* GetWorldSpaceID();
  virtual bool CreateODE();
  virtual void DestroyODE();
  virtual void Init();
  virtual void Init_Bodies();   // the space, then the bodies
  virtual void Init_Joints();   // the joints (after every body of the world)
  virtual void SetValsToODE() { Init(); }
  virtual void Step_pre();
  virtual void CurToODE();
  virtual void CurFromODE(bool updt_disp = false);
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

  taString GetDesc() const override { return desc; }
  void CutLinks() override;

  TA_BASEFUNS(VEObject, taNBase);
 public:
  void Copy_(const VEObject& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 private:
  void Initialize();
  void Destroy() { CutLinks(); }
};

using VEObjectRef = taSmartRefT<VEObject>;
