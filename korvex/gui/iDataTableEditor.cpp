/*
 * Fills a text grid from a data table and writes changed cells back when Apply is called; the
 * table is held through a smart reference, and with none set the grid is emptied.
 */
#include "iDataTableEditor.h"
#include "DataCol.h"
#include "DataTable.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QHeaderView>

iDataTableEditor::iDataTableEditor(DataTable* table, QWidget* parent) : QTableWidget(parent) {
  setObjectName("iDataTableEditor");
  table_.set(table);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(true);
  Revert();
}

DataTable* iDataTableEditor::table() const { return static_cast<DataTable*>(table_.ptr()); }

int iDataTableEditor::ColumnIndex(const QString& name) const {
  for (int c = 0; c < columnCount(); ++c)
    if (horizontalHeaderItem(c) && horizontalHeaderItem(c)->text() == name) return c;
  return -1;
}

// clear() drops items and headers but keeps the grid's size, so both counts are set again before
// filling.
void iDataTableEditor::Revert() {
  DataTable* t = table();
  clear();
  if (!t) { setRowCount(0); setColumnCount(0); return; }
  setColumnCount(t->cols());
  setRowCount(t->rows);
  for (int c = 0; c < t->cols(); ++c) {
    DataCol* col = t->data.FastEl(c);
    auto* h = new QTableWidgetItem(toQ(col->name));
    if (!col->desc.empty()) h->setToolTip(taiMisc::ToolTipPreProcess(col->desc));
    setHorizontalHeaderItem(c, h);
    for (int r = 0; r < t->rows; ++r) setItem(r, c, new QTableWidgetItem(toQ(t->GetValAsString(c, r))));
  }
  resizeColumnsToContents();
}

void iDataTableEditor::Apply() {
  DataTable* t = table();
  if (!t) return;
  // The table may have shrunk or grown since the grid was filled, so only the range both share is
  // written.
  const int nc = std::min(columnCount(), t->cols());
  const int nr = std::min(rowCount(), t->rows);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c)
      if (QTableWidgetItem* it = item(r, c)) {
        const taString v = fromQ(it->text());
        // Comparing texts first spares untouched cells a trip through their text form.
        if (v != t->GetValAsString(c, r)) t->SetValAsString(v, c, r);
      }
}
