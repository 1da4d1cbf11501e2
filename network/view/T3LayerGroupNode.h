#pragma once
// T3LayerGroupNode: the node of a layer group: a box of lines round the group's layers
// (hidden for the network's own group or when the view hides group boxes), the caption
// with the group's name, and the nodes of its layers and sub-groups below it.

#include "T3NodeParent.h"
#include "T3DragHandles.h"

#include <memory>

class SoDrawStyle;
class SoIndexedLineSet;

class T3LayerGroupNode : public T3NodeParent {
  SO_NODE_HEADER(T3LayerGroupNode);
 public:
  // the move handles (null without show_drag); a release calls finish(view, t.x, t.y, z)
  void makeHandles(T3DragHandles::Finish finish);
  T3DragHandles* handles() const { return handles_.get(); }
  static void initClass();
  T3LayerGroupNode(T3DataView* view = nullptr, bool show_drag = true, bool hide_lines = false, bool mode_2d = false);

  int lgp_pos[3] = {0, 0, 0};
  int lgp_size[3] = {1, 1, 1};   // the group's extent (stored truncated to int)
  float max_size[3] = {1, 1, 1};
  bool show_drag, hide_lines, mode_2d;

  void setGeom(int px, int py, int pz, float lg_max_x, float lg_max_y, float lg_max_z, float max_x,
               float max_y, float max_z);
  void hideLines() { hide_lines = true; }
  SoDrawStyle* drawStyle() const { return draw_style_; }
  SoIndexedLineSet* lineBox() const { return line_box_; }

 protected:
  std::unique_ptr<T3DragHandles> handles_;
  ~T3LayerGroupNode() override = default;
  void render();
  SoIndexedLineSet* line_box_ = nullptr;
  SoDrawStyle* draw_style_ = nullptr;
};
