/*
 * Registers one graph line's settings and turns its style and index into a pixel pattern and a
 * colour.
 */
#include "GraphPlotView.h"

unsigned short GraphPlotView::LinePattern(LineStyle s) {
  switch (s) {
    // Eight pixels on, eight off; DOTTED repeats two on, two off.
    case DASHED: return 0xFF00;
    case DOTTED: return 0xCCCC;
    default: return 0xFFFF;
  }
}

iColor GraphPlotView::DefaultColor(int n) {
  static const iColor cols[] = {{215, 25, 28}, {44, 123, 182}, {26, 150, 65}, {152, 78, 163},
                                {255, 127, 0}, {0, 170, 170}, {166, 86, 40}, {90, 90, 90}};
  // The second modulo keeps a negative n in the table: -1 gives -1 + 8 = 7, and 8 wraps to 0.
  return cols[(n % 8 + 8) % 8];
}

TA_TYPE_REG(GraphPlotView, taOBase, "one line of a graph: its column, on or off, colour and line style", "INLINE") {
  reg.Enum<GraphPlotView::LineStyle>("LineStyle", {{"SOLID", 0, "a solid line"}, {"DASHED", 1, "a dashed line"},
                                                  {"DOTTED", 2, "a dotted line"}});
  reg.Member(&GraphPlotView::col_name, "col_name", "", "the plotted column (empty: this line is not used)");
  reg.Member(&GraphPlotView::on, "on", "", "the line is drawn");
  reg.Member(&GraphPlotView::color, "color", "", "colour of the line, its points and its legend entry");
  reg.Member(&GraphPlotView::line_style, "line_style", "", "solid, dashed or dotted");
}
