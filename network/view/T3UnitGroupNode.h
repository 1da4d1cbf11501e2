#pragma once
// T3UnitGroupNode: the node of one layer's units. In block mode (no_units) it draws every
// unit itself as one triangle-strip set whose vertex property the unit-group view fills;
// otherwise the unit nodes hang below it and it draws the grid lines between the cells.
// It also holds the snapshot borders and the unit labels (made on first use).

#include "T3NodeParent.h"

class SoDrawStyle;
class SoFont;
class SoIndexedLineSet;
class SoIndexedTriangleStripSet;
class SoVertexProperty;
class SoAction;

class T3UnitGroupNode : public T3NodeParent {
  SO_NODE_HEADER(T3UnitGroupNode);
 public:
  static void initClass();
  T3UnitGroupNode(T3DataView* view = nullptr, bool no_units = false);

  int geom_x = 1, geom_y = 1;            // the layer's display geometry
  float disp_scale = 1;
  int scaled_geom_x = 1, scaled_geom_y = 1;
  float max_x = 1, max_y = 1, max_z = 1;
  bool no_units;

  // stores the geometry (nothing is drawn by it)
  void setGeom(int px, int py, float max_x, float max_y, float max_z, float disp_scale);
  SoIndexedTriangleStripSet* shape() const { return shape_; }
  SoVertexProperty* vtxProp() const { return vtx_prop_; }
  SoSeparator* snapBordSep() const { return snap_bord_sep_; }
  SoDrawStyle* snapBordDraw() const { return snap_bord_draw_; }
  SoIndexedLineSet* snapBordSet() const { return snap_bord_set_; }
  SoVertexProperty* snapBordVtxProp() const { return snap_bord_vtx_prop_; }
  SoSeparator* unitText() const { return unit_text_; }
  SoSeparator* getUnitText();     // made (not yet attached) when missing
  void removeUnitText();
  SoFont* unitCaptionFont(bool auto_create);
  // the number of grid lines drawGrid draws (columns - 1 + rows - 1)
  int gridLineCount() const;

  static void drawGrid(T3UnitGroupNode* node);
  static void shapeCallback(void* data, SoAction* action);

 protected:
  ~T3UnitGroupNode() override = default;
  SoIndexedTriangleStripSet* shape_ = nullptr;
  SoVertexProperty* vtx_prop_ = nullptr;
  SoSeparator* snap_bord_sep_;
  SoDrawStyle* snap_bord_draw_;
  SoIndexedLineSet* snap_bord_set_;
  SoVertexProperty* snap_bord_vtx_prop_;
  SoSeparator* unit_text_ = nullptr;
  SoFont* unit_caption_font_ = nullptr;
};
