#pragma once
// VETexture: an image mapped onto drawn shapes, a shared resource of the world (its
// `textures` list); bodies and statics point to one. The world view turns texture i of the
// list into child i of its texture and texture-transform switches; SetTexture and
// SetTransform fill those Coin3D nodes (VETexture_coin.cpp). `fname` comes from data and is
// read as a local file only.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taVector2f.h"
#include "taColor.h"

class SoTexture2;
class SoTexture2Transform;

class VETexture : public taNBase {
 public:
  enum Mode {
    MODULATE = 0,   // texture colour times the object colour, then shaded
    DECAL = 1,      // image replaces the colour, not shaded (colour images only)
    BLEND = 2,      // monochrome intensity blends object colour with blend_color
    REPLACE = 3,    // image replaces the colour (greyscale too)
  };
  enum Wrap {
    REPEAT = 0,     // repeat to fill the object
    CLAMP = 1,      // repeat the border pixels
  };

  taString desc;          // what the texture is for
  taString fname;         // image file (local)
  Mode mode;
  Wrap wrap_horiz;        // horizontal (largest) dimension
  Wrap wrap_vert;         // vertical (smallest) dimension
  taVector2f offset;      // in the shape's texture coordinates
  taVector2f scale;
  float rot;              // degrees, in the plane
  taVector2f center;      // centre of scaling and rotation
  taColor blend_color;    // BLEND only
  int idx;                // index in the world's list, -1 when in none

  void SetTexture(SoTexture2* tex);                 // fname, wrapping, model, blend colour
  void SetTransform(SoTexture2Transform* xf);       // offset, rotation, scale, centre
  virtual bool NeedsTransform() const;              // offset, scale or rotation set
  // re-applies the settings to the nodes the world view shows; false without such nodes,
  // which is always the case until the world has a view
  virtual bool UpdateTexture();

  int GetIndex() const override { return idx; }
  void SetIndex(int i) override { idx = i; }
  taString GetDesc() const override { return desc; }

  TA_BASEFUNS(VETexture, taNBase);
 public:
  void Copy_(const VETexture& cp);
 private:
  void Initialize();
  void Destroy() {}
};

using VETextureRef = taSmartRefT<VETexture>;
