#include "T3NetNode.h"
#include "T3LineBox.h"

#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoVertexProperty.h>

SO_NODE_SOURCE(T3NetNode);

void T3NetNode::initClass() { SO_NODE_INIT_CLASS(T3NetNode, T3NodeParent, "T3NodeParent"); }

T3NetNode::T3NetNode(T3DataView* view, bool show_drag_, bool show_net_text, bool show_nt_drag, bool mode_2d_)
    : T3NodeParent(view), show_drag(show_drag_), net_text_drag(show_net_text && show_nt_drag), mode_2d(mode_2d_) {
  SO_NODE_CONSTRUCTOR(T3NetNode);
  if (show_drag) {
    // the frame of the whole network, a little larger than its unit cube
    shape_draw_ = new SoDrawStyle;
    shape_draw_->style = SoDrawStyle::LINES;
    frame_box_ = T3LineBox::New();
    T3LineBox::SetBox(frame_box_, -0.05f, -0.05f, 0.05f, 1.05f, mode_2d ? 0.05f : 1.05f, -1.05f);
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    shape_sep_->addChild(lm);
    shape_sep_->addChild(shape_draw_);
    shape_sep_->addChild(frame_box_);
  }
  if (show_net_text) {
    net_text_ = new SoSeparator;
    net_text_xform_ = new SoTransform;
    net_text_->addChild(net_text_xform_);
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

void T3NetNode::setDefaultCaptionTransform() { transformCaption(0, -0.1f, 0.03f); }
