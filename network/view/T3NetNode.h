#pragma once
// T3NetNode: the root node of a network view: the network's frame box, the net text block
// (counters and statistics; filled by the view), the weight lines of the picked unit (one
// indexed line set under the separator named "WtLines") and the layer nodes below it.

#include "T3NodeParent.h"

class SoDrawStyle;
class SoIndexedLineSet;
class SoTransform;
class SoVertexProperty;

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
};
