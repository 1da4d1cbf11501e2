/*
 * Keeps a set of typed columns at one common row count and does the column, row and cell work on
 * them. A new column is made with `rows` rows, and row changes resize each column's matrix before
 * `rows` itself is updated. Cell access resolves column and row in CellCol_, which reports what is
 * wrong, and then leaves the conversion to the DataCol. Column changes are bracketed by
 * StructUpdate and row changes by DataUpdate, so each way out after the opening call needs the
 * closing one. rd_itr and wr_itr are plain row positions that live beside the data.
 */
#include "DataTable.h"

#include "taMisc.h"
#include "taDataView.h"
#include "SmartRefReg.h"

#include <cstdio>
#include <fstream>
#include <sstream>

void DataTable::Initialize() {
  rows = 0;
  data_flags = SAVE_ROWS;
  // -1 is the position just before row 0, so the first ReadNext on a filled table lands on row 0.
  rd_itr = -1;
  wr_itr = -1;
}

void DataTable::Copy_(const DataTable& cp) {
  desc = cp.desc;
  data.Copy(cp.data);
  // Has to travel with the columns: it must equal the row count of the matrices just copied. The
  // read and write positions are copied too, so the copy carries on at the same rows.
  rows = cp.rows;
  data_flags = cp.data_flags;
  rd_itr = cp.rd_itr;
  wr_itr = cp.wr_itr;
}

// ---------------------------------------------------------------- columns

DataCol* DataTable::GetColData(const Variant& col, bool quiet) const {
  DataCol* dc = nullptr;
  // Text is tested before numbers, so the string "3" asks for a column named 3 while the number 3
  // asks for the column at index 3.
  if (col.isStringType()) {
    dc = data.FindName(col.toString());
    if (!quiet) TestError(!dc, "GetColData", "no column named", col.toString());
  } else if (col.isNumeric()) {
    int i = col.toInt();
    dc = data.SafeEl(i);
    if (!quiet) TestError(!dc, "GetColData", "column index", taString(i), "is out of range: the table has",
                          taString(cols()), "columns");
  } else if (col.toBase() && col.toBase()->InheritsFrom(DataCol::StatTypeDef())) {
    dc = static_cast<DataCol*>(col.toBase());
    // A column object counts only if this table owns it. Otherwise a row checked against this
    // table's row count would be used on a column of another length.
    if (dc->dataTable() != this) dc = nullptr;
    if (!quiet) TestError(!dc, "GetColData", "the column is not in this table");
  } else if (!quiet) {
    TestError(true, "GetColData", "a column is named by its index or name, not by", col.typeName());
  }
  return dc;
}

// A missing name is an ordinary answer here and is reported only on request, whereas GetColData
// reports it unless told to be quiet.
DataCol* DataTable::FindColName(const taString& col_nm, bool err_msg) const {
  DataCol* dc = data.FindName(col_nm);
  if (err_msg) TestError(!dc, "FindColName", "no column named", col_nm);
  return dc;
}

int DataTable::FindColNameIdx(const taString& col_nm, bool err_msg) const {
  int i = data.FindNameIdx(col_nm);
  if (err_msg) TestError(i < 0, "FindColNameIdx", "no column named", col_nm);
  return i;
}

DataCol* DataTable::NewCol(ValType vt, const taString& col_nm) {
  // An empty geometry has no dimensions, which NewColMatrixN takes to mean a scalar column.
  return NewColMatrixN(vt, col_nm, MatrixGeom());
}

DataCol* DataTable::NewColMatrix(ValType vt, const taString& col_nm, int dims, int d0, int d1,
                                 int d2, int d3) {
  MatrixGeom g;
  // The limit of 4 comes from the arguments d0 to d3; a cell with more dimensions goes through
  // NewColMatrixN with a ready geometry. Zero passes the test and leads to a scalar column.
  if (TestError(dims < 0 || dims > 4, "NewColMatrix", "a cell has 1 to 4 dimensions here, not",
                taString(dims)))
    return nullptr;
  g.SetGeom(dims, d0, d1, d2, d3);
  return NewColMatrixN(vt, col_nm, g);
}

