/*
 * Draws a layer's frame from four bars, with optional move handles and a red text notice. The
 * constructor creates the bars without sizes; setGeom stores the geometry and calls render, which
 * sizes and places them. Render also caches the width, depth and inset that frameExtent reports,
 * so that answer is only as fresh as the last setGeom.
 */
#include "T3LayerNode.h"

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>
#include <cmath>

SO_NODE_SOURCE(T3LayerNode);

void T3LayerNode::initClass() { SO_NODE_INIT_CLASS(T3LayerNode, T3NodeParent, "T3NodeParent"); }

T3LayerNode::T3LayerNode(T3DataView* view, bool show_drag_, bool mode_2d_)
    : T3NodeParent(view), show_drag(show_drag_), mode_2d(mode_2d_) {
  SO_NODE_CONSTRUCTOR(T3LayerNode);
  // the frame: four bars round the layer's cells
  lay_frame_ = new SoSeparator;
  // Each bar has its own separator, so its transform does not add to that of the next bar.
  for (int i = 0; i < 4; ++i) {
    auto* sep = new SoSeparator;
    bar_xf_[i] = new SoTransform;
    bar_[i] = new SoCube;
    sep->addChild(bar_xf_[i]);
    sep->addChild(bar_[i]);
    lay_frame_->addChild(sep);
  }
  shape_sep_->addChild(lay_frame_);
}

void T3LayerNode::makeHandles(T3DragHandles::Finish finish) {
  if (show_drag && !handles_) handles_ = std::make_unique<T3DragHandles>(this, mode_2d, finish);
}

void T3LayerNode::setGeom(int px, int py, float mx, float my, float mz, float ds) {
  geom_x = px;
  geom_y = py;
  disp_scale = ds;
  // Rounded up to whole cells: 5 cells at scale 0.5 give 3. The frame itself uses the unrounded
  // product in render.
  scaled_geom_x = (int)std::ceil(px * ds);
  scaled_geom_y = (int)std::ceil(py * ds);
  max_x = mx;
  max_y = my;
  max_z = mz;
  render();
}

void T3LayerNode::frameExtent(float& x0, float& z0, float& x1, float& z1) const {
  x0 = -fin_;
  x1 = fw_ + fin_;
  // The front lies at positive z and the back at negative z, so z0 is greater than z1.
  z0 = fin_;
  z1 = -fd_ - fin_;
}

void T3LayerNode::setNotice(const std::vector<const char*>& lines, float size, float x, float y, float z) {
  // An empty list never builds the notice nodes; existing ones stay in place for the next call.
  if (lines.empty()) {
    if (notice_) notice_->string.setValue("");
    return;
  }
  if (!notice_sep_) {
    notice_sep_ = new SoSeparator;
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;   // unshaded: the same red from every side
    auto* col = new SoBaseColor;
    col->rgb.setValue(0.75f, 0.0f, 0.0f);
    notice_xf_ = new SoTransform;
    notice_font_ = new SoFont;
    notice_ = new SoAsciiText;
    notice_->justification = SoAsciiText::LEFT;
    notice_sep_->addChild(lm);
    notice_sep_->addChild(col);
    notice_sep_->addChild(notice_xf_);
    notice_sep_->addChild(notice_font_);
    notice_sep_->addChild(notice_);
    // It goes just ahead of the shape, under its own separator, so its colour, font and offset do
    // not leak into the frame.
    insertChild(notice_sep_, findChild(shapeSeparator()));
  }
  // Setting the count first drops leftover lines when the new notice is shorter than the last.
  notice_->string.setNum((int)lines.size());
  for (int i = 0; i < (int)lines.size(); ++i) notice_->string.set1Value(i, lines[i]);
  notice_font_->size = size;
  notice_xf_->translation.setValue(x, y, z);
}

void T3LayerNode::render() {
  const float m = std::max(max_x, max_y);
  // Cells become fractions of the network's extent: 5 cells of 20 at scale 1 give w 0.25, with h
  // 0.0025 and an inset of 0.025 when 20 is the larger extent.
  const float w = geom_x / max_x * disp_scale, d = geom_y / max_y * disp_scale;
  const float h = height / m;
  const float in = std::min(width / m, max_width);   // the bars lie just outside the cells
  fw_ = w;
  fd_ = d;
  fin_ = in;
  // the frame centred on the layer (the node's own origin stays at its front left corner)
  shape_xf_->translation.setValue(w / 2, 0, -d / 2);
  // Entries 0 and 1 are the front and back bars, which include the corners; 2 and 3 are the left
  // and right bars fitted between them. With w 0.25 and in 0.025 the left bar is centred at
  // -0.1375 and ends exactly at the cells' edge, -0.125.
  const float sx[4] = {w + 2 * in, w + 2 * in, in, in};
  const float sz[4] = {in, in, d, d};
  const float tx[4] = {0, 0, -(w + in) / 2, (w + in) / 2};
  const float tz[4] = {(d + in) / 2, -(d + in) / 2, 0, 0};
  for (int i = 0; i < 4; ++i) {
    bar_[i]->width = sx[i];
    bar_[i]->depth = sz[i];
    bar_[i]->height = h;
    // Lowering each bar by half its height puts its top face at y 0.
    bar_xf_[i]->translation.setValue(tx[i], -h / 2, tz[i]);
  }
  // Half the layer's width, kept between 0.02 and 0.05.
  if (handles_) handles_->setGlyphSize(std::max(0.02f, std::min(0.05f, w / 2)));
}
