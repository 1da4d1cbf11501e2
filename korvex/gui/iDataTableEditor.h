#pragma once
// iDataTableEditor: a data table as an editable grid (one row per table row, one column per
// data column, scalar cells as text, the columns' descriptions as header tool tips). Edits
// stay in the grid until Apply writes them into the table; Revert shows the table again
// (rows added or removed included).

#include "taSmartRef.h"

#include <QTableWidget>

class DataTable;

class iDataTableEditor : public QTableWidget {
  Q_OBJECT
 public:
  explicit iDataTableEditor(DataTable* table, QWidget* parent = nullptr);
  DataTable* table() const;
  void Apply();
  void Revert();
  // the grid cell of a column by name (-1 when none)
  int ColumnIndex(const QString& name) const;
 private:
  taSmartRef table_;
};
