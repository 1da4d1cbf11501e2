#pragma once
// VECamera: a body that carries a camera: its pose points the camera, and it is used for
// rendered images when the world's camera_0 or camera_1 points to it. ConfigCamera fills a
// Coin3D camera node from it (VECamera_coin.cpp); the body part needs no Coin3D.

#include "VEBody.h"
#include "VELightParams.h"
#include "taVector2i.h"

class SoPerspectiveCamera;

class VECameraDists : public taOBase {
 public:
  float near_distance;   // closest things seen
  float focal;           // where the camera is focused
  float far_distance;    // furthest things seen

  TA_SIMPLE_BASEFUNS(VECameraDists, taOBase);
 private:
  void Initialize() { near_distance = 0.1f; focal = 1.0f; far_distance = 10.0f; }
  void Destroy() {}
};

class VECamera : public VEBody {
 public:
  taVector2i img_size;      // pixels; all cameras should share one size
  bool color_cam;           // colour, else greyscale
  VECameraDists view_dist;
  float field_of_view;      // degrees
  VELightParams light;      // the camera's headlight
  taVector3f dir_norm;      // unit direction the camera faces

  void Init() override;
  void CurToODE() override;
  void CurFromODE(bool updt_disp = false) override;
  virtual void ConfigCamera(SoPerspectiveCamera* cam);   // VECamera_coin.cpp
  virtual void UpdtDirNorm();

  TA_BASEFUNS(VECamera, VEBody);
 public:
  void Copy_(const VECamera& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 private:
  void Initialize();
  void Destroy() {}
};

using VECameraRef = taSmartRefT<VECamera>;