// The other column makers end up here. The checks come before StructUpdate(true), so a refusal can
// return at once with no bracket to close. The name is not compared with existing ones; a caller
// that wants to reuse a column goes through FindMakeColMatrixN.
DataCol* DataTable::NewColMatrixN(ValType vt, const taString& col_nm, const MatrixGeom& cell_geom) {
  if (TestError(vt < VT_STRING || vt > VT_VOIDPTR, "NewCol", "unknown value type", taString((int)vt)))
    return nullptr;
  // The column's matrix appends the row as its outermost dimension, so a cell may use at most
  // kMaxDims - 1 of them.
  if (TestError(cell_geom.dims() >= MatrixGeom::kMaxDims, "NewCol", "a cell has at most",
                taString(MatrixGeom::kMaxDims - 1), "dimensions"))
    return nullptr;
  // Tested only when there are dimensions, because an empty geometry is the valid sign of a scalar
  // column. A product of 0 would be a cell without elements.
  if (TestError(cell_geom.dims() > 0 && (!cell_geom.IsValid() || cell_geom.Product() <= 0), "NewCol",
                "cell geometry", cell_geom.ToString(), "of column", col_nm, "is not valid"))
    return nullptr;
  StructUpdate(true);
  auto* dc = new DataCol;
  dc->name = col_nm;
  // The column is sized to the current row count before it joins the list, so no column in `data`
  // is ever shorter than the others. With 5 rows in the table it starts with 5 zero cells.
  if (!dc->Init(vt, cell_geom.dims() > 0, cell_geom, rows)) {
    // The column was never added to the list, so nothing holds a reference to it. Taking one and
    // dropping it again is what disposes of the object.
    taBase::Ref(dc);
    taBase::unRefDone(dc);
    StructUpdate(false);
    return nullptr;
  }
  data.Add(dc);
  StructUpdate(false);
  return dc;
}

// An existing column of the same type and shape is returned untouched, one of the same type but
// another shape is reshaped where it stands, and one of another type is replaced. Go by the
// returned pointer, not by col_idx: after a failed reshape or replacement col_idx still names the
// old column.
DataCol* DataTable::FindMakeColMatrixN(const taString& col_nm, ValType vt, const MatrixGeom& cell_geom,
                                       int& col_idx) {
  col_idx = data.FindNameIdx(col_nm);
  if (col_idx < 0) {
    DataCol* dc = NewColMatrixN(vt, col_nm, cell_geom);
    // New columns are appended, so the index is the last one: 3 when the table now has 4 columns.
    col_idx = dc ? cols() - 1 : -1;
    return dc;
  }
  DataCol* dc = data.FastEl(col_idx);
  const bool want_mat = cell_geom.dims() > 0;
  if (dc->valtype == vt) {
    // Leaves before any StructUpdate, so asking again for a column that already fits causes no
    // structural change. Geometries are compared only when both sides are matrix columns.
    if (dc->is_matrix == want_mat && (!want_mat || dc->cell_geom == cell_geom)) return dc;
    // Only a wanted matrix shape is checked; turning a matrix column into a scalar one passes an
    // empty geometry on purpose.
    if (TestError(want_mat && (!cell_geom.IsValid() || cell_geom.Product() <= 0), "FindMakeColName",
                  "cell geometry", cell_geom.ToString(), "of column", col_nm, "is not valid"))
      return nullptr;
    StructUpdate(true);
    bool ok = dc->SetCellGeom(cell_geom);
    StructUpdate(false);
    return ok ? dc : nullptr;
  }
  // another type: a new column takes the old one's place
  StructUpdate(true);
  // The new column starts at zero: values of the old type are not converted. If it cannot be made,
  // the old column stays in place with its data.
  DataCol* nc = NewColMatrixN(vt, col_nm, cell_geom);
  if (nc) {
    // Taken over before RemoveEl, after which dc must not be used.
    nc->desc = dc->desc;
    // With 3 columns and col_idx 1, the new column is appended at 3 and moved to 1, which pushes
    // the old one to 2. Removing that one puts the last column back at 2, so indexes held for
    // other columns stay right.
    data.MoveIdx(cols() - 1, col_idx);
    data.RemoveEl(dc);
    col_idx = data.FindEl(nc);
  }
  StructUpdate(false);
  return nc;
}

DataCol* DataTable::FindMakeColName(const taString& col_nm, int& col_idx, ValType vt, int dims,
                                    int d0, int d1, int d2, int d3) {
  // Set before the check, so a refused dims also leaves -1 with the caller.
  col_idx = -1;
  if (TestError(dims < 0 || dims > 4, "FindMakeColName", "a cell has 1 to 4 dimensions here, not",
                taString(dims)))
    return nullptr;
  MatrixGeom g;
  g.SetGeom(dims, d0, d1, d2, d3);
  return FindMakeColMatrixN(col_nm, vt, g, col_idx);
}

