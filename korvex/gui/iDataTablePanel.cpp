/*
 * Shows a data table as a grid that reads its values on demand and writes edits straight into the
 * table. cols_ maps each grid column to a table column and an element of its cell; the model looks
 * up columns through it, so Layout has to run before the model is reset. An edit is checked first,
 * then saved as an undo step, then written and closed with WriteClose. Most edits end in a full
 * Refresh, while SetCell updates the model itself. Signals from the table lead to one queued
 * Refresh, however many arrive.
 */
#include "iDataTablePanel.h"
#include "DataCol.h"
#include "DataTable.h"
#include "taMisc.h"
#include "taProject.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <set>

// the grid's rows and columns read from the table as they are drawn: a table of many rows
// costs nothing until it is scrolled to
class iDataTableModel : public QAbstractTableModel {
 public:
  explicit iDataTableModel(iDataTablePanel* p) : QAbstractTableModel(p), p_(p) {}
  // A table of 3 rows gives 4 grid rows, with row 3 as the "*" row. A valid parent gets 0, since
  // cells of a flat grid have no children.
  int rowCount(const QModelIndex& par) const override {
    return par.isValid() || !p_->table_ ? 0 : p_->table_->rows + 1;
  }
  int columnCount(const QModelIndex& par) const override { return par.isValid() ? 0 : (int)p_->cols_.size(); }
  // the column of a grid column, checked against the table as it is now (a run or an undo
  // may change it before the grid is laid out anew)
  DataCol* Col(int gc) const {
    DataTable* t = p_->table_;
    if (!t || gc < 0 || gc >= (int)p_->cols_.size()) return nullptr;
    DataCol* dc = t->data.SafeEl(p_->cols_[gc].col);
    // The element is checked too: if a matrix cell shrinks from 6 elements to 4, the entries for
    // elements 4 and 5 stay in cols_ until the next Layout and must not be read.
    return dc && p_->cols_[gc].cell < dc->cell_size() ? dc : nullptr;
  }
  QVariant data(const QModelIndex& idx, int role) const override {
    DataCol* dc = Col(idx.column());
    if (!dc) return QVariant();
    // The "*" row lies one past the table's last row, so it gets an empty string and the column is
    // not read there.
    const bool in_table = idx.row() < p_->table_->rows;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return in_table ? toQ(dc->GetValAsStringM(idx.row(), p_->cols_[idx.column()].cell)) : QString();
    if (role == Qt::TextAlignmentRole)
      return QVariant(int((dc->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return QVariant();
  }
  QVariant headerData(int sec, Qt::Orientation o, int role) const override {
    if (o == Qt::Vertical) {
      if (role != Qt::DisplayRole || !p_->table_) return QVariant();
      return sec < p_->table_->rows ? QString::number(sec) : QString("*");
    }
    DataCol* dc = Col(sec);
    if (!dc) return QVariant();
    if (role == Qt::DisplayRole) return p_->columnTitle(sec);
    if (role == Qt::ToolTipRole) {
      taString tip = dc->name + ": " + DataCol::ValTypeName(dc->valtype);
      if (dc->is_matrix) tip += ", cell " + dc->cell_geom.ToString() + ", element " + taString(p_->cols_[sec].cell);
      if (!dc->desc.empty()) tip += "\n" + dc->desc;
      return taiMisc::ToolTipPreProcess(tip);
    }
    return QVariant();
  }
  // The row is not looked at, so the "*" row is as editable as the others and typing there reaches
  // SetCell. Pointer columns can be selected and copied but not edited.
  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    DataCol* dc = Col(idx.column());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (dc && dc->valtype != taBase::VT_VOIDPTR) f |= Qt::ItemIsEditable;
    return f;
  }
  // SetCell announces the changed cell through CellChanged, so no dataChanged is emitted here.
  bool setData(const QModelIndex& idx, const QVariant& v, int role) override {
    if (role != Qt::EditRole) return false;
    return p_->SetCell(idx.row(), idx.column(), v.toString());
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void CellChanged(int row, int gc) { emit dataChanged(index(row, gc), index(row, gc)); }
  // a row typed into "*": a new "*" after it
  void BeginAddRow(int row) { beginInsertRows(QModelIndex(), row + 1, row + 1); }
  // The insertion is announced below the "*" row, not above it, so the row being typed into keeps
  // its index and only its header changes. In a table of 3 rows, typing into row 3 inserts grid
  // row 4 as the new "*", and the header of row 3 turns from "*" into "3".
  void EndAddRow(int row) {
    endInsertRows();
    emit headerDataChanged(Qt::Vertical, row, row);
  }

 private:
  iDataTablePanel* p_;
};

namespace {
QAction* ViewAction(QTableView* v, const QString& text, const QKeySequence& key) {
  auto* a = new QAction(text, v);
  if (!key.isEmpty()) a->setShortcut(key);
  // The shortcut works only while the view or a child of it has the focus, so Copy and Paste keep
  // their usual meaning in the window's other widgets. Adding the action to the view also puts it
  // into the context menu.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  v->addAction(a);
  return a;
}
}  // namespace

iDataTablePanel::iDataTablePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("iDataTablePanel");
  auto* lay = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  info_ = new QLabel(this);
  info_->setObjectName("DataTableInfo");
  info_->setWordWrap(true);
  add_ = new QPushButton("Add Row", this);
  add_->setToolTip("adds an empty row at the end of the table");
  remove_ = new QPushButton("Remove Rows", this);
  remove_->setToolTip("removes the rows of the selected cells");
  bar->addWidget(info_, 1);
  bar->addWidget(add_);
  bar->addWidget(remove_);
  lay->addLayout(bar);
  view_ = new QTableView(this);
  view_->setObjectName("DataTableGrid");
  model_ = new iDataTableModel(this);
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->horizontalHeader()->setDefaultSectionSize(72);
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  lay->addWidget(view_, 1);

  connect(ViewAction(view_, "Copy", QKeySequence::Copy), &QAction::triggered, this, &iDataTablePanel::Copy);
  connect(ViewAction(view_, "Paste", QKeySequence::Paste), &QAction::triggered, this, &iDataTablePanel::Paste);
  connect(ViewAction(view_, "Add Row", QKeySequence()), &QAction::triggered, this, [this] { AddRows(1); });
  connect(ViewAction(view_, "Remove Rows", QKeySequence()), &QAction::triggered, this,
          &iDataTablePanel::RemoveSelectedRows);
  view_->installEventFilter(this);   // the keys also without the actions' shortcuts (no focus)
  connect(add_, &QPushButton::clicked, this, [this] { AddRows(1); });
  connect(remove_, &QPushButton::clicked, this, &iDataTablePanel::RemoveSelectedRows);
  // Has to come last, as Refresh uses the view, the model, the label and both buttons. With table_
  // already null it changes no link and just shows the empty state with the buttons disabled.
  SetTable(nullptr);
}

// The table may outlive the panel, so the panel takes itself off the table's client list before it
// goes.
iDataTablePanel::~iDataTablePanel() { Unwatch(); }

// Returning true ends the key press here; otherwise the view would go on to handle the same key
// itself.
bool iDataTablePanel::eventFilter(QObject* obj, QEvent* e) {
  if (obj == view_ && e->type() == QEvent::KeyPress) {   // (an open editor takes its own keys)
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->matches(QKeySequence::Paste)) {
      Paste();
      return true;
    }
    if (ke->matches(QKeySequence::Copy)) {
      Copy();
      return true;
    }
  }
  return QWidget::eventFilter(obj, e);
}

// A non-null table_ means the panel is registered with that table. SetTable and SigLinkDestroying
// keep to this, so the client is removed just when it was added.
void iDataTablePanel::Unwatch() {
  if (table_) table_->RemoveSigClient(this);
  table_ = nullptr;
}

void iDataTablePanel::SetTable(DataTable* dt) {
  if (dt != table_) {
    Unwatch();
    // table_ is set only once the table has accepted the panel as a client; if it declines, the
    // panel shows no table. Passing the table already shown skips all this and only refreshes.
    if (dt && dt->AddSigClient(this)) table_ = dt;
  }
  Refresh();
}

QPushButton* iDataTablePanel::button(const char* name) const {
  const QString n(name);
  return n == "Add Row" ? add_ : n == "Remove Rows" ? remove_ : nullptr;
}

// A scalar column followed by a matrix column of 4 elements gives {0,0}, {1,0}, {1,1}, {1,2},
// {1,3}, that is five grid columns.
void iDataTablePanel::Layout() {
  cols_.clear();
  if (!table_) return;
  for (int c = 0; c < table_->cols(); ++c) {
    const DataCol* dc = table_->data.FastEl(c);
    for (int k = 0; k < dc->cell_size(); ++k) cols_.push_back({c, k});
  }
}

QString iDataTablePanel::columnTitle(int gc) const {
  DataCol* dc = model_->Col(gc);
  if (!dc) return QString();
  return toQ(dc->is_matrix ? dc->name + "_" + taString(cols_[gc].cell) : dc->name);
}

int iDataTablePanel::gridColumnOf(const QString& title) const {
  for (int gc = 0; gc < gridColumns(); ++gc)
    if (columnTitle(gc) == title) return gc;
  return -1;
}

void iDataTablePanel::Refresh() {
  // Clearing the flag first turns a refresh that is still queued into a no-op, since its lambda
  // tests the flag again.
  refresh_pending_ = false;
  // The reset forgets the current cell and may move the view, so cell and scroll positions are
  // read before it.
  const QModelIndex cur = view_->currentIndex();
  const int cr = cur.row(), cc = cur.column();
  const int vs = view_->verticalScrollBar()->value(), hs = view_->horizontalScrollBar()->value();
  Layout();
  model_->Reset();
  // The old position is clamped to the new shape: if the "*" row 10 was current and 4 rows went
  // away, row 6, the new "*", becomes current.
  if (cr >= 0 && cc >= 0) view_->setCurrentIndex(model_->index(std::min(cr, model_->rowCount({}) - 1), std::min(cc, gridColumns() - 1)));
  FitColumns();
  // Scrolling is restored after the current cell is set, because setting it can scroll the view,
  // and after FitColumns, because the column widths decide how far the horizontal bar reaches.
  view_->verticalScrollBar()->setValue(vs);
  view_->horizontalScrollBar()->setValue(hs);
  UpdateInfo();
}

void iDataTablePanel::FitColumns() {
  // the last rows (those a run adds) of the first columns: a bound on the work of a refresh
  constexpr int kRows = 50, kCols = 400, kMaxWidth = 400;
  const QFontMetrics fm(view_->font());
  const int rows = table_ ? table_->rows : 0;
  for (int gc = 0; gc < gridColumns() && gc < kCols; ++gc) {
    int w = fm.horizontalAdvance(columnTitle(gc)) + 16;
    // Of 120 rows, rows 70 to 119 are measured; a wider value further up does not widen its
    // column.
    for (int r = std::max(0, rows - kRows); r < rows; ++r)
      w = std::max(w, fm.horizontalAdvance(model_->data(model_->index(r, gc), Qt::DisplayRole).toString()) + 12);
    // The cap is applied before the comparison, so a long text widens a column to 400 pixels at
    // most, while a column the user dragged wider than that keeps its width.
    w = std::min(w, kMaxWidth);
    if (w > view_->columnWidth(gc)) view_->setColumnWidth(gc, w);
  }
}

void iDataTablePanel::UpdateInfo() {
  add_->setEnabled(table_ && table_->cols() > 0);
  remove_->setEnabled(table_ && table_->rows > 0);
  if (!table_) {
    info_->setText(QString());
    return;
  }
  taString shape;
  for (const DataCol* dc : table_->data)
    shape += (shape.empty() ? "" : ", ") + dc->name + (dc->is_matrix ? " " + dc->cell_geom.ToString() : taString());
  QString txt = toQ(table_->GetDisplayName() + ": " + taString(table_->rows) + (table_->rows == 1 ? " row of " : " rows of ") +
                    shape + ".");
  txt += table_->cols() == 0 ? " It has no columns yet."
                             : " Type a value, paste a block copied from a spreadsheet (Ctrl+V), or add rows;"
                               " the row marked * adds one.";
  info_->setText(txt);
}

// The queued call runs when control returns to the event loop, so a program adding many rows in
// one go causes one refresh. As the panel is the call's context object, Qt drops the call if the
// panel is destroyed first.
void iDataTablePanel::ScheduleRefresh() {
  if (refresh_pending_) return;
  refresh_pending_ = true;
  QMetaObject::invokeMethod(this, [this] { if (refresh_pending_) Refresh(); }, Qt::QueuedConnection);
}

// own_change_ mutes the signals sent while SetCell writes. The other edits leave it false: a
// refresh scheduled during their writes is cancelled by the direct Refresh they end with. The two
// begin signals schedule nothing.
void iDataTablePanel::SigLinkRecv(taSigLink*, int sls, void*, void*) {
  if (own_change_ || sls == SLS_STRUCT_UPDATE_BEGIN || sls == SLS_DATA_UPDATE_BEGIN) return;
  ScheduleRefresh();
}

void iDataTablePanel::SigLinkDestroying(taSigLink*) {
  // The columns and the model are emptied at once rather than by the queued refresh, because a
  // repaint in between would read from the table being destroyed. The label and buttons can wait
  // for the refresh.
  table_ = nullptr;   // the link has dropped us already
  cols_.clear();
  model_->Reset();
  ScheduleRefresh();
}

// Changes nothing, so callers can test a whole block before writing its first value. The row
// serves only the message and is not range-checked, which lets a paste test rows that do not exist
// yet.
taString iDataTablePanel::Misfit(int row, int gc, const taString& text) const {
  DataCol* dc = model_->Col(gc);
  if (!dc) return "there is no column " + taString(gc);
  const taString where = "row " + taString(row) + ", " + fromQ(columnTitle(gc));
  if (dc->valtype == taBase::VT_VOIDPTR) return where + " holds pointers, which are not typed in";
  if (!dc->TakesText(text))
    return where + ": \"" + text.elidedTo(40) + "\" is not a " + DataCol::ValTypeName(dc->valtype) + " value";
  return taString();
}

// Must be called before the change, so that the saved state is the old one. The result is false
// when the table belongs to no project or no step was saved; the edit goes ahead all the same, and
// the caller hands the result to Unstep if the edit fails.
bool iDataTablePanel::Step(const char* action) {
  taProject* prj = taProject::ProjectOf(table_);
  return prj && prj->undo_mgr.SaveUndo(table_, action);
}

void iDataTablePanel::Unstep(bool stepped) {
  // Cancels the project's last step, so nothing else may save a step between Step and this call.
  // The project needs no null check, as stepped is true only if Step found one.
  if (stepped) taProject::ProjectOf(table_)->undo_mgr.CancelLastStep();
}

bool iDataTablePanel::SetCell(int row, int gc, const QString& text) {
  // A row equal to the table's row count is allowed: it is the "*" row.
  if (!table_ || row < 0 || row > table_->rows || !model_->Col(gc)) return false;
  const taString txt = fromQ(text);
  DataCol* dc = model_->Col(gc);
  const int cell = cols_[gc].cell;
  const bool new_row = row == table_->rows;
  if (!new_row && dc->GetValAsStringM(row, cell) == txt) return true;   // no change, no step
  if (taString why = Misfit(row, gc, txt); !why.empty()) {
    taMisc::Error("Edit Cell:", why, "-- the cell keeps its value");
    return false;
  }
  // the grid follows its own edits at once, not by a reset, which would close an editor
  // opened meanwhile
  own_change_ = true;
  const bool stepped = Step("Edit Cell");
  // The added row gets the index that was typed into: with 3 rows, row 3 is "*" before AddRows(1)
  // and a real row after it, so the write further down needs no other index.
  if (new_row) {
    model_->BeginAddRow(row);
    const bool added = table_->AddRows(1);   // reported when it fails
    model_->EndAddRow(row);
    if (!added) {
      Unstep(stepped);
      own_change_ = false;
      return false;
    }
  }
  dc->SetValFromText(txt, row, cell);
  table_->WriteClose();   // views of the table show it
  // Cleared only after WriteClose, whose signals would otherwise schedule the reset that is to be
  // avoided.
  own_change_ = false;
  model_->CellChanged(row, gc);
  // No Refresh follows here, so the row count in the label and the state of Remove Rows are
  // brought up to date separately.
  if (new_row) UpdateInfo();
  return true;
}

bool iDataTablePanel::PasteBlock(int row, int gc, const QString& text) {
  if (!table_) return false;
  // lines of tab-separated values as a spreadsheet copies them, the last line break dropped
  QStringList lines = text.split('\n');
  for (QString& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  if (lines.isEmpty()) {
    taMisc::Error("Paste: the clipboard holds no values");
    return false;
  }
  std::vector<QStringList> block;
  int width = 0;
  // Lines may differ in length; width is that of the longest. An empty line between others counts
  // as one empty value for the first column.
  for (const QString& l : lines) {
    block.push_back(l.split('\t'));
    width = std::max(width, (int)block.back().size());
  }
  // A row past the end becomes the "*" row, so a paste leaves no gap below the table's last row.
  row = std::clamp(row, 0, table_->rows);
  if (gc < 0 || gc >= gridColumns()) {
    taMisc::Error("Paste: pick the cell the block's top left goes into");
    return false;
  }
  // With 10 grid columns, a block 3 wide starting at column 8 would need 11 and is refused.
  if (gc + width > gridColumns()) {
    const taString from = fromQ(columnTitle(gc));
    taMisc::Error("Paste: the block is", taString(width) + " values wide, but from " + from, "the table",
                  table_->GetDisplayName(), "has", taString(gridColumns() - gc),
                  "columns (" + from + " ... " + fromQ(columnTitle(gridColumns() - 1)) +
                      ") -- nothing was pasted: start it further left or copy fewer columns");
    return false;
  }
  // Every value is tested before the undo step and the first write, so one bad value leaves the
  // table untouched.
  for (size_t i = 0; i < block.size(); ++i)
    for (int j = 0; j < (int)block[i].size(); ++j)
      if (taString why = Misfit(row + (int)i, gc + j, fromQ(block[i][j])); !why.empty()) {
        taMisc::Error("Paste:", why, "-- nothing was pasted");
        return false;
      }
  const bool stepped = Step("Paste");
  // In a table of 5 rows, 3 lines pasted at row 4 need 4 + 3 - 5 = 2 more rows. Zero or less means
  // the block fits.
  const int need = row + (int)block.size() - table_->rows;
  if (need > 0 && !table_->AddRows(need)) {   // reported
    Unstep(stepped);
    return false;
  }
  // Where a line is shorter than the widest one, the cells to its right are not written and keep
  // their values.
  for (size_t i = 0; i < block.size(); ++i)
    for (int j = 0; j < (int)block[i].size(); ++j)
      model_->Col(gc + j)->SetValFromText(fromQ(block[i][j]), row + (int)i, cols_[gc + j].cell);
  table_->WriteClose();
  Refresh();
  // the pasted block stays selected, as a spreadsheet leaves it
  QItemSelection sel(model_->index(row, gc), model_->index(row + (int)block.size() - 1, gc + width - 1));
  // NoUpdate moves the current cell without touching the selection, which the next call then
  // replaces with the block.
  view_->selectionModel()->setCurrentIndex(model_->index(row, gc), QItemSelectionModel::NoUpdate);
  view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
  return true;
}

void iDataTablePanel::Paste() {
  if (!table_) return;
  const QString text = QApplication::clipboard()->text();
  QModelIndexList sel = view_->selectionModel()->selectedIndexes();
  QModelIndex cur = view_->currentIndex();
  // Trimming lets a single copied cell that ends in a line break, such as "5\n", count as one
  // value. A tab anywhere makes the text a block.
  const bool one_value = !text.trimmed().contains('\n') && !text.contains('\t');
  if (one_value && sel.size() > 1) {
    // one value over a selection fills every cell of it, in one step
    QString t = text;
    while (t.endsWith('\n') || t.endsWith('\r')) t.chop(1);
    for (const QModelIndex& i : sel)
      if (taString why = Misfit(i.row(), i.column(), fromQ(t)); !why.empty()) {
        taMisc::Error("Paste:", why, "-- nothing was pasted");
        return;
      }
    const bool stepped = Step("Paste");
    int need = 0;
    // A selection that reaches into the "*" row needs one more row: in a table of 5 rows, row 5
    // gives 5 + 1 - 5 = 1.
    for (const QModelIndex& i : sel) need = std::max(need, i.row() + 1 - table_->rows);
    if (need > 0 && !table_->AddRows(need)) {
      Unstep(stepped);
      return;
    }
    for (const QModelIndex& i : sel) model_->Col(i.column())->SetValFromText(fromQ(t), i.row(), cols_[i.column()].cell);
    table_->WriteClose();
    Refresh();
    return;
  }
  // The block starts at the top left of the selection and the current cell together: a current
  // cell (4, 3) with rows 2 to 4 of columns 1 to 3 selected gives (2, 1). Without a current cell,
  // the start is taken from the "*" row and column 0.
  int r = cur.isValid() ? cur.row() : table_->rows, c = cur.isValid() ? cur.column() : 0;
  for (const QModelIndex& i : sel) {
    r = std::min(r, i.row());
    c = std::min(c, i.column());
  }
  PasteBlock(r, c, text);
}

void iDataTablePanel::Copy() const {
  if (!table_) return;
  QModelIndexList sel = view_->selectionModel()->selectedIndexes();
  if (sel.isEmpty() && view_->currentIndex().isValid()) sel.push_back(view_->currentIndex());
  if (sel.isEmpty()) return;
  // The copied block is the rectangle around the selection, so cells (1, 0) and (3, 2) alone copy
  // rows 1 to 3 of columns 0 to 2, with the unselected cells between them.
  int r0 = INT_MAX, r1 = -1, c0 = INT_MAX, c1 = -1;
  for (const QModelIndex& i : sel) {
    r0 = std::min(r0, i.row()); r1 = std::max(r1, i.row());
    c0 = std::min(c0, i.column()); c1 = std::max(c1, i.column());
  }
  // The "*" row holds no values and is left out.
  r1 = std::min(r1, table_->rows - 1);
  QString out;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      if (c > c0) out += '\t';
      out += model_->data(model_->index(r, c), Qt::DisplayRole).toString();
    }
    // The last row also ends in a line break, which PasteBlock drops again.
    out += '\n';
  }
  QApplication::clipboard()->setText(out);
}

