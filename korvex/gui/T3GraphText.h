#pragma once
// T3GraphText: the drawing pieces the table views share: texts placed in view units,
// line strips and axis ticks at round numbers.

#include "iColor.h"
#include "taString.h"

#include <vector>

class SoSeparator;

class T3GraphText {
 public:
  enum Just { LEFT, CENTER, RIGHT };
  // a text of height size with its baseline's left / centre / right end at (x, y, z)
  static void AddText(SoSeparator* sep, const taString& txt, float x, float y, float z,
                      float size, Just j, const iColor& col);
  // a line strip through pts (x, y, z triples); pattern: 16 pixels on (bit set) or off
  static void AddLines(SoSeparator* sep, const std::vector<float>& pts, const iColor& col,
                       float width, bool closed = false, unsigned short pattern = 0xFFFF);
  static void AddPoints(SoSeparator* sep, const std::vector<float>& pts, const iColor& col, float size);
  // round tick values covering lo..hi, about n of them
  static std::vector<double> NiceTicks(double lo, double hi, int n);
  static taString TickLabel(double v, double step);
};