DataCol* DataTable::FindMakeCol(const taString& col_nm, ValType vt) {
  int idx;
  return FindMakeColMatrixN(col_nm, vt, MatrixGeom(), idx);
}

DataCol* DataTable::FindMakeColMatrix(const taString& col_nm, ValType vt, int dims, int d0, int d1,
                                      int d2, int d3) {
  int idx;
  return FindMakeColName(col_nm, idx, vt, dims, d0, d1, d2, d3);
}

bool DataTable::RemoveCol(const Variant& col) {
  DataCol* dc = GetColData(col);
  if (!dc) return false;
  StructUpdate(true);
  // Columns behind the removed one move down by one, so an index kept elsewhere, such as a col_idx
  // or col_num, has to be looked up again.
  data.RemoveEl(dc);
  StructUpdate(false);
  return true;
}

// ---------------------------------------------------------------- rows

int DataTable::IndexOfRow(int row) const {
  // With 5 rows, -1 becomes 4 and -5 becomes 0, while -6 becomes -1 and fails the range test. In
  // an empty table no index passes, -1 included.
  if (row < 0) row += rows;
  return (row >= 0 && row < rows) ? row : -1;
}

bool DataTable::AddRows(int n) {
  if (TestError(n < 0, "AddRows", "negative number of rows:", n)) return false;
  // Zero rows is a success that changes nothing, since EnforceRows returns early when the count is
  // already right.
  return EnforceRows(rows + n);
}

int DataTable::AddBlankRow() {
  if (!AddRows(1)) return -1;
  // Both positions move to the new row, so a reading loop that appends rows through this call
  // loses its place.
  rd_itr = wr_itr = rows - 1;
  return rows - 1;
}

// Sets the row count for all columns or for none. Growing can fail for lack of memory in one
// column after others have already grown, and those are then cut back so that the columns keep
// equal lengths.
bool DataTable::EnforceRows(int n) {
  if (TestError(n < 0, "EnforceRows", "negative number of rows:", n)) return false;
  if (n == rows) return true;
  DataUpdate(true);
  bool ok = true;
  int done = 0;
  // `done` is incremented once more after a failure: if the column at index 2 fails, the loop ends
  // with done at 3, and the columns to restore are those below done - 1, that is 0 and 1.
  for (; done < cols() && ok; ++done) ok = data.FastEl(done)->ar->EnforceFrames(n);
  if (!ok) {
    // a column could not grow: put the ones already changed back
    for (int i = 0; i < done - 1; ++i) data.FastEl(i)->ar->EnforceFrames(rows);
  } else {
    // Changed only after every column has the new length, because the restoring branch still needs
    // the old count.
    rows = n;
    // A position beyond the new end drops to the last row, or to -1 when no rows are left.
    if (rd_itr >= rows) rd_itr = rows - 1;
    if (wr_itr >= rows) wr_itr = rows - 1;
  }
  DataUpdate(false);
  return ok;
}

bool DataTable::RemoveRows(int st_row, int n) {
  int st = IndexOfRow(st_row);
  // The range must fit as a whole and is not trimmed. With 10 rows, st_row -3 starts at 7: n = 3
  // removes rows 7 to 9, while n = 4 is refused because 7 + 4 is more than 10.
  if (TestError(st < 0 || n < 0 || st + n > rows, "RemoveRows", "rows", st_row, "to",
                st_row + n - 1, "are not all in the table of", rows, "rows"))
    return false;
  DataUpdate(true);
  for (DataCol* dc : data) dc->ar->RemoveFrames(st, n);
  rows -= n;
  // The positions are only clamped, not shifted. One that stood behind the removed rows keeps its
  // number and so names a later record than before.
  if (rd_itr >= rows) rd_itr = rows - 1;
  if (wr_itr >= rows) wr_itr = rows - 1;
  DataUpdate(false);
  return true;
}

