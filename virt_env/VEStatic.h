#pragma once
// VEStatic: a piece of scenery (sphere, capsule, cylinder, box or infinite plane) with one
// ODE collision geometry in its space and no body: it collides but never moves under the
// physics. A static may be placed relative to another static (rel_static) and then follows
// its moves and turns. Every Init re-makes the geometry, and an edit of a live static
// (including Scale) reaches ODE at once.
//
// rot_quat carries the long-axis correction of capsules and cylinders (ODE lays them along
// Z); rot and rot_euler do not. Sizes and poses are checked before they reach ODE.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taVector2f.h"
#include "taVector3f.h"
#include "taAxisAngle.h"
#include "taQuaternion.h"
#include "taTransform.h"
#include "taColor.h"
#include "taColorPhong.h"
#include "ODEIntParams.h"
#include "VESurface.h"
#include "VETexture.h"

class VEWorld;
class VESpace;

class VEStatic : public taNBase {
 public:
  enum StaticFlags {
    SF_NONE = 0,
    OFF = 0x0001,
    FM_FILE = 0x0002,
    EULER_ROT = 0x0004,
    CUR_FM_FILE = 0x0020,
    INIT_WAS_ABS = 0x1000,
  };
  enum Shape { SPHERE = 0, CAPSULE = 1, CYLINDER = 2, BOX = 3, PLANE = 4, NO_SHAPE = 5 };
  enum LongAxis { LONG_X = 1, LONG_Y = 2, LONG_Z = 3 };
  enum NormAxis { NORM_X = 1, NORM_Y = 2, NORM_Z = 3 };

  taString desc;
  void* geom_id;            // dGeomID
  StaticFlags flags;
  bool relative;
  taSmartRefT<VEStatic> rel_static;
  taVector3f rel_pos;       // offset in world axes
  taAxisAngle rel_rot;
  taVector3f rel_euler;
  taQuaternion rel_quat;    // without the long-axis correction
  taVector3f pos;
  taAxisAngle rot;
  taVector3f rot_euler;
  taQuaternion rot_quat;    // with the long-axis correction: what ODE receives
  Shape shape;
  float radius;
  float length;
  LongAxis long_axis;
  taVector3f box;
  NormAxis plane_norm;
  float plane_height;
  taVector2f plane_vis_size;
  taTransform obj_xform;
  taString obj_fname;
  bool set_color;
  taColor color;
  taColorPhong phong_color;
  VETextureRef texture;
  VESurface surface;
  ODEIntParams softness;

  Shape created_shape;
  taVector3f prv_pos;
  taQuaternion prv_quat;

  void SetStaticFlag(int f) { flags = (StaticFlags)(flags | f); }
  void ClearStaticFlag(int f) { flags = (StaticFlags)(flags & ~f); }
  bool HasStaticFlag(int f) const { return (flags & f) != 0; }
  void SetStaticFlagState(int f, bool on) { if (on) SetStaticFlag(f); else ClearStaticFlag(f); }
  bool IsCurShape() const;

  virtual VEWorld* GetWorld();
  virtual void* GetWorldID();
  virtual VESpace* GetSpace();
  virtual void* GetSpaceID();
  virtual bool CreateODE();
  virtual void DestroyODE();
  virtual void Init();
  virtual void SetValsToODE() { Init(); }
  virtual void GetInitFromRel();
  virtual void InitRotFromCur();
  virtual void UpdateCurFromRel();
  virtual void SaveCurAsPrv();
  virtual void Init_Shape();
  virtual void Init_PosRot();
  virtual void Translate(float dx, float dy, float dz, bool abs_pos = false);
  virtual void Scale(float sx, float sy = 0.0f, float sz = 0.0f);
  virtual void RotateAxis(float x_ax, float y_ax, float z_ax, float rot, bool abs_rot = false);
  virtual void RotateEuler(float euler_x, float euler_y, float euler_z, bool abs_rot = false);
  virtual void SnapPosToGrid(float grid_size = 0.05f);
  virtual void CopyColorFrom(VEStatic* cpy_fm);

  bool CheckODEValues(const char* fun) const;
  bool RelLoops() const;   // the rel_static chain comes back to this static

  bool GetEnabled() const override { return !HasStaticFlag(OFF); }
  void SetEnabled(bool on) override { SetStaticFlagState(OFF, !on); }
  taString GetDesc() const override { return desc; }
  void UpdateAfterEdit_impl() override;
  void CutLinks() override;

  TA_BASEFUNS(VEStatic, taNBase);
 public:
  void Copy_(const VEStatic& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 protected:
  bool RelRef(VEStatic*& ref) const;   // relative with a usable reference
  void RelQuatFromForm();              // rel_quat from rel_euler or rel_rot (own EULER_ROT)
  void RelFormFromQuat();              // the other way
 private:
  void Initialize();
  void Destroy() { CutLinks(); }
};

using VEStaticRef = taSmartRefT<VEStatic>;
