// The light's Coin3D node set-up.
#include "VELight.h"
#include "VEWorld.h"
#include "taCoin.h"
#include "taMath_float.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoSpotLight.h>

SoLight* VELight::CreateLight() {
  // Coin3D has to be initialized before a node of it is constructed.
  taCoin::Init();
  SoLight* lgt = nullptr;
  switch (light_type) {
    case DIRECTIONAL_LIGHT: lgt = new SoDirectionalLight; break;
    case POINT_LIGHT: lgt = new SoPointLight; break;
    case SPOT_LIGHT: lgt = new SoSpotLight; break;
    // An unknown type leaves before ConfigLight, so the caller must expect null.
    default: return nullptr;
  }
  ConfigLight(lgt);
  return lgt;
}

// The common fields are set on whatever light node is passed. Direction, location and cone are set
// only if light_type and the node's class agree, so after a change of light_type an existing node
// of the old class gets just the switch, intensity and colour.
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
    // Coin3D takes this angle in radians: 30 degrees becomes about 0.524.
    sl->cutOffAngle = cut_off_angle * taMath_float::rad_per_deg;
  }
}

// Finds the node by its place in the view's light group. The direction is refreshed first, even
// when the call then returns false.
bool VELight::UpdateLight() {
  UpdtDirNorm();
  VEWorld* wld = GetWorld();
  if (!wld) return false;
  VEWorldView* v = wld->FindView();
  SoGroup* grp = v && VEWorld::view_hooks.light_group ? VEWorld::view_hooks.light_group(v) : nullptr;
  if (!grp || grp->getNumChildren() == 0) return false;
  int i = -1;
  if (wld->light_0.ptr() == this) i = 0;
  else if (wld->light_1.ptr() == this) i = grp->getNumChildren() == 2 ? 1 : 0;
  if (i < 0) return false;
  SoNode* n = grp->getChild(i);
  // Checked before the static_cast, which does no check of its own.
  if (!n->isOfType(SoLight::getClassTypeId())) return false;
  ConfigLight(static_cast<SoLight*>(n));
  return true;
}