bool DataTable::InsertRows(int st_row, int n) {
  // A start equal to the row count is allowed here and appends, which is also how an empty table
  // takes its first rows. A negative start counts back: -1 with 5 rows inserts before row 4.
  int st = st_row == rows ? rows : IndexOfRow(st_row);
  if (TestError(st < 0 || n < 0, "InsertRows", "row", st_row, "is not in the table of",
                rows, "rows"))
    return false;
  DataUpdate(true);
  for (DataCol* dc : data) dc->ar->InsertFrames(st, n);
  rows += n;
  DataUpdate(false);
  return true;
}

void DataTable::ResetData() {
  EnforceRows(0);
  // Needed even after EnforceRows(0), which returns early on an already empty table. ReadNext
  // leaves rd_itr at 0 there, and that would not be the starting position.
  rd_itr = wr_itr = -1;
}

void DataTable::Reset() {
  StructUpdate(true);
  data.RemoveAll();
  // The next new column is sized by `rows`, so a count left over from the removed columns would
  // give it rows that nobody added.
  rows = 0;
  rd_itr = wr_itr = -1;
  StructUpdate(false);
}

bool DataTable::ReadItem(int row) {
  int r = IndexOfRow(row);
  // A row out of range is not reported and leaves the read position where it was.
  if (r < 0) return false;
  rd_itr = r;
  return true;
}

bool DataTable::ReadNext() {
  // With 2 rows the position goes from -1 to 0 to 1, and the third call sets it to 2 and returns
  // false. Calling again keeps it at 2.
  if (rd_itr + 1 >= rows) {
    rd_itr = rows;   // past the end: ReadAvailable is false
    return false;
  }
  ++rd_itr;
  return true;
}

bool DataTable::WriteItem(int row) {
  // Here -1 asks for a new row, not for the last one as in the cell accessors; the last row is
  // reached by rows - 1. An index equal to the row count also appends, so writing rows 0, 1, 2 in
  // turn fills an empty table.
  if (row == -1 || row == rows) {
    // AddBlankRow moves the read position as well, so appending through here affects rd_itr, while
    // picking an existing row does not.
    if (AddBlankRow() < 0) return false;
    wr_itr = rows - 1;
    return true;
  }
  int r = IndexOfRow(row);
  if (TestError(r < 0, "WriteItem", "row", taString(row), "is out of range: the table has",
                taString(rows), "rows"))
    return false;
  wr_itr = r;
  return true;
}

void DataTable::WriteClose() {
  // Nothing is reset: wr_itr stays on its row. The cell setters below do not emit this signal
  // themselves, so a series of writes can end with a single one.
  SigEmitUpdated();
}

// ---------------------------------------------------------------- cells

DataCol* DataTable::CellCol_(const char* fun, const Variant& col, int row, int& r) const {
  // The lookup is quiet because the next line reports the failure itself. A bad column thus gives
  // one message, under the name of the accessor that was called.
  DataCol* dc = GetColData(col, true);
  if (TestError(!dc, fun, "no column", col.toString(), "in this table")) return nullptr;
  // r is meaningful only when a column is returned. It is then never negative, so the DataCol gets
  // a row that is already resolved.
  r = IndexOfRow(row);
  if (TestError(r < 0, fun, "row", taString(row), "is out of range: the table has", taString(rows),
                "rows"))
    return nullptr;
  return dc;
}

// The accessors below share this pattern: r stays unset until CellCol_ fills it, and is used only
// if a column came back. A failed read yields an empty value of the return type.
Variant DataTable::GetVal(const Variant& col, int row) const {
  int r;
  DataCol* dc = CellCol_("GetVal", col, row, r);
  return dc ? dc->GetVal(r) : Variant();
}

bool DataTable::SetVal(const Variant& val, const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("SetVal", col, row, r);
  // False can mean a bad column or row, which CellCol_ has reported, or a value the column
  // refused, which is not reported here.
  return dc && dc->SetVal(val, r);
}

taString DataTable::GetValAsString(const Variant& col, int row) const {
  int r;
  DataCol* dc = CellCol_("GetValAsString", col, row, r);
  return dc ? dc->GetValAsString(r) : taString();
}

bool DataTable::SetValAsString(const taString& val, const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("SetValAsString", col, row, r);
  if (!dc) return false;
  // Text is the form most likely to be unfit for the column, for instance letters for a number, so
  // a refusal gets its own message here with the text and the column name.
  return !TestError(!dc->SetValAsString(val, r), "SetValAsString", "\"" + val + "\"",
                    "is not a value of column", dc->name);
}

