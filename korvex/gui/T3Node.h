#pragma once
// T3Node: the Coin3D node of one 3D view (T3DataView). A separator holding, in order: the
// node's transform (where the view sits in its parent), the caption (a text above the
// shape, made on first use), the shape separator (shape transform, material, then the
// shapes the view adds) and, for a parent node, the separator of the child views' nodes.
// The node keeps a back-pointer to its view, so a pick in the viewer finds the view that
// drew what was hit. Coin types: initClass runs once (T3Misc::InitCoin) before any node is made.

#include <Inventor/nodes/SoSeparator.h>

class SoAsciiText;
class SoFont;
class SoMaterial;
class SoTransform;
class T3DataView;

class T3Node : public SoSeparator {
  SO_NODE_HEADER(T3Node);
 public:
  static void initClass();
  explicit T3Node(T3DataView* dv = nullptr);

  T3DataView* dataView() const { return dv_; }
  void setDataView(T3DataView* dv) { dv_ = dv; }
  SoTransform* transform() const { return transform_; }
  SoSeparator* shapeSeparator() const { return shape_sep_; }
  SoTransform* shapeTransform() const { return shape_xf_; }
  SoMaterial* material() const { return material_; }
  // where the child views' nodes go; null for a leaf
  virtual SoSeparator* childNodes() { return nullptr; }

  // the caption text (made on first use), its size in scene units and its place
  void setCaption(const char* text);
  const char* caption() const;
  void resizeCaption(float size);
  void transformCaption(float x, float y, float z);
  // the caption in this colour, unshaded (else it takes the material and light around it)
  void setCaptionColor(float r, float g, float b);
  virtual void setDefaultCaptionTransform();
  SoAsciiText* captionNode(bool auto_create = false);

  // child insertion around a known child of this node (appended when `ref` is not one)
  void insertChildBefore(SoNode* child, SoNode* ref);
  void insertChildAfter(SoNode* child, SoNode* ref);
  // the first node below this one with that name (SoNode::setName), or null
  SoNode* getNodeByName(const char* nm);

 protected:
  ~T3Node() override;
  T3DataView* dv_;
  SoTransform* transform_;
  SoSeparator* caption_sep_ = nullptr;
  SoTransform* caption_xf_ = nullptr;
  SoFont* caption_font_ = nullptr;
  SoAsciiText* caption_ = nullptr;
  class SoBaseColor* caption_color_ = nullptr;
  SoSeparator* shape_sep_;
  SoTransform* shape_xf_;
  SoMaterial* material_;
};
