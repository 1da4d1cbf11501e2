/*
 * Registers a light's switch, intensity and colour for editing; the last two carry a condition on
 * the switch.
 */
#include "VELightParams.h"

TA_TYPE_REG(VELightParams, taOBase, "virtual env light parameters", "INLINE CAT_VirtEnv") {
  reg.Member(&VELightParams::on, "on", "", "is the light turned on?");
  reg.Member(&VELightParams::intensity, "intensity", "CONDSHOW_ON_on MIN_0 MAX_1",
             "intensity of the light source (0-1)");
  reg.Member(&VELightParams::color, "color", "CONDSHOW_ON_on",
             "color of the light (only RGB values used)");
}
