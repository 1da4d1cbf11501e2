// The light's Coin3D node set-up.
#include "VELight.h"
#include "taCoin.h"
#include "taMath_float.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoSpotLight.h>

SoLight* VELight::CreateLight() {
  taCoin::Init();
  SoLight* lgt = nullptr;
  switch (light_type) {
    case DIRECTIONAL_LIGHT: lgt = new SoDirectionalLight; break;
    case POINT_LIGHT: lgt = new SoPointLight; break;
    case SPOT_LIGHT: lgt = new SoSpotLight; break;
    default: return nullptr;
  }
  ConfigLight(lgt);
  return lgt;
}

void VELight::ConfigLight(SoLight* lgt) {
  if (!lgt) return;
  lgt->on = light.on;
  lgt->intensity = light.intensity;
  lgt->color.setValue(light.color.r, light.color.g, light.color.b);
  if (light_type == DIRECTIONAL_LIGHT && lgt->isOfType(SoDirectionalLight::getClassTypeId())) {
    static_cast<SoDirectionalLight*>(lgt)->direction.setValue(dir_norm.x, dir_norm.y, dir_norm.z);
  } else if (light_type == POINT_LIGHT && lgt->isOfType(SoPointLight::getClassTypeId())) {
    static_cast<SoPointLight*>(lgt)->location.setValue(cur_pos.x, cur_pos.y, cur_pos.z);
  } else if (light_type == SPOT_LIGHT && lgt->isOfType(SoSpotLight::getClassTypeId())) {
    auto* sl = static_cast<SoSpotLight*>(lgt);
    sl->direction.setValue(dir_norm.x, dir_norm.y, dir_norm.z);
    taVector3f loc = cur_pos + dir_norm * (length * 0.5f);   // the front end of the cylinder
    sl->location.setValue(loc.x, loc.y, loc.z);
    sl->dropOffRate = drop_off_rate;
    sl->cutOffAngle = cut_off_angle * taMath_float::rad_per_deg;
  }
}
