// The texture's Coin3D node set-up.
#include "VETexture.h"
#include "VEWorld.h"
#include "SoImageEx.h"
#include "taMath_float.h"

#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTexture2Transform.h>

// With an empty fname nothing is set, so the node keeps the image and wrapping it already had.
void VETexture::SetTexture(SoTexture2* tex) {
  if (!tex || fname.empty()) return;
  // A failed load is reported, yet the wrapping and model below are still applied to the node.
  TestError(!SoImageEx::SetTextureFile(tex, fname), "SetTexture", "Could not set texture from fname:", fname);
  tex->wrapS = wrap_horiz == CLAMP ? SoTexture2::CLAMP : SoTexture2::REPEAT;
  tex->wrapT = wrap_vert == CLAMP ? SoTexture2::CLAMP : SoTexture2::REPEAT;
  switch (mode) {
    case MODULATE: tex->model = SoTexture2::MODULATE; break;
    case DECAL: tex->model = SoTexture2::DECAL; break;
    case BLEND: tex->model = SoTexture2::BLEND; break;
    case REPLACE: tex->model = SoTexture2::REPLACE; break;
  }
  if (mode == BLEND) tex->blendColor.setValue(blend_color.r, blend_color.g, blend_color.b);
}

void VETexture::SetTransform(SoTexture2Transform* xf) {
  if (!xf) return;
  xf->translation.setValue(offset.x, offset.y);
  // Coin3D takes the angle in radians, so a rot of 90 becomes about 1.571.
  xf->rotation = rot * taMath_float::rad_per_deg;
  xf->scaleFactor.setValue(scale.x, scale.y);
  xf->center.setValue(center.x, center.y);
}

// idx serves as the child number in both switches. Bounds and node type are checked before each
// cast, since a switch may have fewer children than the list has textures. One node found is
// enough for true.
bool VETexture::UpdateTexture() {
  if (idx < 0 || fname.empty()) return false;
  VEWorld* wld = GetMyOwner<VEWorld>();
  if (!wld) return false;
  VEWorldView* v = wld->FindView();
  // Yields null when there is no view or when no view has installed its hook, and both cases then
  // end in false.
  auto sw = [v](bool xf) { return v && VEWorld::view_hooks.texture_switch ? VEWorld::view_hooks.texture_switch(v, xf) : nullptr; };
  SoSwitch* tex_sw = sw(false);
  SoSwitch* xf_sw = sw(true);
  bool tex_set = false, xf_set = false;
  if (tex_sw && idx < tex_sw->getNumChildren() && tex_sw->getChild(idx)->isOfType(SoTexture2::getClassTypeId())) {
    SetTexture(static_cast<SoTexture2*>(tex_sw->getChild(idx)));
    tex_set = true;
  }
  if (xf_sw && idx < xf_sw->getNumChildren() && xf_sw->getChild(idx)->isOfType(SoTexture2Transform::getClassTypeId())) {
    SetTransform(static_cast<SoTexture2Transform*>(xf_sw->getChild(idx)));
    xf_set = true;
  }
  return xf_set || tex_set;
}
