#pragma once
// T3LayerNode: the node of one layer: a frame around the layer's cells (its material is
// the layer's colour), the caption with its name, and below it the unit group's node.
// The node's origin is the layer's front left corner; the frame is centred on the layer.

#include "T3NodeParent.h"
#include "T3DragHandles.h"

#include <memory>
#include <vector>

class SoAsciiText;
class SoFont;

class SoSeparator;
class SoCube;
class SoTransform;

class T3LayerNode : public T3NodeParent {
  SO_NODE_HEADER(T3LayerNode);
 public:
  // the move handles (null without show_drag); a release calls finish(view, t.x, t.y, z)
  void makeHandles(T3DragHandles::Finish finish);
  T3DragHandles* handles() const { return handles_.get(); }
  static constexpr float height = 0.05f;     // frame thickness
  static constexpr float width = 0.5f;       // frame inset numerator
  static constexpr float max_width = 0.05f;  // upper bound of the inset
  static void initClass();
  T3LayerNode(T3DataView* view = nullptr, bool show_drag = true, bool mode_2d = false);

  int geom_x = 1, geom_y = 1;
  float disp_scale = 1;
  int scaled_geom_x = 1, scaled_geom_y = 1;
  float max_x = 1, max_y = 1, max_z = 1;
  bool show_drag, mode_2d;

  void setGeom(int px, int py, float max_x, float max_y, float max_z, float disp_scale);
  SoSeparator* layFrame() const { return lay_frame_; }
  // the frame's outer extent in the node's space (x0, z0 front left; x1, z1 back right)
  void frameExtent(float& x0, float& z0, float& x1, float& z1) const;
  // a notice in lines standing at (x, y, z), in red, text height size; no lines: none
  void setNotice(const std::vector<const char*>& lines, float size, float x, float y, float z);
  SoAsciiText* notice() const { return notice_; }

 protected:
  std::unique_ptr<T3DragHandles> handles_;
  ~T3LayerNode() override = default;
  void render();
  SoSeparator* lay_frame_;
  SoTransform* bar_xf_[4];
  SoCube* bar_[4];
  float fw_ = 1, fd_ = 1, fin_ = 0;
  SoSeparator* notice_sep_ = nullptr;
  SoTransform* notice_xf_ = nullptr;
  SoFont* notice_font_ = nullptr;
  SoAsciiText* notice_ = nullptr;
};
