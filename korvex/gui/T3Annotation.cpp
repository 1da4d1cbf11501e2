/*
 * Draws a mark in two ways, as Coin nodes for the view and as SVG text for export. Both take their
 * points from OutlinePoints, so lines, arrows and rectangles have the same shape in each; a text
 * skips that step and uses only its position. The position and size are passed in by the caller
 * and are not read from the members.
 */
#include "T3Annotation.h"
#include "T3Annotation_List.h"

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>
#include <cmath>

#include "iColor.h"
#include "taSvg.h"

void T3Annotation::Initialize() {
  // A new mark is a line without extent until a size is set.
  type = LINE;
  size = 0.0f;
  pos = 0.0f;
  line_width = 1.0f;
  font_size = 0.05f;
}

namespace {
// the line through a line, an arrow (with its two barbs) or a rectangle from p spanning s
int OutlinePoints(T3Annotation::AnnoteType type, const taVector3f& p, const taVector3f& s, float (*pt)[3]) {
  const float x0 = p.x, y0 = p.y, z0 = p.z;
  const float x1 = p.x + s.x, y1 = p.y + s.y, z1 = p.z + s.z;
  auto set = [&](int i, float x, float y, float z) { pt[i][0] = x; pt[i][1] = y; pt[i][2] = z; };
  if (type == T3Annotation::RECTANGLE) {
    set(0, x0, y0, z0);
    set(1, x1, y0, z0);
    set(2, x1, y1, z1);
    set(3, x0, y1, z1);
    set(4, x0, y0, z0);
    // The fifth point repeats the first to close the outline. The lower edge lies at the start's z
    // and the upper one at the end's, so an extent in z tilts the rectangle.
    return 5;
  }
  set(0, x0, y0, z0);
  set(1, x1, y1, z1);
  if (type == T3Annotation::ARROW) {
    // two barbs at the end, in the x-y plane, a fifth of the length
    float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // An arrow without length in the x-y plane has no direction there, and dividing by len would
    // fail; it is drawn as a plain line.
    if (len > 0.0f) {
      // For an arrow from (0, 0) to (10, 0), b is 2 and the barbs end at (8, -1) and (8, 1). The
      // line goes through the tip twice, so one unbroken stroke draws it all.
      float ux = dx / len, uy = dy / len, b = 0.2f * len;
      set(2, x1 - b * (ux - 0.5f * uy), y1 - b * (uy + 0.5f * ux), z1);
      set(3, x1, y1, z1);
      set(4, x1 - b * (ux + 0.5f * uy), y1 - b * (uy - 0.5f * ux), z1);
      return 5;
    }
  }
  return 2;
}

iColor ToIColor(const taColor& c) {
  // Clamped before scaling, so each part stays within 0 to 255; 0.5 gives 128.
  auto b = [](float v) { return (int)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return iColor(b(c.r), b(c.g), b(c.b), b(c.a));
}
}  // namespace

taString T3Annotation::Svg(const taVector3f& p, const taVector3f& s) const {
  if (type == TEXT) return taSvg::Text(text, p.x, p.y, p.z, ToIColor(color), font_size);
  // Five is the most OutlinePoints writes, and it does not check the room it is given.
  float pt[5][3];
  const int n = OutlinePoints(type, p, s, pt);
  taString out = taSvg::Path(ToIColor(color), line_width);
  // The first point moves the pen and the others draw lines to it, giving "M" once and then "L"
  // for each.
  for (int i = 0; i < n; ++i) out += (i ? "L " : "M ") + taSvg::Coords(pt[i][0], pt[i][1], pt[i][2]);
  return out + taSvg::PathEnd();
}

// The parameters pos and size hide the members of the same name, so the mark is drawn where the
// caller puts it.
void T3Annotation::Render(SoSeparator* into, const taVector3f& pos, const taVector3f& size) const {
  SoSeparator* sep = new SoSeparator;
  SoLightModel* lm = new SoLightModel;
  // Base colour only, so the scene's lights do not shade the mark.
  lm->model = SoLightModel::BASE_COLOR;
  sep->addChild(lm);
  SoBaseColor* bc = new SoBaseColor;
  bc->rgb.setValue(color.r, color.g, color.b);
  sep->addChild(bc);
  if (type == TEXT) {
    // Translation and font must come before the text in the separator, as they affect only what
    // follows them.
    SoTranslation* tr = new SoTranslation;
    tr->translation.setValue(pos.x, pos.y, pos.z);
    SoFont* f = new SoFont;
    f->size = font_size;
    SoAsciiText* t = new SoAsciiText;
    t->string.setValue(text.chars());
    sep->addChild(tr);
    sep->addChild(f);
    sep->addChild(t);
    into->addChild(sep);
    return;
  }
  SoDrawStyle* ds = new SoDrawStyle;
  ds->lineWidth = line_width;
  sep->addChild(ds);
  SoCoordinate3* co = new SoCoordinate3;
  SoLineSet* ls = new SoLineSet;
  float pt[5][3];
  const int n = OutlinePoints(type, pos, size, pt);
  for (int i = 0; i < n; ++i) co->point.set1Value(i, pt[i][0], pt[i][1], pt[i][2]);
  // A single count makes all the points one connected line.
  ls->numVertices.setValue(n);
  sep->addChild(co);
  sep->addChild(ls);
  into->addChild(sep);
}

TA_TYPE_REG(T3Annotation, taNBase, "a mark on a view: line, arrow, rectangle or text", "") {
  reg.Enum<T3Annotation::AnnoteType>("AnnoteType", {{"LINE", 0, "a line from pos to pos + size"},
      {"ARROW", 1, "a line with an arrow head at its end"}, {"RECTANGLE", 2, "a rectangle from pos spanning size"},
      {"TEXT", 3, "a text starting at pos"}});
  reg.Member(&T3Annotation::type, "type", "", "what the mark is");
  reg.Member(&T3Annotation::pos, "pos", "", "start (lower left of a rectangle)");
  reg.Member(&T3Annotation::size, "size", "CONDSHOW_OFF_type:TEXT", "extent from pos");
  reg.Member(&T3Annotation::color, "color", "", "colour");
  reg.Member(&T3Annotation::line_width, "line_width", "CONDSHOW_OFF_type:TEXT", "line width in pixels");
  reg.Member(&T3Annotation::text, "text", "CONDSHOW_ON_type:TEXT", "the text");
  reg.Member(&T3Annotation::font_size, "font_size", "CONDSHOW_ON_type:TEXT", "text height in view units");
}
TA_TYPE_REG(T3Annotation_List, taList_impl, "annotations of a view", "") {}
