#pragma once
// GraphTableView: a line graph of a data table's columns against one column, in a 3D frame:
// axes with ticks and labels, one coloured line (with point marks while there are few rows)
// per plotted column, a legend, and the table's name as title. It redraws as rows are
// added. The table steers it through user data (as its producers set them):
//   column "X_AXIS" true     the x axis (else a column named epoch / Epoch, else the first
//                            int column, else the row number)
//   column "Z_AXIS" true     rows with the same value form one line, set back in depth by it
//   column "PLOT_n" true     plotted, in order of n (else every other numeric scalar column,
//                            at most max_plots)
//   column "MIN" / "MAX"     a fixed axis range for that column (y: of the first plot)
// The graph spans 0..width by 0..height in view units (plus its labels around it).

#include "T3TableView.h"

#include <vector>

class DataTable;
class DataCol;
class SoSeparator;

class GraphTableView : public T3TableView {
 public:
  float width;       // of the plot area, view units
  float height;
  float depth;       // for a z axis
  float line_width;  // pixels
  int max_plots;     // plotted columns when none is chosen
  int point_rows;    // rows up to which points are marked
  float font_size;   // label height, view units

  // the columns the graph uses now (after the rules above): x (null = row number), z, plots
  DataCol* XCol() const;
  DataCol* ZCol() const;
  std::vector<DataCol*> PlotCols() const;
  // where a data point lands in view units (the last render's axis ranges)
  float DataToViewX(float x) const;
  float DataToViewY(float y) const;

  TA_BASEFUNS_NOCOPY(GraphTableView, T3TableView);
 protected:
  void Draw(SoSeparator* sep) override;
  const char* PanelTitle() const override { return "Graph"; }
 private:
  void Initialize();
  void Destroy() {}
  float x_min_ = 0, x_max_ = 1, y_min_ = 0, y_max_ = 1;
};
