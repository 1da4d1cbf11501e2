#pragma once
// VEShapeParts: what the body, carousel and static views put into their node's shape
// separator (an object file, or a texture and a plain shape) and keep pointers to, so a
// refresh changes sizes and textures in place. The helpers are shared by those views; the
// parts live as long as the node they were put into (made again on each full render).

#include "taString.h"
#include "taVector2f.h"
#include "taVector3f.h"

class SoNode;
class SoTexture2;
class SoTexture2Transform;
class SoTransform;
class T3DataView;
class T3Node;
class T3TransformBoxDragger;
class VETexture;
class VEWorldView;
class taColor;
class taColorPhong;
class taQuaternion;
class taTransform;
class taBase;

// the help text of the element views' ignoreSigEmit
inline constexpr const char* kVEIgnoreSigHelp = "hidden guys can ignore changes (but they always get Destroyed)";

struct VEShapeParts {
  enum Kind { SPHERE, CAPSULE, CYLINDER, BOX, PLANE, NONE };
  enum Norm { NORM_X = 1, NORM_Y = 2, NORM_Z = 3 };
  // the sizes of one element, as the views read them from a body or a static
  struct Sizes {
    Kind kind = NONE;
    float radius = 0, length = 0;
    taVector3f box;
    bool long_x = false;          // LONG_X (the dragger's corner differs)
    Norm plane_norm = NORM_Y;
    taVector2f plane_vis_size;
    bool off = false;             // drawn at a size of 1e-12
  };

  SoNode* shape = nullptr;                  // the sphere, capsule, cylinder or cube
  SoTransform* shape_rot = nullptr;         // the turn before a capsule, cylinder or plane
  SoTexture2* tex = nullptr;                // the shared texture node included, if any
  SoTexture2Transform* tex_xf = nullptr;
  bool from_file = false;                   // the node shows an object file

  void Clear() { *this = VEShapeParts(); }
  // reads fname into the node's shape separator (obj_xform into its shape transform); false
  // after a warning naming the file when it cannot be read
  bool AddObjFile(T3Node* node, const taString& fname, const taTransform& obj_xform);
  // the world's shared texture nodes for tex (by its index in the world's list)
  void AddTexture(T3Node* node, VEWorldView* wv, VETexture* tex);
  // the texture now at the element's index replaces the one included, in place
  void UpdateTexture(T3Node* node, VEWorldView* wv, VETexture* tex);
  void AddShape(T3Node* node, const Sizes& s);
  void UpdateShape(const Sizes& s);

  static void SetMaterial(T3Node* node, const taColor& color, const taColorPhong& phong);
  static void SetDraggerPos(T3TransformBoxDragger* d, const Sizes& s);
  static void SetPose(T3Node* node, const taVector3f& pos, const taQuaternion& q);
  // the world view at the root of a view's tree, and whether its elements get draggers
  static VEWorldView* WorldViewOf(const T3DataView* v);
  static bool ShowDrag(const T3DataView* v);
  // the element views' setter: ob becomes v's data, and v takes ob's name unless its name
  // already holds it
  static void Bind(T3DataView* v, taBase* ob);
  // a drag's scale factors applied to an element's sizes: all three below 0.1 become 0.1;
  // capsules and cylinders are long along the node's z (length by z, radius by x and y),
  // a sphere takes all three; every size stays above kMinSize
  static constexpr float kMinSize = 1e-4f;
  // a let-go drag: the displacement (in the node's frame), the scale factors and the turn
  struct Drag {
    taVector3f move;
    float sx = 1, sy = 1, sz = 1;
    float axis[3] = {0, 0, 1};
    float angle = 0;
    bool turned = false;   // not the identity (axis (0, 0, 1), angle 0)
  };
  static Drag TakeDrag(T3TransformBoxDragger* d);
  // the dragger and the node's shape transform back to rest
  static void ToRest(T3Node* node, T3TransformBoxDragger* d);
  static void ScaleSizes(Kind kind, float sx, float sy, float sz, float& radius, float& length, taVector3f& box,
                         taTransform& obj_xform);
};
