/*
 * Draws a wire box round a layer group and optionally gives it move handles. The constructor
 * builds the line nodes unless lines are hidden, and setGeom stores the group's extent and the
 * network's maximum, then calls render to size the box. Handles are sized in render too, so
 * makeHandles should come before the setGeom that is to size them.
 */
#include "T3LayerGroupNode.h"
#include "T3LayerNode.h"
#include "T3LineBox.h"

#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>

SO_NODE_SOURCE(T3LayerGroupNode);

void T3LayerGroupNode::initClass() { SO_NODE_INIT_CLASS(T3LayerGroupNode, T3NodeParent, "T3NodeParent"); }

T3LayerGroupNode::T3LayerGroupNode(T3DataView* view, bool show_drag_, bool hide_lines_, bool mode_2d_)
    : T3NodeParent(view), show_drag(show_drag_), hide_lines(hide_lines_), mode_2d(mode_2d_) {
  SO_NODE_CONSTRUCTOR(T3LayerGroupNode);
  if (!hide_lines) {
    draw_style_ = new SoDrawStyle;
    draw_style_->style = SoDrawStyle::LINES;
    auto* lm = new SoLightModel;   // lines in their own colour, unshaded
    lm->model = SoLightModel::BASE_COLOR;
    line_box_ = T3LineBox::New();
    // Light model and draw style go in ahead of the box because scene graph properties affect only
    // the nodes that follow them.
    shape_sep_->addChild(lm);
    shape_sep_->addChild(draw_style_);
    shape_sep_->addChild(line_box_);
    material()->diffuseColor.setValue(0.8f, 0.5f, 0.8f);
    material()->transparency = 0.3f;
  }
}

void T3LayerGroupNode::makeHandles(T3DragHandles::Finish finish) {
  // Handles are made once; a later call keeps the first ones together with their finish function.
  if (show_drag && !handles_) handles_ = std::make_unique<T3DragHandles>(this, mode_2d, finish);
}

void T3LayerGroupNode::setGeom(int px, int py, int pz, float lx, float ly, float lz, float mx, float my, float mz) {
  lgp_pos[0] = px;
  lgp_pos[1] = py;
  lgp_pos[2] = pz;
  // The cast drops fractions, so an extent of 3.7 is drawn as 3.
  lgp_size[0] = (int)lx;
  lgp_size[1] = (int)ly;
  lgp_size[2] = (int)lz;
  max_size[0] = mx;
  max_size[1] = my;
  max_size[2] = mz;
  render();
}

void T3LayerGroupNode::render() {
  if (!line_box_) return;
  const float w = T3LayerNode::width, h = T3LayerNode::height, mw = T3LayerNode::max_width;
  // Half a cell is added on each side: a group 10 wide in a network of 20 gives bx 0.55 and ox
  // 0.025, so the box runs from -0.025 to 0.525.
  const float bx = (lgp_size[0] + 2 * w) / max_size[0];
  const float by = (lgp_size[1] + 2 * w) / max_size[1];
  // Levels are counted by the gaps between them, so a group on one level still gets a thin box.
  // Two levels out of 4 give a height of 0.3.
  const float bz = (lgp_size[2] - 1 + 4 * h) / max_size[2];
  const float ox = std::min(w / max_size[0], mw), oy = std::min(w / max_size[1], mw), oz = 2 * h / max_size[2];
  // the box reaches half a cell beyond the group's layers and from one frame thickness
  // below the lowest layer (drawn in the shape's own frame, so the children stay put)
  T3LineBox::SetBox(line_box_, -ox, -oz, oy, bx - ox, bz - oz, -(by - oy));
  // Half the box width, but at most 0.08.
  if (handles_) handles_->setGlyphSize(std::min(bx / 2, 0.08f));
}
