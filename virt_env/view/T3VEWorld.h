#pragma once
// T3VEWorld: the scene node of a world view. After the parent node's own children it holds,
// in order: the camera switch (the Coin cameras of the world's two cameras, shown only
// while a camera image is rendered), the sun light (outside the shadows: it lights but casts
// none), and the shadow group with the camera's headlight, the group of the world's two
// lights, the switches that hold the shared texture and texture-transform nodes (child i =
// texture i; drawn only where a body or static includes them), the shadow style and the
// separator of the object and space nodes (childNodes). Both lights start off, the switches
// show nothing.

#include "T3NodeParent.h"

class SoDirectionalLight;
class SoGroup;
class SoShadowGroup;
class SoSwitch;

class T3VEWorld : public T3NodeParent {
  SO_NODE_HEADER(T3VEWorld);
 public:
  static void initClass();
  explicit T3VEWorld(T3DataView* dv = nullptr);

  SoSwitch* getCameraSwitch() const { return camera_switch_; }
  SoDirectionalLight* getSunLight() const { return sun_light_; }
  SoDirectionalLight* getCamLight() const { return cam_light_; }
  SoShadowGroup* getShadowGroup() const { return shadow_group_; }
  SoGroup* getLightGroup() const { return light_group_; }
  SoSwitch* getTextureSwitch() const { return texture_switch_; }
  SoSwitch* getTextureXformSwitch() const { return texture_xform_switch_; }
  // the last `on` given to setShadows
  bool getShadows() const { return shadows_; }

  void setSunLightOn(bool on);
  void setSunLightDir(float x_dir, float y_dir, float z_dir);
  void setCamLightOn(bool on);
  void setCamLightDir(float x_dir, float y_dir, float z_dir);
  void setShadows(bool on, float precision, float quality, float smoothing, float near_radius,
                  float far_radius, float threshold, float epsilon);
  SoSeparator* childNodes() override;

 protected:
  ~T3VEWorld() override = default;
  SoSwitch* camera_switch_;
  SoDirectionalLight* sun_light_;
  SoShadowGroup* shadow_group_;
  SoDirectionalLight* cam_light_;
  SoGroup* light_group_;
  SoSwitch* texture_switch_;
  SoSwitch* texture_xform_switch_;
  SoSeparator* child_nodes_ve_ = nullptr;
  bool shadows_ = false;
};
