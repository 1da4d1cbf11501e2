#pragma once
// GraphXAxis: a graph view's x axis: its range, and the column whose values it shows (or
// the row number). With neither chosen, the table's user data choose (GraphTableView).

#include "GraphAxisBase.h"

class GraphXAxis : public GraphAxisBase {
 public:
  taString col_name;   // the column on the axis (empty: as the table says)
  bool row_num;        // the row number is on the axis, whatever col_name says

  bool chosen() const { return row_num || !col_name.empty(); }

  TA_SIMPLE_BASEFUNS(GraphXAxis, GraphAxisBase);
 private:
  void Initialize() { row_num = false; }
  void Destroy() {}
};