float DataTable::GetValAsFloat(const Variant& col, int row) const {
  int r;
  DataCol* dc = CellCol_("GetValAsFloat", col, row, r);
  // A failed read looks the same as a stored 0; callers that must tell them apart have to check
  // the column and row first.
  return dc ? dc->GetValAsFloat(r) : 0.0f;
}

bool DataTable::SetValAsFloat(float val, const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("SetValAsFloat", col, row, r);
  return dc && dc->SetValAsFloat(val, r);
}

double DataTable::GetValAsDouble(const Variant& col, int row) const {
  int r;
  DataCol* dc = CellCol_("GetValAsDouble", col, row, r);
  return dc ? dc->GetValAsDouble(r) : 0.0;
}

bool DataTable::SetValAsDouble(double val, const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("SetValAsDouble", col, row, r);
  return dc && dc->SetValAsDouble(val, r);
}

int DataTable::GetValAsInt(const Variant& col, int row) const {
  int r;
  DataCol* dc = CellCol_("GetValAsInt", col, row, r);
  return dc ? dc->GetValAsInt(r) : 0;
}

bool DataTable::SetValAsInt(int val, const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("SetValAsInt", col, row, r);
  return dc && dc->SetValAsInt(val, r);
}

// `cell` is a flat index inside one cell: a 3 by 4 cell takes 0 to 11, and a scalar column takes
// only 0. Negative values do not count back as rows do.
static bool CellInRange(const DataTable* dt, const char* fun, const DataCol* dc, int cell) {
  return !dt->TestError(cell < 0 || cell >= dc->cell_size(), fun, "cell element", taString(cell),
                        "is out of range: a cell of", dc->name, "has", taString(dc->cell_size()));
}

Variant DataTable::GetValAsVarM(const Variant& col, int row, int cell) const {
  int r;
  DataCol* dc = CellCol_("GetValAsVarM", col, row, r);
  // The order of the tests matters: CellInRange reads the column's size, so it may run only after
  // dc is known to be non-null.
  return (dc && CellInRange(this, "GetValAsVarM", dc, cell)) ? dc->GetValAsVarM(r, cell) : Variant();
}

bool DataTable::SetValAsVarM(const Variant& val, const Variant& col, int row, int cell) {
  int r;
  DataCol* dc = CellCol_("SetValAsVarM", col, row, r);
  return dc && CellInRange(this, "SetValAsVarM", dc, cell) && dc->SetValAsVarM(val, r, cell);
}

taString DataTable::GetValAsStringM(const Variant& col, int row, int cell) const {
  int r;
  DataCol* dc = CellCol_("GetValAsStringM", col, row, r);
  return (dc && CellInRange(this, "GetValAsStringM", dc, cell)) ? dc->GetValAsStringM(r, cell) : taString();
}

bool DataTable::SetValAsStringM(const taString& val, const Variant& col, int row, int cell) {
  int r;
  DataCol* dc = CellCol_("SetValAsStringM", col, row, r);
  return dc && CellInRange(this, "SetValAsStringM", dc, cell) && dc->SetValAsStringM(val, r, cell);
}

float DataTable::GetValAsFloatM(const Variant& col, int row, int cell) const {
  int r;
  DataCol* dc = CellCol_("GetValAsFloatM", col, row, r);
  return (dc && CellInRange(this, "GetValAsFloatM", dc, cell)) ? dc->GetValAsFloatM(r, cell) : 0.0f;
}

bool DataTable::SetValAsFloatM(float val, const Variant& col, int row, int cell) {
  int r;
  DataCol* dc = CellCol_("SetValAsFloatM", col, row, r);
  return dc && CellInRange(this, "SetValAsFloatM", dc, cell) && dc->SetValAsFloatM(val, r, cell);
}

taMatrixPtr DataTable::GetValAsMatrix(const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("GetValAsMatrix", col, row, r);
  return dc ? dc->GetValAsMatrix(r) : nullptr;
}

bool DataTable::SetValAsMatrix(const taMatrix* m, const Variant& col, int row) {
  int r;
  DataCol* dc = CellCol_("SetValAsMatrix", col, row, r);
  if (!dc) return false;
  // Checked after the cell lookup, so a call with both a bad column and no matrix reports the
  // column.
  if (TestError(!m, "SetValAsMatrix", "no matrix given")) return false;
  return dc->SetValAsMatrix(m, r);
}

