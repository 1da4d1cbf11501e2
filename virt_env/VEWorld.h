#pragma once
// VEWorld: the root of a virtual environment. It mirrors its objects (bodies and joints) and
// spaces (statics) into one ODE world with one top collision space, steps the physics and
// reads the results back. The ODE handles are opaque pointers here, never saved or copied;
// only VEWorld.cpp knows ODE.
//
// One Step: every object's Step_pre, the collision pass (sub-spaces against each other,
// then inside themselves, down to pairs of geometries), contact joints for each touching
// pair, the integration, the emptying of the contact group, and CurFromODE of every object.
//
// Contacts (CollisionCallback): up to max_col_pts per pair; pairs without any body, pairs
// already joined, and NO_COLLIDE bodies make none. Friction is the smaller of the two
// sides', bounce the larger (above the larger bounce_vel), and the contact's ERP and CFM come
// from the softer side (the larger softness cfm).
//
// The world's settings and the step size are checked before they reach ODE, which ends the
// process on a bad value.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taBaseRef.h"
#include "taVector3f.h"
#include "taColor.h"
#include "MinMaxInt.h"
#include "ODEIntParams.h"
#include "VELightParams.h"
#include "VEObject_Group.h"
#include "VESpace_Group.h"
#include "VETexture_List.h"
#include "VECamera.h"
#include "VELight.h"

#include <QImage>

#include <cstdarg>

class SoGroup;
class SoSwitch;
class T3Panel;
class VEWorldView;
class taImage;
class VEWorld;
using VEWorldRef = taSmartRefT<VEWorld>;

class ODEWorldParams : public ODEIntParams {
 public:
  float max_cor_vel;     // maximum correcting velocity of contacts
  float contact_depth;   // surface layer depth
  int max_col_pts;       // contact points per pair, 0 .. 64

  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(ODEWorldParams, ODEIntParams);
 private:
  void Initialize() { max_cor_vel = 1.0e6f; contact_depth = 0.001f; max_col_pts = 4; }
  void Destroy() {}
};

class VEShadowParams : public taOBase {
 public:
  bool on;
  float epsilon;
  float precision;
  float quality;
  float near_radius;
  float far_radius;
  float threshold;
  float smoothing;

  TA_SIMPLE_BASEFUNS(VEShadowParams, taOBase);
 private:
  void Initialize() {
    on = false; epsilon = 1e-5f; precision = 0.5f; quality = 0.5f;
    near_radius = -1.0f; far_radius = -1.0f; threshold = 0.1f; smoothing = 0.0f;
  }
  void Destroy() {}
};

class VEWorld : public taNBase {
 public:
  enum SpaceType {
    SIMPLE_SPACE = 0,   // a plain list: O(n^2), fine for very few items
    HASH_SPACE = 1,     // multi-scale hash grids, for many items
  };
  enum StepType {
    STD_STEP = 0,       // dWorldStep
    QUICK_STEP = 1,     // dWorldQuickStep, quick_iters iterations
  };
  static constexpr int kMaxContacts = 64;   // the contact buffer of one pair

  taString desc;
  void* world_id;           // dWorldID
  void* space_id;           // dSpaceID
  void* cgp_id;             // dJointGroupID (contacts)
  SpaceType space_type;
  MinMaxInt hash_levels;
  StepType step_type;
  float stepsize;           // simulated seconds per Step
  int quick_iters;
  taVector3f gravity;
  bool updt_display;
  VEShadowParams shadows;
  ODEWorldParams ode_params;
  VEObject_Group objects;
  VESpace_Group spaces;
  VETexture_List textures;
  VECameraRef camera_0;
  VECameraRef camera_1;
  taColor bg_color;
  VELightParams sun_light;
  VELightRef light_0;
  VELightRef light_1;

  SpaceType created_space_type;
  bool blown_up;   // a body went non-finite: Step refuses until Init or Reset
  bool step_unready_said;   // a Step before Init was reported (once until the next Init)

  // the last world, body, joint or static pushing values into ODE, and the world inside
  // Step: named by the ODE handlers' messages
  static taBaseRef last_to_set_ode;
  static VEWorldRef last_ve_stepped;

  virtual bool CreateODE();
  virtual void DestroyODE();
  virtual void SetValsToODE() { Init(); }
  virtual void CurFromODE();
  virtual void Init();
  virtual void Step();
  virtual void Step_pre();
  virtual void Reset();
  virtual void CurToODE();
  virtual void CurToInit();
  virtual void SnapPosToGrid(float grid_size = 0.05f, bool init_pos = true);
  virtual void GetHingeAxis(void* jid, taVector3f& haxis);
  virtual void GetHingeAnchor(void* jid, taVector3f& hanchor);
  virtual void SetHingeAxis(void* jid, float x, float y, float z);
  virtual void SetHingeAnchor(void* jid, float x, float y, float z);
  // the contact response for one pair of plain geometries (dGeomID each)
  virtual void CollisionCallback(void* o1, void* o2);

  // --- views and camera images: the view library answers through view_hooks; without it
  // there is no view, so no image
  virtual void UpdateView();   // the first view refreshed (offscreen images follow the world)
  // camera 0 or 1 rendered by the first view at the camera's img_size; a null image after a
  // report when there is no such camera, no view or no rendering
  virtual QImage GetCameraImage(int camera);
  // the same into ta_img: true when an image was rendered into it, false (and ta_img null)
  // on failure
  virtual bool GetCameraTaImage(taImage& ta_img, int camera_no);
  // GetCameraTaImage as scripts call it (an object argument comes as a pointer)
  bool GetCameraTaImage_ptr(taImage* ta_img, int camera_no);
  VEWorldView* NewView(T3Panel* frame = nullptr);
  VEWorldView* FindView();
  struct ViewHooks {
    VEWorldView* (*new_view)(VEWorld* wld, T3Panel* frame) = nullptr;
    VEWorldView* (*find_view)(VEWorld* wld) = nullptr;
    void (*update_view)(VEWorldView* v) = nullptr;                // UpdateDisplay(false)
    QImage (*camera_image)(VEWorldView* v, int camera) = nullptr;
    // the scene's shared nodes: the light group, the texture (or texture-transform) switch;
    // null while the view has built no scene
    SoGroup* (*light_group)(VEWorldView* v) = nullptr;
    SoSwitch* (*texture_switch)(VEWorldView* v, bool xform) = nullptr;
  };
  static ViewHooks view_hooks;

  // the grid point nearest to val (negatives too); val itself for a grid_size of 0 or less
  static float SnapVal(float val, float grid_size);

  // the ODE handlers (installed by CreateODE; callable directly): message to the console,
  // formatted, then a report through the toolkit naming the stepped world and init item
  static void ODEErrorHandler(int errnum, const char* msg, va_list ap);
  static void ODEDebugHandler(int errnum, const char* msg, va_list ap);
  static void ODEMessageHandler(int errnum, const char* msg, va_list ap);

  // the settings that Init and Step hand to ODE are usable; else reported (fun)
  bool CheckODEValues(const char* fun) const;
  // a body read back non-finite values (or beyond 1e9) in a step: reported once, and Step
  // refuses until Init or Reset
  void BlownUp(VEBody* body);

  taString GetDesc() const override { return desc; }
  void UpdateAfterEdit_impl() override;
  void CutLinks() override;

  TA_BASEFUNS(VEWorld, taNBase);
 public:
  void Copy_(const VEWorld& cp);
 private:
  void Initialize();
  void Destroy() { CutLinks(); }
};
