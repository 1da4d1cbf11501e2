#pragma once
// T3Annotation: a mark a user or a program adds to a main view: a line, an arrow, a
// rectangle or a text, in the view's own coordinates (the frame of its data).

#include "taNBase.h"
#include "taVector3f.h"
#include "taColor.h"

class SoSeparator;

class T3Annotation : public taNBase {
 public:
  enum AnnoteType { LINE, ARROW, RECTANGLE, TEXT };
  AnnoteType type;
  taVector3f pos;      // start of a line, lower-left of a rectangle, start of a text
  taVector3f size;     // extent from pos (lines and rectangles)
  taColor color;
  float line_width;    // pixels
  taString text;       // TEXT only
  float font_size;     // TEXT only: height in view units

  // adds the annotation's nodes to sep, placed at p spanning s (pos and size in the view's
  // coordinates)
  void Render(SoSeparator* sep, const taVector3f& p, const taVector3f& s) const;
  // the SVG text of the annotation (p and s as for Render); taSvg::Header first
  taString Svg(const taVector3f& p, const taVector3f& s) const;

  TA_SIMPLE_BASEFUNS(T3Annotation, taNBase);
 private:
  void Initialize();
  void Destroy() {}
};