bool iDataTablePanel::AddRows(int n) {
  if (!table_ || n <= 0) return false;
  if (table_->cols() == 0) {
    taMisc::Error("Add Row: the table", table_->GetDisplayName(), "has no columns to hold a row -- add a column first");
    return false;
  }
  const bool stepped = Step("Add Row");
  if (!table_->AddRows(n)) {
    Unstep(stepped);
    return false;
  }
  table_->WriteClose();
  Refresh();
  return true;
}

bool iDataTablePanel::RemoveRows(int first, int n) {
  // In a table of 5 rows, first 3 with n 2 is accepted and n 3 is refused, without a message.
  if (!table_ || first < 0 || n <= 0 || first + n > table_->rows) return false;
  const bool stepped = Step("Remove Rows");
  if (!table_->RemoveRows(first, n)) {
    Unstep(stepped);
    return false;
  }
  table_->WriteClose();
  Refresh();
  return true;
}

void iDataTablePanel::RemoveSelectedRows() {
  if (!table_) return;
  // The set brings several selected cells of a row down to one entry and keeps the rows sorted,
  // which the grouping into runs relies on.
  std::set<int> rows;
  for (const QModelIndex& i : view_->selectionModel()->selectedIndexes())
    if (i.row() < table_->rows) rows.insert(i.row());
  if (rows.empty() && view_->currentIndex().isValid() && view_->currentIndex().row() < table_->rows)
    rows.insert(view_->currentIndex().row());
  if (rows.empty()) {
    taMisc::Error("Remove Rows: select a cell in each row to remove");
    return;
  }
  // one step; each run of rows goes from the bottom up, so the row numbers above it hold
  const bool stepped = Step("Remove Rows");
  const int before = table_->rows;
  // Rows 1, 2, 3 and 6 go in two calls, RemoveRows(6, 1) and then RemoveRows(1, 3).
  for (auto it = rows.rbegin(); it != rows.rend();) {
    int last = *it, first = last;
    for (++it; it != rows.rend() && *it == first - 1; ++it) first = *it;
    if (!table_->RemoveRows(first, last - first + 1)) break;   // reported
  }
  // The step is cancelled only if no row went. When a later run fails after an earlier one was
  // removed, the step stays, so that the removal can be undone.
  if (table_->rows == before) Unstep(stepped);
  table_->WriteClose();
  Refresh();
}
