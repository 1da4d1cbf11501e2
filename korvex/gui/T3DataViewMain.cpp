/*
 * Places a top-level view in its frame and draws its annotations. The Annote calls only fill an
 * entry in the list and schedule a redraw; the nodes are made when Render_impl rebuilds them from
 * the whole list. Scene and SVG output both pass each place through DataUnitsXForm, so a subclass
 * that overrides it moves both alike.
 */
#include "T3DataViewMain.h"
#include "T3Annotation.h"
#include "T3Annotation_List.h"
#include "T3Node.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <QColor>

void T3DataViewMain::Render_impl() {
  inherited::Render_impl();
  if (!node_so_) return;
  // setNode and UpdateAfterEdit_impl may have put m_transform into this same node; copying here,
  // at render time, makes main_xform the one that counts.
  main_xform.CopyTo(node_so_->transform());
  BuildAnnotations();
}

void T3DataViewMain::Reset_impl() {
  if (annote_sep_) {
    // This gives up only the view's own reference; the null pointer makes the next
    // BuildAnnotations create a new separator.
    annote_sep_->unref();
    annote_sep_ = nullptr;
  }
  inherited::Reset_impl();
}

void T3DataViewMain::BuildAnnotations() {
  if (!node_so_) return;
  if (!annote_sep_) {
    annote_sep_ = new SoSeparator;
    annote_sep_->ref();
    node_so_->addChild(annote_sep_);
  }
  // Emptying the separator before the loop means that removed or edited annotations leave no old
  // nodes behind.
  annote_sep_->removeAllChildren();
  for (T3Annotation* a : annotations) {
    // Local copies are needed because DataUnitsXForm changes its arguments in place; working on
    // the stored values would convert them again at each redraw.
    taVector3f p = a->pos, s = a->size;
    DataUnitsXForm(p, s);
    a->Render(annote_sep_, p, s);
  }
}

void T3DataViewMain::RenderAnnoteSvg() {
  if (!svg_) return;
  for (T3Annotation* a : annotations) {
    taVector3f p = a->pos, s = a->size;
    DataUnitsXForm(p, s);
    *svg_ += a->Svg(p, s);
  }
}

T3Annotation* T3DataViewMain::NewAnnote(T3Annotation::AnnoteType t, const taString& color) {
  T3Annotation* a = annotations.New(1);
  a->type = t;
  QColor c(QString::fromStdString(color.str()));
  // A colour Qt can't parse leaves the annotation's initial colour. "#ff0000" sets 1, 0, 0, 1.
  if (c.isValid()) a->color.Set(c.redF(), c.greenF(), c.blueF(), c.alphaF());
  return a;
}

T3Annotation* T3DataViewMain::AnnoteLine(float px, float py, float pz, float sx, float sy,
                                         float sz, float lw, const taString& color) {
  T3Annotation* a = NewAnnote(T3Annotation::LINE, color);
  a->pos.Set(px, py, pz);
  // The size is an extent, not an end point: pos (1, 0, 0) with size (2, 0, 0) ends at (3, 0, 0).
  a->size.Set(sx, sy, sz);
  a->line_width = lw;
  ScheduleRender(false);
  return a;
}

T3Annotation* T3DataViewMain::AnnoteArrow(float px, float py, float pz, float sx, float sy,
                                          float sz, float lw, const taString& color) {
  T3Annotation* a = AnnoteLine(px, py, pz, sx, sy, sz, lw, color);
  // AnnoteLine has already scheduled the redraw, but the frame draws later, so the type set here
  // is the one drawn.
  a->type = T3Annotation::ARROW;
  return a;
}

T3Annotation* T3DataViewMain::AnnoteRectangle(float px, float py, float pz, float sx, float sy,
                                              float sz, float lw, const taString& color) {
  T3Annotation* a = AnnoteLine(px, py, pz, sx, sy, sz, lw, color);
  a->type = T3Annotation::RECTANGLE;
  return a;
}

T3Annotation* T3DataViewMain::AnnoteText(const taString& text, float px, float py, float pz,
                                         float font_size, const taString& color) {
  T3Annotation* a = NewAnnote(T3Annotation::TEXT, color);
  a->text = text;
  a->pos.Set(px, py, pz);
  a->font_size = font_size;
  ScheduleRender(false);
  return a;
}

void T3DataViewMain::AnnoteClearAll() {
  // The drawn nodes stay until the scheduled redraw, where BuildAnnotations empties the separator.
  annotations.Reset();
  ScheduleRender(false);
}

void T3DataViewMain::CopyFromViewFrame(T3DataViewMain* cp) {
  if (!cp || cp == this) return;
  // Only the placement is taken; the annotations of both views stay as they are.
  main_xform = cp->main_xform;
  ScheduleRender(false);
}

TA_TYPE_REG(T3DataViewMain, T3DataViewPar, "a top-level view of a frame, placed by its transform, with annotations", "") {
  reg.Member(&T3DataViewMain::main_xform, "main_xform", "", "where the view sits in the frame");
  reg.Member(&T3DataViewMain::annotations, "annotations", "", "lines, arrows, rectangles and texts on the view");
  // The two default texts belong to the last two parameters and repeat the defaults in the header,
  // so change both places together.
  reg.Method(&T3DataViewMain::AnnoteLine, "AnnoteLine", "", "adds a line from pos to pos + size",
             {"pos_x", "pos_y", "pos_z", "size_x", "size_y", "size_z", "line_width", "color"}, {"1", "\"black\""});
  reg.Method(&T3DataViewMain::AnnoteArrow, "AnnoteArrow", "", "adds an arrow from pos to pos + size",
             {"pos_x", "pos_y", "pos_z", "size_x", "size_y", "size_z", "line_width", "color"}, {"1", "\"black\""});
  reg.Method(&T3DataViewMain::AnnoteRectangle, "AnnoteRectangle", "", "adds a rectangle from pos spanning size",
             {"pos_x", "pos_y", "pos_z", "size_x", "size_y", "size_z", "line_width", "color"}, {"1", "\"black\""});
  reg.Method(&T3DataViewMain::AnnoteText, "AnnoteText", "", "adds a text at pos",
             {"text", "pos_x", "pos_y", "pos_z", "font_size", "color"}, {"0.05", "\"black\""});
  reg.Method(&T3DataViewMain::AnnoteClearAll, "AnnoteClearAll", "", "removes every annotation");
  reg.Method(&T3DataViewMain::CopyFromViewFrame, "CopyFromViewFrame", "", "takes the placement of another view", {"cp"});
}
