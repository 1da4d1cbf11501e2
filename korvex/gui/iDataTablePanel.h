#pragma once
// iDataTablePanel: a data table's rows as a spreadsheet in the window. One grid column per
// scalar column and per element of a matrix cell, named as ExportData names them (Input_0,
// Input_1 ..., flat, innermost dimension fastest), one grid row per table row and a last,
// empty row marked "*" that adds a row when a value is typed or pasted into it.
//
// Typing a value, pasting a block copied from a spreadsheet (lines of tab-separated values,
// as spreadsheets copy them; one value pasted over a selection fills it), Add Row and Remove
// Rows write into the table at once, each as one undo step of its project. Text that is not
// a value of its column's type, or a block wider than the columns from its first one, is
// refused with a message naming it, and the table stays as it was. Copy puts the selected
// block on the clipboard the same way. The grid follows the table's own changes (a program
// writing rows, an undo) once the window is idle.

#include "taSigLink.h"
#include "taString.h"

#include <QWidget>

#include <vector>

class DataTable;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class iDataTableModel;

class iDataTablePanel : public QWidget, public ISigLinkClient {
  Q_OBJECT
 public:
  explicit iDataTablePanel(QWidget* parent = nullptr);
  ~iDataTablePanel() override;
  void SetTable(DataTable* dt);
  DataTable* table() const { return table_; }
  QTableView* view() const { return view_; }
  QPushButton* button(const char* name) const;   // "Add Row", "Remove Rows"

  // the grid's shape: its columns (each a table column and a cell element), the table's
  // rows and the "*" row after them
  int gridColumns() const { return (int)cols_.size(); }
  QString columnTitle(int grid_col) const;
  int gridColumnOf(const QString& title) const;   // -1 when there is none

  // the edits the grid, its keys and buttons make; false after a report (nothing changed)
  bool SetCell(int row, int grid_col, const QString& text);
  // a block of tab-separated lines with its top left at (row, grid_col); the rows it needs
  // past the table's are added
  bool PasteBlock(int row, int grid_col, const QString& text);
  bool AddRows(int n = 1);
  bool RemoveRows(int first, int n);
  // at the grid's selection and current cell, with the clipboard
  void Paste();
  void Copy() const;
  void RemoveSelectedRows();

  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  friend class iDataTableModel;
  struct GridCol {
    int col;    // the table's column
    int cell;   // element of its cell (0 for a scalar column)
  };
  void Layout();          // the grid columns from the table's columns
  void Refresh();         // the grid shown anew, keeping the current cell
  // columns widened to show their values whole (a number cut to "19.574..." reads as another);
  // never narrowed, so a width the user set stays
  void FitColumns();
  void UpdateInfo();      // the line above the grid and the buttons
  void ScheduleRefresh();
  void Unwatch();
  // the cell's text checked against its column's type: empty when it fits, else the reason
  taString Misfit(int row, int grid_col, const taString& text) const;
  bool Step(const char* action);   // an undo step for the change about to be made
  void Unstep(bool stepped);

  DataTable* table_ = nullptr;
  std::vector<GridCol> cols_;
  iDataTableModel* model_;
  QTableView* view_;
  QLabel* info_;
  QPushButton* add_;
  QPushButton* remove_;
  bool refresh_pending_ = false;
  bool own_change_ = false;   // a cell edit of ours is being written: its signals need no reset
};
