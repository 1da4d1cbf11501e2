#pragma once
// GraphTableView: a line graph of a data table's columns against one column, in a 3D frame:
// axes with ticks and labels, one line (with point marks while there are few rows) per
// plotted column, a legend, and the table's name as title. It redraws as rows are added.
// A plotted matrix column draws one line per element of its cell (at most kMaxCellLines),
// all in its colour and style: a row's cell is a set of values at that x (the bins of a
// filter bank's rows give its filters).
// What it plots is chosen in its panel and kept with it (saved with the project):
//   x_axis               the x column (or the row number) and the x range
//   plot_1 .. plot_8     the plotted columns, each on or off, with its colour and line style
//   y_axis               the y range, shared by the lines
// A range end that is not fixed follows the data; lines leave the plot area at a fixed
// end (they are clipped there). What the view leaves open the table's user data choose, as
// its producers set them:
//   column "X_AXIS" true     the x axis (else a column named epoch / Epoch, else the first
//                            int column, else the row number)
//   column "Z_AXIS" true     rows with the same value form one line, set back in depth by it
//   column "PLOT_n" true     plotted, in order of n, when no plot_n has a column (else every
//                            other numeric column, at most max_plots); the n-th line
//                            drawn then takes plot_n's colour and style
//   column "MIN" / "MAX"     an axis range for that column (y: of the first line) where
//                            the view fixes none
// The graph spans 0..width by 0..height in view units (plus its labels around it).

#include "T3TableView.h"
#include "GraphPlotView.h"
#include "GraphXAxis.h"

#include <vector>

class DataTable;
class DataCol;
class SoSeparator;

class GraphTableView : public T3TableView {
 public:
  static constexpr int kPlots = 8;
  static constexpr int kMaxCellLines = 256;   // lines of one matrix column (an image cell is too many)

  GraphXAxis x_axis;
  GraphAxisBase y_axis;
  GraphPlotView plot_1, plot_2, plot_3, plot_4, plot_5, plot_6, plot_7, plot_8;
  float width;       // of the plot area, view units
  float height;
  float depth;       // for a z axis
  float line_width;  // pixels
  int max_plots;     // plotted columns when none is chosen
  int point_rows;    // rows up to which points are marked
  float font_size;   // label height, view units

  GraphPlotView* Plot(int n);   // plot_(n+1), n in 0..kPlots-1 (null outside)
  const GraphPlotView* Plot(int n) const;
  bool PlotsChosen() const;     // some plot_n names a column: the plots are the view's
  // x_axis, y_axis and the plots as one text (tells a change of any of them)
  taString ChoicesText() const;

  // a line drawn: its column and the plot settings it is drawn with
  struct Line {
    DataCol* col;
    const GraphPlotView* pv;
  };
  // the columns the graph uses now (after the rules above): x (null = row number), z, lines
  DataCol* XCol() const;
  DataCol* ZCol() const;
  std::vector<Line> Lines() const;
  std::vector<DataCol*> PlotCols() const;
  // the columns that can be on an axis (numeric, one value a row), and those that can be
  // plotted (numeric, matrix columns too), in table order
  std::vector<DataCol*> AxisCols() const;
  std::vector<DataCol*> PlotableCols() const;
  // the lines a plotted column draws: 1, or its cell's elements up to kMaxCellLines
  static int CellLines(const DataCol* c);
  // where a data point lands in view units, and the axis ranges (both of the last render)
  float DataToViewX(float x) const;
  float DataToViewY(float y) const;
  float XMin() const { return x_min_; }
  float XMax() const { return x_max_; }
  float YMin() const { return y_min_; }
  float YMax() const { return y_max_; }

  TA_BASEFUNS_NOCOPY(GraphTableView, T3TableView);
 protected:
  void Draw(SoSeparator* sep) override;
  void OnWindowBind_impl(iT3Panel* vw) override;
  const char* PanelTitle() const override { return "Graph Properties"; }
 private:
  void Initialize();
  void Destroy() {}
  float x_min_ = 0, x_max_ = 1, y_min_ = 0, y_max_ = 1;
  taString seen_;   // the axis columns and the choices at the last render: the panel hears of a change
};
