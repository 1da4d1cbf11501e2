/*
 * Builds SVG text piece by piece, projecting 3D points onto the image. Header has to come first:
 * it stores the image size, the view's transform and the camera's volume in static state that the
 * later point and text calls read. A path is left open inside its d attribute, so the caller
 * appends commands and Coords output and then PathEnd. A second Header replaces the state, so two
 * images cannot be interleaved.
 */
#include "taSvg.h"
#include "T3DataViewMain.h"
#include "T3Panel.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/nodes/SoCamera.h>

#include <cmath>
#include <cstdio>

int taSvg::w_ = 400;
int taSvg::h_ = 400;

namespace {
SbMatrix g_view;        // view space -> world
SbViewVolume g_vol;     // the camera's volume
bool g_have_vol = false;

taString Hex(const iColor& c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
  return b;
}
taString Esc(const taString& s) {
  std::string o;
  for (char ch : s.str()) {
    // one pass over the input, so the ampersand of an entity just written is not escaped again
    switch (ch) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      default: o += ch;
    }
  }
  return o;
}
}  // namespace

taString taSvg::Header(T3Panel* frame, T3DataViewMain* view, int width, int height) {
  w_ = width > 0 ? width : 400;
  h_ = height > 0 ? height : 400;
  // without a camera, the volume of an earlier image must not be used
  g_have_vol = false;
  g_view.makeIdentity();
  if (view) {
    const taTransform& t = view->main_xform;
    g_view.setTransform(SbVec3f(t.translate.x, t.translate.y, t.translate.z),
                        SbRotation(SbVec3f(t.rotate.x, t.rotate.y, t.rotate.z), t.rotate.rot),
                        SbVec3f(t.scale.x, t.scale.y, t.scale.z));
  }
  if (SoCamera* cam = frame ? frame->camera() : nullptr) {
    // the cast keeps the aspect a fraction: 300 by 400 gives 0.75, where whole-number division
    // would give 0
    g_vol = cam->getViewVolume((float)w_ / h_);
    g_have_vol = true;
  }
  char b[256];
  std::snprintf(b, sizeof b,
                "<?xml version=\"1.0\" standalone=\"no\"?>\n"
                "<svg width=\"%d\" height=\"%d\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n",
                w_, h_);
  return b;
}

taString taSvg::Footer() { return "</svg>\n"; }
taString taSvg::Group() { return "<g>\n"; }
taString taSvg::GroupEnd() { return "</g>\n"; }

taString taSvg::Path(const iColor& stroke, float width, bool fill, const iColor& fill_color) {
  char b[256];
  // alpha becomes an opacity in 0..1, so 51 gives 0.2
  if (width < 0)
    std::snprintf(b, sizeof b, "<path fill=\"%s\" fill-opacity=\"%g\" stroke=\"none\"\n d=\"",
                  fill ? Hex(fill_color).chars() : "none", fill_color.a / 255.0);
  else
    std::snprintf(b, sizeof b, "<path fill=\"%s\" fill-opacity=\"%g\" stroke=\"%s\" stroke-opacity=\"%g\" stroke-width=\"%g\"\n d=\"",
                  fill ? Hex(fill_color).chars() : "none", fill_color.a / 255.0, Hex(stroke).chars(),
                  stroke.a / 255.0, width);
  return b;
}

taString taSvg::PathEnd() { return "\" />\n"; }

void taSvg::Project(float x, float y, float z, float& px, float& py) {
  SbVec3f world;
  g_view.multVecMatrix(SbVec3f(x, y, z), world);
  // used as it is when there is no camera: world x and y then stand for fractions of the image
  SbVec3f s(world[0], world[1], 0);
  if (g_have_vol) g_vol.projectToScreen(world, s);
  px = s[0] * w_;
  // screen y runs up from the bottom and SVG y down from the top: 0.25 in a 400-pixel image gives
  // 300
  py = (1.0f - s[1]) * h_;
}

taString taSvg::Coords(float x, float y, float z) {
  float px, py;
  Project(x, y, z, px, py);
  char b[64];
  std::snprintf(b, sizeof b, "%g,%g ", px, py);
  return b;
}

taString taSvg::Text(const taString& txt, float x, float y, float z, const iColor& color, float size,
                     const taString& font) {
  float px, py, qx, qy;
  Project(x, y, z, px, py);
  Project(x, y + size, z, qx, qy);   // the size is in view units: its height on the image
  // a height that projects to nothing, as when seen edge-on, falls back to 10 pixels
  const float fs = std::fabs(qy - py) > 0 ? std::fabs(qy - py) : 10.0f;
  char b[256];
  std::snprintf(b, sizeof b, "<text x=\"%g\" y=\"%g\" fill=\"%s\" font-family=\"%s\" font-size=\"%g\">", px, py,
                Hex(color).chars(), Esc(font).chars(), fs);
  return taString(b) + Esc(txt) + "</text>\n";
}
