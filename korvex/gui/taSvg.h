#pragma once
// taSvg: writing an SVG image of a 3D view. One image at a time: Header takes the frame's
// camera and the view's placement, so Coords turns a point in the view's own coordinates
// into the image's 2-D coordinates; the other calls return the SVG text of one element.

#include "taString.h"
#include "iColor.h"

class T3DataViewMain;
class T3Panel;

class taSvg {
 public:
  // the opening of the image (size in pixels), and the projection for Coords
  static taString Header(T3Panel* frame, T3DataViewMain* view, int width = 400, int height = 400);
  static taString Footer();
  static taString Group();
  static taString GroupEnd();
  // a path: stroke colour (alpha 0..255) and width (< 0: no stroke), and fill
  static taString Path(const iColor& stroke, float width = 1.0f, bool fill = false,
                       const iColor& fill_color = iColor(0, 0, 0));
  static taString PathEnd();
  static taString Coords(float x, float y, float z);   // "x,y " in image pixels
  static taString Text(const taString& txt, float x, float y, float z, const iColor& color,
                       float size, const taString& font = "Arial");
  static int width() { return w_; }
  static int height() { return h_; }

 private:
  static void Project(float x, float y, float z, float& px, float& py);
  static int w_, h_;
};
