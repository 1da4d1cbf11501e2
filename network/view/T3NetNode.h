#pragma once
// T3NetNode: the root node of a network view: the network's frame box, the net text block
// (counters and statistics; filled by the view), the weight lines of the picked unit (one
// indexed line set under the separator named "WtLines") and the layer nodes below it.
// With draggers shown, a box at the frame's corner moves, turns and scales the whole
// network and one beside the net text moves the text; while a box is dragged what it moves
// follows it live, and the view folds the drag into its own placement when it is let go.

#include "T3NodeParent.h"

class SoDragger;
class SoDrawStyle;
class SoIndexedLineSet;
class SoTransform;
class SoVertexProperty;
class T3TransformBoxDragger;

class T3NetNode : public T3NodeParent {
  SO_NODE_HEADER(T3NetNode);
 public:
  static void initClass();
  T3NetNode(T3DataView* view = nullptr, bool show_drag = true, bool show_net_text = true,
            bool show_nt_drag = true, bool mode_2d = false);

  bool show_drag, net_text_drag, mode_2d;

  SoDrawStyle* shapeDraw() const { return shape_draw_; }
  SoSeparator* netText() const { return net_text_; }
  SoTransform* netTextXform() const { return net_text_xform_; }
  T3TransformBoxDragger* netTextDrag() const { return net_text_dragger_; }
  SoTransform* netTextDragXform() const { return net_text_drag_xform_; }
  T3TransformBoxDragger* netDrag() const { return net_dragger_; }
  // what the network dragger drives: it follows the main transform (the node's own), so a
  // drag moves the network from where the view put it
  SoTransform* netDragXform() const { return net_drag_xform_; }
  SoSeparator* wtLinesSep() const { return wt_lines_sep_; }
  SoDrawStyle* wtLinesDraw() const { return wt_lines_draw_; }
  SoIndexedLineSet* wtLinesSet() const { return wt_lines_set_; }
  SoVertexProperty* wtLinesVtxProp() const { return wt_lines_vtx_prop_; }
  void setDefaultCaptionTransform() override;

 protected:
  ~T3NetNode() override = default;
  SoDrawStyle* shape_draw_ = nullptr;
  SoIndexedLineSet* frame_box_ = nullptr;
  SoSeparator* net_text_ = nullptr;
  SoTransform* net_text_xform_ = nullptr;
  SoSeparator* wt_lines_sep_;
  SoDrawStyle* wt_lines_draw_;
  SoIndexedLineSet* wt_lines_set_;
  SoVertexProperty* wt_lines_vtx_prop_;
  T3TransformBoxDragger* net_dragger_ = nullptr;
  T3TransformBoxDragger* net_text_dragger_ = nullptr;
  SoTransform* net_drag_xform_ = nullptr;
  SoTransform* net_text_drag_xform_ = nullptr;
 private:
  static void NetDragFinish(void* data, SoDragger*);
  static void NetTextDragFinish(void* data, SoDragger*);
};
