/*
 * Builds the fixed skeleton of a view's scene node and edits its caption. Coin applies children in
 * order, so the place of each child decides what its transform, material or colour reaches. The
 * caption parts are made together on first need, and the setters that need them go through
 * captionNode for that.
 */
#include "T3Node.h"
#include "T3NodeLeaf.h"
#include "T3NodeParent.h"

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

SO_NODE_SOURCE(T3Node);
SO_NODE_SOURCE(T3NodeLeaf);
SO_NODE_SOURCE(T3NodeParent);

// The last macro argument names the parent type, which has to be registered by then.
void T3Node::initClass() { SO_NODE_INIT_CLASS(T3Node, SoSeparator, "Separator"); }
void T3NodeLeaf::initClass() { SO_NODE_INIT_CLASS(T3NodeLeaf, T3Node, "T3Node"); }
void T3NodeParent::initClass() { SO_NODE_INIT_CLASS(T3NodeParent, T3Node, "T3Node"); }

// transform_ comes first and so moves all that follows; shape_xf_ and material_ sit inside
// shape_sep_ and affect only the shapes.
T3Node::T3Node(T3DataView* dv) : dv_(dv) {
  SO_NODE_CONSTRUCTOR(T3Node);
  transform_ = new SoTransform;
  addChild(transform_);
  shape_sep_ = new SoSeparator;
  shape_xf_ = new SoTransform;
  material_ = new SoMaterial;
  shape_sep_->addChild(shape_xf_);
  shape_sep_->addChild(material_);
  addChild(shape_sep_);
}

T3Node::~T3Node() = default;

// The base constructor has already added its children, so the child views come last: they follow
// transform_ but not the shape's transform or material.
T3NodeParent::T3NodeParent(T3DataView* dv) : T3Node(dv) {
  SO_NODE_CONSTRUCTOR(T3NodeParent);
  child_nodes_ = new SoSeparator;
  addChild(child_nodes_);
}

SoAsciiText* T3Node::captionNode(bool auto_create) {
  if (caption_ || !auto_create) return caption_;
  caption_sep_ = new SoSeparator;
  caption_xf_ = new SoTransform;
  caption_font_ = new SoFont;
  caption_font_->size = 0.1f;
  caption_ = new SoAsciiText;
  caption_->justification = SoAsciiText::LEFT;
  caption_sep_->addChild(caption_xf_);
  caption_sep_->addChild(caption_font_);
  caption_sep_->addChild(caption_);
  // Ahead of the shape separator and outside it, so the shape's transform does not move the text.
  insertChild(caption_sep_, findChild(shape_sep_));
  setDefaultCaptionTransform();
  return caption_;
}

// Null or empty text blanks an existing caption but does not make one.
void T3Node::setCaption(const char* text) {
  if (!text || !*text) {
    if (caption_) caption_->string.setValue("");
    return;
  }
  captionNode(true)->string.setValue(text);
}

// The pointer belongs to the caption's field, so copy the text if it must outlast the next
// setCaption.
const char* T3Node::caption() const {
  return caption_ && caption_->string.getNum() > 0 ? caption_->string[0].getString() : "";
}

// Makes the caption nodes even without a text, so size, place and colour can be set before it.
void T3Node::resizeCaption(float size) {
  captionNode(true);
  caption_font_->size = size;
}

void T3Node::transformCaption(float x, float y, float z) {
  captionNode(true);
  caption_xf_->translation.setValue(x, y, z);
}

void T3Node::setCaptionColor(float r, float g, float b) {
  captionNode(true);
  if (!caption_color_) {
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    caption_color_ = new SoBaseColor;
    // Both go in at index 0, the light model second, so it ends up first, then the colour, then
    // the transform, font and text they act on.
    caption_sep_->insertChild(caption_color_, 0);
    caption_sep_->insertChild(lm, 0);
  }
  caption_color_->rgb.setValue(r, g, b);
}

void T3Node::setDefaultCaptionTransform() {
  if (caption_xf_) caption_xf_->translation.setValue(0.0f, 1.05f, 0.0f);
}

// A null ref, or one that is not a direct child, gives -1 and the child is appended.
void T3Node::insertChildBefore(SoNode* child, SoNode* ref) {
  int i = ref ? findChild(ref) : -1;
  if (i < 0) addChild(child);
  else insertChild(child, i);
}

void T3Node::insertChildAfter(SoNode* child, SoNode* ref) {
  int i = ref ? findChild(ref) : -1;
  if (i < 0) addChild(child);
  else insertChild(child, i + 1);
}

// The path is null when no node has the name. The node returned carries no extra reference: it
// lives as long as the scene holds it.
SoNode* T3Node::getNodeByName(const char* nm) {
  SoSearchAction sa;
  sa.setName(SbName(nm));
  sa.setInterest(SoSearchAction::FIRST);
  sa.apply(this);
  SoPath* p = sa.getPath();
  return p ? p->getTail() : nullptr;
}
