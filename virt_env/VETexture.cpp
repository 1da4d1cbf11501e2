/*
 * Registers the texture type, its two enums and its list with the type system, and holds the parts
 * of a texture that need no Coin3D: defaults, copying and the test for a transform. The settings
 * are plain values, and changing them here touches no display; UpdateTexture carries them into the
 * nodes. The index ties a texture to its place in the world's list, so it is treated apart from
 * the settings.
 */
#include "VETexture.h"
#include "VETexture_List.h"
#include "VEWorld.h"
#include "SmartRefReg.h"

TA_SMARTREF_REG(VETextureRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VETexture, taNBase,
            "texture mapping of an image onto a 3d object -- defined as a shared resource in the VEWorld that individual objects can point to",
            "STEM_BASE NO_UPDATE_AFTER CAT_VirtEnv") {
  // The numbers repeat the enum values of the class by hand, so a mode added or renumbered there
  // must be changed here as well.
  reg.Enum<VETexture::Mode>("Mode", {
      {"MODULATE", 0, "texture color is multiplied by the underlying object color, result is shaded by lighting"},
      {"DECAL", 1, "image overwrites polygon color entirely, result is NOT shaded by lighting (does not work for grayscale texture images! see REPLACE)"},
      {"BLEND", 2, "for monochrome textures, the intensity is used to blend between the shaded color of the object and the color in blend_color"},
      {"REPLACE", 3, "image overwrites object color entirely (same as DECAL but works for greyscale images)"},
  });
  reg.Enum<VETexture::Wrap>("Wrap", {
      {"REPEAT", 0, "repeat texture to fill object size"},
      {"CLAMP", 1, "clamp (repeats border pixels to end of object dimension)"},
  });
  reg.Member(&VETexture::desc, "desc", "EDIT_DIALOG", "description of this texture");
  reg.Member(&VETexture::fname, "fname", "FILE_DIALOG_LOAD EXT_png,jpg,jpeg,gif,tif,tiff,rgb,pic,tga",
             "full file name for this texture -- includes path information if not in the same directory as the project -- image formats: JPEG, PNG, GIF, TIFF, RGB, PIC, TGA (a local file; URLs are refused)");
  reg.Member(&VETexture::mode, "mode", "", "how to apply the texture to the object");
  reg.Member(&VETexture::wrap_horiz, "wrap_horiz", "", "how to wrap the texture in the horizontal (largest) dimension");
  reg.Member(&VETexture::wrap_vert, "wrap_vert", "", "how to wrap the texture in the vertical (smallest) dimension");
  reg.Member(&VETexture::offset, "offset", "", "offset of the image from 0,0 (x horizontal, y vertical, in the shape's texture coordinates)");
  reg.Member(&VETexture::scale, "scale", "", "scaling of the image");
  reg.Member(&VETexture::rot, "rot", "", "rotation of the image in the plane (degrees)");
  reg.Member(&VETexture::center, "center", "", "center point for scaling and rotation");
  reg.Member(&VETexture::blend_color, "blend_color", "CONDSHOW_ON_mode:BLEND", "color to blend with in BLEND mode");
  reg.Member(&VETexture::idx, "idx", "READ_ONLY HIDDEN NO_COPY", "index of this texture in the world's textures list");
  reg.Method(&VETexture::UpdateTexture, "UpdateTexture", "BUTTON",
             "update the display of this texture in the world view; false when the view shows no nodes for it");
}
TA_TYPE_REG(VETexture_List, taList<VETexture>, "a list of virtual environment textures", "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_VirtEnv") {}

void VETexture::Initialize() {
  mode = MODULATE;
  wrap_horiz = REPEAT;
  wrap_vert = REPEAT;
  offset = 0.0f;
  scale = 1.0f;
  rot = 0.0f;
  center = 0.0f;
  blend_color.no_a = true;
  blend_color.Set(0.0f, 0.0f, 0.0f);
  // -1 makes UpdateTexture return false until the texture has been given a place in a list.
  idx = -1;
}

// idx is left out on purpose: with the source's index a copy would have UpdateTexture write into
// the source's nodes.
void VETexture::Copy_(const VETexture& cp) {
  desc = cp.desc; fname = cp.fname; mode = cp.mode; wrap_horiz = cp.wrap_horiz; wrap_vert = cp.wrap_vert;
  offset = cp.offset; scale = cp.scale; rot = cp.rot; center = cp.center; blend_color = cp.blend_color;
}

// The comparisons are exact because they are made against the defaults. center is not tested, as
// it has no effect without scaling or rotation: center 0.5,0.5 with rot 0 gives false, with rot 90
// it gives true.
bool VETexture::NeedsTransform() const {
  return offset.x != 0.0f || offset.y != 0.0f || scale.x != 1.0f || scale.y != 1.0f || rot != 0.0f;
}

