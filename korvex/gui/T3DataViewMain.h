#pragma once
// T3DataViewMain: a top-level view of a frame (a network, a table's graph or grid, a
// world): it places the whole view in the frame with main_xform and carries the user's
// annotations, drawn in the view's own coordinates.

#include "T3DataViewPar.h"
#include "T3Annotation_List.h"

class SoSeparator;

class T3DataViewMain : public T3DataViewPar {
 public:
  taTransform main_xform;          // where the view sits in the frame
  T3Annotation_List annotations;   // lines, arrows, rectangles and texts on the view

  T3Annotation* AnnoteLine(float pos_x, float pos_y, float pos_z, float size_x, float size_y,
                           float size_z, float line_width = 1.0f, const taString& color = "black");
  T3Annotation* AnnoteArrow(float pos_x, float pos_y, float pos_z, float size_x, float size_y,
                            float size_z, float line_width = 1.0f, const taString& color = "black");
  T3Annotation* AnnoteRectangle(float pos_x, float pos_y, float pos_z, float size_x,
                                float size_y, float size_z, float line_width = 1.0f,
                                const taString& color = "black");
  T3Annotation* AnnoteText(const taString& text, float pos_x, float pos_y, float pos_z,
                           float font_size = 0.05f, const taString& color = "black");
  void AnnoteClearAll();
  taTransform* GetViewTransform() override { return &main_xform; }
  // an annotation's place from the units of the view's data into the view's own
  // coordinates (here they are the same)
  virtual void DataUnitsXForm(taVector3f& pos, taVector3f& size) {}
  // while an SVG image of the view is written: its text, else null
  taString* svgText() const { return svg_; }
  // the main transform of another view of the same frame
  void CopyFromViewFrame(T3DataViewMain* cp);

  TA_BASEFUNS(T3DataViewMain, T3DataViewPar);
 public:
  void Copy_(const T3DataViewMain& cp) { main_xform = cp.main_xform; annotations = cp.annotations; }
 protected:
  void Render_impl() override;   // applies main_xform, redraws the annotations
  void Reset_impl() override;
  virtual void BuildAnnotations();
  T3Annotation* NewAnnote(T3Annotation::AnnoteType t, const taString& color);
  // appends the annotations to the SVG image being written
  virtual void RenderAnnoteSvg();
  SoSeparator* annote_sep_ = nullptr;
  taString* svg_ = nullptr;   // set by a view that writes an SVG image of itself
 private:
  void Initialize() {}
  void Destroy() {}
};