// A missing column is reported in any case; not_found_err only governs a missing value. Both give
// -1, so the result alone does not tell which it was.
int DataTable::FindVal(const Variant& val, const Variant& col, int st_row, bool not_found_err) const {
  DataCol* dc = GetColData(col);
  if (!dc) return -1;
  // st_row goes to the column as given, without the range check the cell accessors make.
  int r = dc->FindVal(val, st_row);
  if (not_found_err) TestError(r < 0, "FindVal", "value", val.toString(), "not found in column", dc->name);
  return r;
}

// The view functions below work only through these hooks, so the table has no direct dependency on
// view code. Without a hook they return null, and callers must expect that.
DataTable::ViewHooks DataTable::view_hooks;
void (*DataTable::users_hook)(const DataTable* dt, std::vector<taString>& out) = nullptr;

taDataView* DataTable::FindMakeGraphView(taDataView* fr, bool sel_in_panel) {
  // The third argument picks the kind of view: true for a graph, false for a grid. The find hook
  // follows the same convention.
  return view_hooks.find_make ? view_hooks.find_make(this, fr, true, sel_in_panel) : nullptr;
}
taDataView* DataTable::FindMakeGridView(taDataView* fr, bool sel_in_panel) {
  return view_hooks.find_make ? view_hooks.find_make(this, fr, false, sel_in_panel) : nullptr;
}
taDataView* DataTable::FindGraphView() const { return view_hooks.find ? view_hooks.find(this, true) : nullptr; }
taDataView* DataTable::FindGridView() const { return view_hooks.find ? view_hooks.find(this, false) : nullptr; }

