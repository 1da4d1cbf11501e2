/*
 * Keeps a light's direction in step with the body that carries it. Init, CurToODE and CurFromODE
 * each run the VEBody version first and then refresh dir_norm from the body's facing, so the code
 * that fills the light nodes can read the direction without working it out from the rotation.
 */
#include "VELight.h"
#include "VEWorld.h"
#include "SmartRefReg.h"

TA_SMARTREF_REG(VELightRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VELight, VEBody,
            "virtual environment light -- a body that contains a light source -- body shape is not rendered, but mass/inertia etc is used if part of a non-fixed object -- light only affects items after it in the list of objects!",
            "CAT_VirtEnv EXT_vebod") {
  reg.Enum<VELight::LightType>("LightType", {
      {"DIRECTIONAL_LIGHT", 0, "shines in a given direction, rotation is used for the direction, but position is not -- fastest rendering speed"},
      {"POINT_LIGHT", 1, "radiates in all directions, uses position for location"},
      {"SPOT_LIGHT", 2, "shines in a given direction from a given position"},
  });
  reg.Member(&VELight::light_type, "light_type", "", "type of light");
  reg.Member(&VELight::light, "light", "", "light parameters");
  reg.Member(&VELight::drop_off_rate, "drop_off_rate", "CONDSHOW_ON_light_type:SPOT_LIGHT MIN_0 MAX_1",
             "how fast light drops off with increasing angle from the direction angle -- mainly visible when shadows are on");
  reg.Member(&VELight::cut_off_angle, "cut_off_angle", "CONDSHOW_ON_light_type:SPOT_LIGHT",
             "angle in degrees from the direction vector where there will be no light -- the smaller, the stronger the shadow effect (at 45 shadows are very light)");
  reg.Member(&VELight::dir_norm, "dir_norm", "READ_ONLY SHOW", "normal vector for where the light is facing");
  reg.Method(&VELight::UpdateLight, "UpdateLight", "BUTTON CAT_ODE",
             "reconfigure this light in the world view -- false when the view shows no node for it");
  reg.Method(&VELight::UpdtDirNorm, "UpdtDirNorm", "CAT_ODE", "recompute dir_norm from the current rotation");
}

void VELight::Initialize() {
  light_type = DIRECTIONAL_LIGHT;
  drop_off_rate = 0.1f;
  cut_off_angle = 30.0f;
  dir_norm.x = 0.0f; dir_norm.y = 0.0f; dir_norm.z = -1.0f;
  // The cast is needed because combining enum values with | yields an integer.
  flags = (BodyFlags)(FIXED | EULER_ROT | NO_COLLIDE);
  shape = CYLINDER;
  long_axis = LONG_Z;
  mass = 0.1f;
  radius = 0.1f;
  // For a spot light the length also matters to the lighting: ConfigLight puts the source half a
  // length, here 0.1, ahead of the body's centre.
  length = 0.2f;
}

// Reads the current rotation, so it has to be called again after a change to the rotation made
// outside the three overrides below.
void VELight::UpdtDirNorm() {
  dir_norm = CurFacing();
}

void VELight::Init() { VEBody::Init(); UpdtDirNorm(); }
void VELight::CurToODE() { VEBody::CurToODE(); UpdtDirNorm(); }
void VELight::CurFromODE(bool updt_disp) { VEBody::CurFromODE(updt_disp); UpdtDirNorm(); }

