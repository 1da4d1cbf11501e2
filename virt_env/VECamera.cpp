/*
 * Gives a body a viewing direction that follows its orientation. Initialize sets up a tiny
 * cylinder facing down negative Z. Init, CurToODE and CurFromODE each run the VEBody version and
 * then refresh dir_norm, so the direction matches the pose after each of them.
 */
#include "VECamera.h"
#include "SmartRefReg.h"

TA_SMARTREF_REG(VECameraRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VECameraDists, taOBase, "virtual env camera distances", "INLINE CAT_VirtEnv") {
  reg.Member(&VECameraDists::near_distance, "near_distance", "DEF_0.1", "near distance of camera -- closest things can be seen");
  reg.Member(&VECameraDists::focal, "focal", "", "focal distance of camera -- where is it focused on in scene?");
  reg.Member(&VECameraDists::far_distance, "far_distance", "", "far distance of camera -- furthest things that can be seen");
}

TA_TYPE_REG(VECamera, VEBody,
            "virtual environment camera -- a body that contains a camera -- position and orientation are used to point the camera -- body shape always a cylinder, with LONG_Z axis, but mass/inertia etc is used if part of a non-fixed object -- camera must be selected in the VEWorld for it to actually be used to render images!",
            "CAT_VirtEnv EXT_vebod") {
  reg.Member(&VECamera::img_size, "img_size", "",
             "size of image to record from camera -- all cameras should have the same size: the renderer shares one buffer among them");
  reg.Member(&VECamera::color_cam, "color_cam", "", "if true, get full color images (else greyscale)");
  reg.Member(&VECamera::view_dist, "view_dist", "", "distances that are in view of the camera");
  reg.Member(&VECamera::field_of_view, "field_of_view", "", "field of view of camera (angle in degrees) -- how much of scene is it taking in");
  reg.Member(&VECamera::light, "light", "",
             "directional 'headlight' associated with the camera -- ensures that whatever is being viewed can be seen (but makes lighting artificially consistent and good)");
  // Read-only because it is derived from cur_quat: a value set by hand would be lost at the next
  // UpdtDirNorm.
  reg.Member(&VECamera::dir_norm, "dir_norm", "READ_ONLY SHOW", "normal vector for where the camera is facing");
  reg.Method(&VECamera::UpdtDirNorm, "UpdtDirNorm", "CAT_ODE", "recompute dir_norm from the current rotation");
}

void VECamera::Initialize() {
  img_size.x = 320; img_size.y = 240;
  color_cam = true;
  field_of_view = 90.0f;
  light.intensity = 0.2f;
  // The same direction CurFacing gives for an unrotated body, so it holds before the first
  // UpdtDirNorm.
  dir_norm.x = 0.0f; dir_norm.y = 0.0f; dir_norm.z = -1.0f;
  shape = CYLINDER;
  // ODE's cylinders are already long in Z, so cur_quat holds no extra quarter turn; with another
  // long axis that turn would also swing dir_norm.
  long_axis = LONG_Z;
  // Small, but above zero: mass and sizes must be positive to pass the checks before ODE.
  mass = 0.01f;
  radius = 0.01f;
  length = 0.01f;
}

// A quarter turn of +90 degrees about Y, for example, takes (0,0,-1) to (-1,0,0).
void VECamera::UpdtDirNorm() {
  dir_norm = CurFacing();
}

// The base call comes first because UpdtDirNorm reads cur_quat; in the reverse order dir_norm
// could show the orientation from before the call.
void VECamera::Init() { VEBody::Init(); UpdtDirNorm(); }
void VECamera::CurToODE() { VEBody::CurToODE(); UpdtDirNorm(); }
void VECamera::CurFromODE(bool updt_disp) { VEBody::CurFromODE(updt_disp); UpdtDirNorm(); }