TA_SMARTREF_REG(DataTableRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(DataTable, taFBase, "a table of typed columns with the same number of rows", "FILETYPE_DataTable EXT_dtbl") {
  // These numbers must agree with the ValType enum. NewColMatrixN accepts the range from VT_STRING
  // to VT_VOIDPTR, so a type added after the last one needs that bound moved too.
  reg.Enum<taBase::ValType>("ValType", {{"VT_STRING", 0, "text"}, {"VT_INT", 1, "integer"},
      {"VT_FLOAT", 2, "single-precision number"}, {"VT_DOUBLE", 3, "double-precision number"},
      {"VT_VARIANT", 4, "a value of any type"}, {"VT_BYTE", 5, "a number 0..255"},
      {"VT_VOIDPTR", 6, "an untyped pointer (not saved)"}});
  // Each flag is a bit of its own so that they combine: SAVE_ROWS with SAVE_FILE is 1 + 8 = 9.
  reg.Enum<DataTable::DataFlags>("DataFlags", {{"DF_NONE", 0, ""},
      {"SAVE_ROWS", 0x0001, "the rows are saved with the project"},
      {"HAS_CALCS", 0x0002, "some columns are computed"},
      {"AUTO_CALC", 0x0004, "computed columns update as rows are written"},
      {"SAVE_FILE", 0x0008, "the rows are kept in the table's own file"}}, "BITS");
  reg.Enum<DataTable::Delimiters>("Delimiters", {{"TAB", 0, "tab"}, {"SPACE", 1, "space"},
      {"COMMA", 2, "comma"}, {"AUTO_DELIM", 3, "from the file name or the first line"}});
  reg.Member(&DataTable::desc, "desc", "", "what the table is for");
  reg.Member(&DataTable::data, "data", "", "the columns");
  reg.Member(&DataTable::rows, "rows", "READ_ONLY", "number of rows");
  reg.Member(&DataTable::data_flags, "data_flags", "HIDDEN", "DataFlags bits");
  // The positions are not saved, unlike the row count.
  reg.Member(&DataTable::rd_itr, "rd_itr", "READ_ONLY NO_SAVE HIDDEN", "the read row");
  reg.Member(&DataTable::wr_itr, "wr_itr", "READ_ONLY NO_SAVE HIDDEN", "the write row");
  reg.Method(&DataTable::cols, "cols", "", "number of columns");
  reg.Method(&DataTable::FindMakeGraphView, "FindMakeGraphView", "BUTTON", "finds or makes a graph view of the table (in a new frame when none is given)", {"fr", "sel_in_panel"}, {"NULL", "true"});
  reg.Method(&DataTable::FindMakeGridView, "FindMakeGridView", "BUTTON", "finds or makes a grid view of the table (in a new frame when none is given)", {"fr", "sel_in_panel"}, {"NULL", "true"});
  reg.Method(&DataTable::FindGraphView, "FindGraphView", "", "the table's graph view, or null");
  reg.Method(&DataTable::FindGridView, "FindGridView", "", "the table's grid view, or null");
  reg.Method(&DataTable::GetColData, "GetColData", "", "the column of an index or name", {"col", "quiet"}, {"false"});
  reg.Method(&DataTable::FindColName, "FindColName", "", "the column of that name, or null", {"col_nm", "err_msg"}, {"false"});
  reg.Method(&DataTable::FindColNameIdx, "FindColNameIdx", "", "index of the column of that name, or -1", {"col_nm", "err_msg"}, {"false"});
  reg.Method(&DataTable::NewCol, "NewCol", "BUTTON", "adds a scalar column", {"val_type", "col_nm"});
  // The defaults belong to the last arguments: four of them cover d0 to d3, so a script must still
  // give dims.
  reg.Method(&DataTable::NewColMatrix, "NewColMatrix", "BUTTON", "adds a matrix column",
             {"val_type", "col_nm", "dims", "d0", "d1", "d2", "d3"}, {"0", "0", "0", "0"});
  // The default 2 is VT_FLOAT in the enum above.
  reg.Method(&DataTable::FindMakeCol, "FindMakeCol", "", "finds or makes a scalar column", {"col_nm", "val_type"}, {"2"});
  reg.Method(&DataTable::FindMakeColMatrix, "FindMakeColMatrix", "", "finds or makes a matrix column",
             {"col_nm", "val_type", "dims", "d0", "d1", "d2", "d3"}, {"0", "0", "0", "0"});
  reg.Method(&DataTable::RemoveCol, "RemoveCol", "", "removes a column", {"col"});
  reg.Method(&DataTable::AddRows, "AddRows", "BUTTON", "adds rows at the end", {"n"}, {"1"});
  reg.Method(&DataTable::AddBlankRow, "AddBlankRow", "", "adds a row and makes it the read and write row");
  reg.Method(&DataTable::EnforceRows, "EnforceRows", "", "sets the number of rows", {"n"});
  reg.Method(&DataTable::RemoveRows, "RemoveRows", "BUTTON", "removes n rows from st_row", {"st_row", "n"}, {"1"});
  reg.Method(&DataTable::InsertRows, "InsertRows", "BUTTON", "inserts n rows at st_row", {"st_row", "n"}, {"1"});
  reg.Method(&DataTable::ResetData, "ResetData", "BUTTON", "removes every row, keeps the columns");
  reg.Method(&DataTable::Reset, "Reset", "", "removes every row and column");
  reg.Method(&DataTable::ReadItem, "ReadItem", "", "makes row the read row", {"row"});
  reg.Method(&DataTable::ReadFirst, "ReadFirst", "", "makes row 0 the read row");
  reg.Method(&DataTable::ReadNext, "ReadNext", "", "moves the read row on by one");
  reg.Method(&DataTable::ReadAvailable, "ReadAvailable", "", "whether the read row is in the table");
  reg.Method(&DataTable::WriteItem, "WriteItem", "", "makes row the write row (-1 = a new row)", {"row"}, {"-1"});
  reg.Method(&DataTable::WriteNext, "WriteNext", "", "moves the write row on, adding a row at the end");
  reg.Method(&DataTable::WriteClose, "WriteClose", "", "ends a round of writes");
  reg.Method(&DataTable::GetData, "GetData", "", "value of a column at the read row", {"col"});
  reg.Method(&DataTable::SetData, "SetData", "", "sets a column at the write row", {"val", "col"});
  // Registered under the plain name: scripts get the variant that returns a raw matrix pointer,
  // C++ callers the one with the smart pointer.
  reg.Method(&DataTable::GetMatrixData_script, "GetMatrixData", "", "the cell of a column at the read row", {"col"});
  reg.Method(&DataTable::SetMatrixData, "SetMatrixData", "", "sets a matrix cell at the write row", {"mat", "col"});
  reg.Method(&DataTable::GetVal, "GetVal", "", "value of a cell (row -1 = last)", {"col", "row"});
  reg.Method(&DataTable::SetVal, "SetVal", "", "sets a cell (row -1 = last)", {"val", "col", "row"});
  reg.Method(&DataTable::GetValAsVar, "GetValAsVar", "", "value of a cell", {"col", "row"});
  reg.Method(&DataTable::SetValAsVar, "SetValAsVar", "", "sets a cell", {"val", "col", "row"});
  reg.Method(&DataTable::GetValAsString, "GetValAsString", "", "a cell as text", {"col", "row"});
  reg.Method(&DataTable::SetValAsString, "SetValAsString", "", "sets a cell from text", {"val", "col", "row"});
  reg.Method(&DataTable::GetValAsFloat, "GetValAsFloat", "", "a cell as a float", {"col", "row"});
  reg.Method(&DataTable::SetValAsFloat, "SetValAsFloat", "", "sets a cell from a float", {"val", "col", "row"});
  reg.Method(&DataTable::GetValAsDouble, "GetValAsDouble", "", "a cell as a double", {"col", "row"});
  reg.Method(&DataTable::SetValAsDouble, "SetValAsDouble", "", "sets a cell from a double", {"val", "col", "row"});
  reg.Method(&DataTable::GetValAsInt, "GetValAsInt", "", "a cell as an int", {"col", "row"});
  reg.Method(&DataTable::SetValAsInt, "SetValAsInt", "", "sets a cell from an int", {"val", "col", "row"});
  reg.Method(&DataTable::GetValAsVarM, "GetValAsVarM", "", "element of a matrix cell", {"col", "row", "cell"});
  reg.Method(&DataTable::SetValAsVarM, "SetValAsVarM", "", "sets an element of a matrix cell", {"val", "col", "row", "cell"});
  reg.Method(&DataTable::GetValAsStringM, "GetValAsStringM", "", "element of a matrix cell as text", {"col", "row", "cell"});
  reg.Method(&DataTable::SetValAsStringM, "SetValAsStringM", "", "sets an element of a matrix cell from text", {"val", "col", "row", "cell"});
  reg.Method(&DataTable::GetValAsFloatM, "GetValAsFloatM", "", "element of a matrix cell as a float", {"col", "row", "cell"});
  reg.Method(&DataTable::SetValAsFloatM, "SetValAsFloatM", "", "sets an element of a matrix cell", {"val", "col", "row", "cell"});
  reg.Method(&DataTable::GetValAsMatrix_script, "GetValAsMatrix", "", "a cell as a matrix sharing the table's data", {"col", "row"});
  reg.Method(&DataTable::SetValAsMatrix, "SetValAsMatrix", "", "copies a matrix into a cell", {"mat", "col", "row"});
  reg.Method(&DataTable::FindVal, "FindVal", "", "first row from st_row whose cell equals val, or -1",
             {"val", "col", "st_row", "not_found_err"}, {"0", "false"});
  reg.Method(&DataTable::SaveData, "SaveData", "BUTTON FILE_DIALOG_SAVE", "saves the rows as typed tab-separated text", {"fname"});
  reg.Method(&DataTable::LoadData, "LoadData", "BUTTON FILE_DIALOG_LOAD", "loads typed tab-separated text", {"fname"});
  // The defaults mean that the file has a header line and that the delimiter is 3, AUTO_DELIM.
  reg.Method(&DataTable::ImportData, "ImportData", "BUTTON FILE_DIALOG_LOAD",
             "imports plain CSV or TSV: fields named as the table's columns are read as their types, a matrix column's cells as name_0, name_1 ... or name[0], name[1] ... (as ExportData writes them); a table that programs use keeps its columns and refuses a file that does not fill them",
             {"fname", "headers", "delim"}, {"true", "3"});
  reg.Method(&DataTable::ExportData, "ExportData", "BUTTON FILE_DIALOG_SAVE",
             "writes plain CSV or TSV with bare column names (matrix cells as name_0, name_1 ...) for other tools: tabs for .tsv/.txt, else commas (delim: 0 tab, 1 space, 2 comma, 3 from the name)",
             {"fname", "delim"}, {"3"});
  reg.Method(&DataTable::LoadAnyData, "LoadAnyData", "BUTTON FILE_DIALOG_LOAD", "loads typed or plain text", {"fname"});
  reg.Method(&DataTable::GetDataText, "GetDataText", "", "the rows as typed tab-separated text");
  reg.Method(&DataTable::SetDataText, "SetDataText", "", "reads typed tab-separated text", {"txt", "src_name"}, {"(text)"});
}
