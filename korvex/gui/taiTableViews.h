#pragma once
// taiTableViews: the makers of the tables' graph and grid views behind DataTable's
// FindMakeGraphView / FindMakeGridView (installed by taiMisc::Install). A table has at most
// one view of each kind per frame: an existing one is shown again; a new one goes into the
// given frame, or a new flat-camera frame named after the table ("<table>_Graph").

class DataTable;
class taDataView;

class taiTableViews {
 public:
  static void Install();
  static taDataView* FindMake(DataTable* dt, taDataView* fr, bool graph, bool sel);
  static taDataView* Find(const DataTable* dt, bool graph);
};
