#pragma once
// GraphPlotView: one line of a graph view: the column it plots, whether it is drawn, and
// its colour and line style.

#include "iColor.h"
#include "taColor.h"
#include "taOBase.h"

class GraphPlotView : public taOBase {
 public:
  enum LineStyle { SOLID = 0, DASHED = 1, DOTTED = 2 };

  taString col_name;      // the plotted column (empty: this line is not used)
  bool on;                // drawn
  taColor color;
  LineStyle line_style;

  // the 16-pixel on/off pattern of a line style (bit set: drawn)
  static unsigned short LinePattern(LineStyle s);
  // the standard colour of line n (0-based), distinct on white and in print
  static iColor DefaultColor(int n);

  TA_SIMPLE_BASEFUNS(GraphPlotView, taOBase);
 private:
  void Initialize() { on = true; line_style = SOLID; color.no_a = true; }
  void Destroy() {}
};
