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

#include <cmath>

void T3Annotation::Initialize() {
  type = LINE;
  size = 0.0f;
  pos = 0.0f;
  line_width = 1.0f;
  font_size = 0.05f;
}

void T3Annotation::Render(SoSeparator* into) const {
  SoSeparator* sep = new SoSeparator;
  SoLightModel* lm = new SoLightModel;
  lm->model = SoLightModel::BASE_COLOR;
  sep->addChild(lm);
  SoBaseColor* bc = new SoBaseColor;
  bc->rgb.setValue(color.r, color.g, color.b);
  sep->addChild(bc);
  if (type == TEXT) {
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
  const float x0 = pos.x, y0 = pos.y, z0 = pos.z;
  const float x1 = pos.x + size.x, y1 = pos.y + size.y, z1 = pos.z + size.z;
  if (type == RECTANGLE) {
    co->point.set1Value(0, x0, y0, z0);
    co->point.set1Value(1, x1, y0, z0);
    co->point.set1Value(2, x1, y1, z1);
    co->point.set1Value(3, x0, y1, z1);
    co->point.set1Value(4, x0, y0, z0);
    ls->numVertices.setValue(5);
  } else {
    co->point.set1Value(0, x0, y0, z0);
    co->point.set1Value(1, x1, y1, z1);
    int n = 2;
    if (type == ARROW) {
      // two barbs at the end, in the x-y plane, a fifth of the length
      float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
      if (len > 0.0f) {
        float ux = dx / len, uy = dy / len, b = 0.2f * len;
        co->point.set1Value(2, x1 - b * (ux - 0.5f * uy), y1 - b * (uy + 0.5f * ux), z1);
        co->point.set1Value(3, x1, y1, z1);
        co->point.set1Value(4, x1 - b * (ux + 0.5f * uy), y1 - b * (uy - 0.5f * ux), z1);
        n = 5;
      }
    }
    ls->numVertices.setValue(n);
  }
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
