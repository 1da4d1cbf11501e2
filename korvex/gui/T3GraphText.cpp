/*
 * Builds small Coin subgraphs for texts, line strips and points, and works out round axis ticks
 * with their labels. Each drawing call puts colour, style and geometry, in that order, under a
 * separator of its own, so nothing set there reaches the nodes that follow in the caller's
 * separator. The tick functions touch no scene: NiceTicks gives the values, and TickLabel needs
 * their spacing to choose the decimals.
 */
#include "T3GraphText.h"

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cmath>
#include <cstdio>

namespace {
SoBaseColor* Col(const iColor& c) {
  auto* bc = new SoBaseColor;
  bc->rgb.setValue(c.redf(), c.greenf(), c.bluef());
  return bc;
}
// A closed strip repeats its first point at the end: 12 floats give 4 points, or 5 when closed. An
// incomplete last triple is dropped by the integer division.
SoCoordinate3* Coords(const std::vector<float>& pts, bool closed) {
  auto* co = new SoCoordinate3;
  int n = (int)pts.size() / 3;
  co->point.setNum(n + (closed ? 1 : 0));
  SbVec3f* v = co->point.startEditing();
  for (int i = 0; i < n; ++i) v[i].setValue(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
  if (closed && n > 0) v[n] = v[0];
  co->point.finishEditing();
  return co;
}
}  // namespace

void T3GraphText::AddText(SoSeparator* sep, const taString& txt, float x, float y, float z,
                          float size, Just j, const iColor& col) {
  auto* s = new SoSeparator;
  s->addChild(Col(col));
  auto* tr = new SoTranslation;
  tr->translation.setValue(x, y, z);
  s->addChild(tr);
  auto* f = new SoFont;
  f->size = size;
  s->addChild(f);
  auto* t = new SoAsciiText;
  t->string.setValue(txt.chars());
  t->justification = j == LEFT ? SoAsciiText::LEFT : (j == RIGHT ? SoAsciiText::RIGHT : SoAsciiText::CENTER);
  s->addChild(t);
  sep->addChild(s);
}

void T3GraphText::AddLines(SoSeparator* sep, const std::vector<float>& pts, const iColor& col,
                           float width, bool closed, unsigned short pattern) {
  // Under two points there is no line to draw, and the caller's separator stays untouched.
  if (pts.size() < 6) return;
  auto* s = new SoSeparator;
  s->addChild(Col(col));
  auto* ds = new SoDrawStyle;
  ds->lineWidth = width;
  ds->linePattern = pattern;
  s->addChild(ds);
  s->addChild(Coords(pts, closed));
  auto* ls = new SoLineSet;
  // One strip takes all points; this count has to match what Coords wrote, the closing point
  // included.
  ls->numVertices.setValue((int)pts.size() / 3 + (closed ? 1 : 0));
  s->addChild(ls);
  sep->addChild(s);
}

void T3GraphText::AddPoints(SoSeparator* sep, const std::vector<float>& pts, const iColor& col,
                            float size) {
  if (pts.empty()) return;
  auto* s = new SoSeparator;
  s->addChild(Col(col));
  auto* ds = new SoDrawStyle;
  ds->pointSize = size;
  s->addChild(ds);
  s->addChild(Coords(pts, false));
  s->addChild(new SoPointSet);
  sep->addChild(s);
}

// Rounds the raw spacing to 1, 2, 5 or 10 times a power of ten. For 0..10 with n = 4, raw is 2.5,
// mag 1 and step 2, which gives 0, 2, 4, 6, 8, 10: n is a wish, not a limit.
std::vector<double> T3GraphText::NiceTicks(double lo, double hi, int n) {
  std::vector<double> t;
  // Written as a negation so that a NaN bound also ends here, with no ticks.
  if (!(hi > lo) || n < 1) return t;
  double raw = (hi - lo) / n;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double f = raw / mag;
  double step = (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * mag;
  // The slack keeps a tick that lies on lo when rounding puts lo / step a hair above a whole
  // number.
  double first = std::ceil(lo / step - 1e-9) * step;
  for (double v = first; v <= hi + step * 1e-9; v += step) {
    // Repeated adding can leave a tiny remainder where zero is meant, which TickLabel would print
    // with an exponent.
    t.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    if (t.size() > 100) break;
  }
  return t;
}

taString T3GraphText::TickLabel(double v, double step) {
  // A step of 0.05 gives 2 decimals and 0.01 also 2; the slack stops an exact power of ten from
  // gaining one more.
  int dec = step >= 1.0 ? 0 : (int)std::ceil(-std::log10(step) - 1e-9);
  if (dec > 6) dec = 6;
  char buf[32];
  if (std::fabs(v) >= 1e6 || (v != 0.0 && std::fabs(v) < 1e-4)) std::snprintf(buf, sizeof buf, "%.3g", v);
  else std::snprintf(buf, sizeof buf, "%.*f", dec, v);
  return taString(buf);
}
