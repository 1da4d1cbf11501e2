#pragma once
// iViewPanelOfGraphTable: the control panel of a graph view: the x-axis column (or the row
// number), the x and y ranges (each end fixed at a value or following the data), and the
// plotted lines, each with its column, on/off, colour and line style. It shows what the
// graph draws now (also when the table's user data chose it); a choice of a column, a
// switch, a colour or a style applies at once, a typed range end with Return or Apply.
// Applying writes the ranges, colours and styles into the view (x_axis, y_axis, plot_1 ..
// plot_8); the x column, and the lines' columns and switches, only once one of them was
// changed here: until then the table's user data go on choosing them (a table whose
// columns come later still gets its lines). Each apply that changes the view is one undo
// step.

#include "iViewPanel.h"

#include <QColor>

class GraphTableView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

class iViewPanelOfGraphTable : public iViewPanel {
  Q_OBJECT
 public:
  static constexpr int kRows = 8;   // one per plot_n of the view

  explicit iViewPanelOfGraphTable(GraphTableView* v);
  GraphTableView* getGraphView() const;
  taString panel_type() const override { return "Graph"; }

  // one axis range: its ends' flags and values
  struct RangeRow {
    QCheckBox* fix_min = nullptr;
    QLineEdit* min = nullptr;
    QCheckBox* fix_max = nullptr;
    QLineEdit* max = nullptr;
  };
  struct PlotRow {
    QCheckBox* on = nullptr;
    QComboBox* col = nullptr;
    QToolButton* color = nullptr;
    QComboBox* style = nullptr;
    QColor rgb;
  };
  QComboBox* cmbXCol = nullptr;   // first item: the row number
  RangeRow x_range, y_range;
  PlotRow plots[kRows];

  // the colour of a line's row, as its button's colour dialog sets it (then applied)
  void setPlotColor(int row, const QColor& c);

 protected:
  void InitPanel_impl() override;
  void UpdatePanel_impl() override;
  void GetValue_impl() override;
 private:
  RangeRow MakeRange(QWidget* parent, const char* axis);
  // what the last fill showed: an apply tells the user's choices from it
  QString shown_x_;
  QString shown_col_[kRows];
  bool shown_on_[kRows] = {};
  void ShowColor(int row);
  void PickColor(int row);
};
