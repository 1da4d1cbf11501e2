#include "T3NetNode.h"
#include "NetView.h"
#include "T3LineBox.h"
#include "T3TransformBoxDragger.h"
#include "T3Misc.h"

#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <cstdio>
#include <string>

SO_NODE_SOURCE(T3NetNode);

void T3NetNode::initClass() { SO_NODE_INIT_CLASS(T3NetNode, T3NodeParent, "T3NodeParent"); }

namespace {
std::string G(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
}  // namespace

T3NetNode::T3NetNode(T3DataView* view, bool show_drag_, bool show_net_text, bool show_nt_drag, bool mode_2d_)
    : T3NodeParent(view), show_drag(show_drag_), net_text_drag(show_net_text && show_nt_drag), mode_2d(mode_2d_) {
  SO_NODE_CONSTRUCTOR(T3NetNode);
  transform_->translation.setValue(-0.05f, -0.05f, -0.05f);
  if (show_drag) {
    const float off = 0.05f;
    net_dragger_ = new T3TransformBoxDragger(0.06f, 0.04f, 0.03f);
    net_dragger_->xform()->translation.setValue(-off, mode_2d ? off : -off, -off);
    net_dragger_->calc()->expression = ("oA = vec3f(-" + G(off) + " + A[0], -" + G(off) + " + A[1], -" + G(off) + " + A[2])").c_str();
    net_dragger_->addFinishCallback(&T3NetNode::NetDragFinish, this);
    // the dragger sits under the main transform only; what it drives comes after it, so the
    // network moves with the box and the box does not move twice. The calculator's rest
    // offset is taken back first: at rest the network stays where the main transform puts it.
    auto* rest = new SoTranslation;
    rest->translation.setValue(off, off, off);
    net_drag_xform_ = new SoTransform;
    net_drag_xform_->translation.connectFrom(&net_dragger_->calc()->oA);
    net_drag_xform_->rotation.connectFrom(&net_dragger_->dragger()->rotation);
    net_drag_xform_->scaleFactor.connectFrom(&net_dragger_->dragger()->scaleFactor);
    insertChild(net_dragger_, 1);
    insertChild(rest, 2);
    insertChild(net_drag_xform_, 3);
    // the frame of the whole network, a little larger than its unit cube
    shape_draw_ = new SoDrawStyle;
    shape_draw_->style = SoDrawStyle::LINES;
    frame_box_ = T3LineBox::New();
    T3LineBox::SetBox(frame_box_, -0.05f, -0.05f, 0.05f, 1.05f, mode_2d ? 0.05f : 1.05f, -1.05f);
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    shape_sep_->addChild(lm);
    auto* ps = new SoPickStyle;   // the frame runs through the network's box: never in its way
    ps->style = SoPickStyle::UNPICKABLE;
    shape_sep_->addChild(ps);
    shape_sep_->addChild(shape_draw_);
    frame_box_->setName(T3Misc::kHandleName);   // drawn for the drag: not in images
    shape_sep_->addChild(frame_box_);
  }
  if (show_net_text) {
    net_text_ = new SoSeparator;
    net_text_xform_ = new SoTransform;
    net_text_->addChild(net_text_xform_);
    if (net_text_drag) {
      // at the text's own corner (where a let-go drag puts it back to rest), on the text's
      // lower left however wide the text: never off beside it, out of the framed view
      net_text_dragger_ = new T3TransformBoxDragger(0.04f, 0.03f, 0.02f);
      net_text_dragger_->xform()->translation.setValue(0, 0, 0);
      net_text_dragger_->calc()->expression = "oA = A";
      net_text_drag_xform_ = new SoTransform;
      SoTransformBoxDragger* d = net_text_dragger_->dragger();
      net_text_drag_xform_->translation.connectFrom(&d->translation);
      net_text_drag_xform_->rotation.connectFrom(&d->rotation);
      net_text_drag_xform_->scaleFactor.connectFrom(&d->scaleFactor);
      net_text_dragger_->addFinishCallback(&T3NetNode::NetTextDragFinish, this);
      net_text_->addChild(net_text_dragger_);
      net_text_->addChild(net_text_drag_xform_);
    }
    addChild(net_text_);
  }
  wt_lines_sep_ = new SoSeparator;
  wt_lines_sep_->setName("WtLines");
  wt_lines_draw_ = new SoDrawStyle;
  wt_lines_set_ = new SoIndexedLineSet;
  wt_lines_vtx_prop_ = new SoVertexProperty;
  wt_lines_set_->vertexProperty = wt_lines_vtx_prop_;
  auto* lm = new SoLightModel;   // weight colours as the scale gives them
  lm->model = SoLightModel::BASE_COLOR;
  wt_lines_sep_->addChild(lm);
  wt_lines_sep_->addChild(wt_lines_draw_);
  wt_lines_sep_->addChild(wt_lines_set_);
  addChild(wt_lines_sep_);
}

// the view may re-render in its handler but never makes this node again there
void T3NetNode::NetDragFinish(void* data, SoDragger*) {
  auto* n = static_cast<T3NetNode*>(data);
  if (auto* nv = dynamic_cast<NetView*>(n->dataView())) nv->NetDragFinished();
}

void T3NetNode::NetTextDragFinish(void* data, SoDragger*) {
  auto* n = static_cast<T3NetNode*>(data);
  if (auto* nv = dynamic_cast<NetView*>(n->dataView())) nv->NetTextDragFinished();
}

void T3NetNode::setDefaultCaptionTransform() { transformCaption(0, -0.1f, 0.03f); }
