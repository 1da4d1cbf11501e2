#pragma once
// VELight: a body that carries a light source; it lights the scene when the world's light_0
// or light_1 points to it. CreateLight and ConfigLight make and fill Coin3D light nodes
// (VELight_coin.cpp). A new light is fixed and does not collide.

#include "VEBody.h"
#include "VELightParams.h"

class SoLight;

class VELight : public VEBody {
 public:
  enum LightType {
    DIRECTIONAL_LIGHT = 0,   // direction from the rotation, position unused; fastest
    POINT_LIGHT = 1,         // all directions from the position
    SPOT_LIGHT = 2,          // a direction from a position
  };

  LightType light_type;
  VELightParams light;
  float drop_off_rate;      // 0 .. 1, spot lights
  float cut_off_angle;      // degrees, spot lights
  taVector3f dir_norm;      // unit direction the light points

  void Init() override;
  void CurToODE() override;
  void CurFromODE(bool updt_disp = false) override;
  virtual SoLight* CreateLight();            // a new node of light_type, configured; caller owns it
  virtual void ConfigLight(SoLight* lgt);
  // reconfigures this light's node in the world view; false without one, which is always the
  // case until the world has a view
  virtual bool UpdateLight();
  virtual void UpdtDirNorm();

  TA_BASEFUNS(VELight, VEBody);
 public:
  void Copy_(const VELight& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 private:
  void Initialize();
  void Destroy() {}
};

using VELightRef = taSmartRefT<VELight>;
