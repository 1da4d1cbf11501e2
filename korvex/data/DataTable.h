#pragma once
// DataTable: a table of typed columns (DataCol) that all hold the same number of rows. A
// column's cells are scalars or matrices of a fixed cell geometry. Rows count from 0 and a
// negative row counts back from the end (-1 = the last row). A column is named by a Variant:
// its index (an int) or its name (text). Programs read and write through a read row
// (ReadItem, GetData) and a write row (AddBlankRow / WriteItem, SetData, WriteClose).
//
// Tab-separated file format (SaveData / LoadData), one record per line, fields separated by
// single tabs, lines ending in "\n" (a trailing "\r" is ignored when reading):
//   _H:  then one header field per value column:
//        a type mark, the column name, and for the elements of a matrix cell a bracket:
//          $ String   % float   # double   | int   @ byte   & Variant
//        A scalar column is "%name". A matrix column spans one field per cell element in
//        flat order (innermost dimension fastest); its first field declares the cell
//        geometry as "[n:d0,d1,...]" and the following ones give the element position:
//          %act[2:3,2]  %act[1,0]  %act[2,0]  %act[0,1]  %act[1,1]  %act[2,1]
//   _D:  then one field per header field: numbers in the shortest text that reads back to
//        the same value (so floats and doubles load bit for bit), text in double quotes
//        with \" \\ \t \n escaped; a Variant cell is a number, quoted text, or empty.
// Pointer columns are not saved. Empty lines are skipped. A file that does not keep to
// this (unknown mark, bad geometry, wrong field count, a value that is not of its column's
// type, a missing _H: line) is reported with its name and line and the table is left as it
// was: the file is read into a new table that replaces the contents only when all of it
// was read. A table that programs use (see ImportData) takes only a file of its own columns. SaveData writes a file aside, syncs it and renames it over the target, so a
// failed save leaves the previous file as it was.
//
// In a dump file (SaveAs / Load, Save_strm / Load_strm) each column is its own record with
// its values matrix inside; after loading, a column whose values do not fit its type, cell
// geometry or the table's row count is reported and made to fit (Dump_Load_post).
//
// ImportData reads plain CSV/TSV as other tools write it: an optional first row of column
// names, fields separated by commas or tabs (AUTO_DELIM: tabs for ".tsv"/".txt" or a first
// line with a tab, commas otherwise), RFC 4180 quoting ("a, b" and "" for a quote). The
// file's columns replace the table's. A field named as a column of the table goes into it,
// read as the column's type; a matrix column takes one field per cell element, named
// name_0, name_1 ... or name[0], name[1] ... in flat order, all of them (so ExportData's
// file reads back as it was). Without names, a row of exactly as many fields as the table's
// columns take fills them in order. Other columns: one whose non-empty fields are all
// integers becomes int, all numbers double, anything else String (a scalar column of the
// table whose values the file's do not fit gives way to such a one); empty numeric fields
// read as 0. A table that programs use (users_hook: a program variable holding it, a layer
// writer reading it) keeps its columns: a file that does not fill every one of them, or has
// fields that fit none, or values not of their column's type, is refused with what is
// missing and the table is left as it was.
//
// ExportData writes plain CSV/TSV that pandas, R or a spreadsheet read without help: a first
// row of bare column names, a matrix column's cells as name_0, name_1 ... in flat order; one
// line per row; numbers in the shortest text that reads back to the same value; a field
// holding the delimiter, a quote or a line break in double quotes (a quote doubled). The
// delimiter: AUTO_DELIM takes tabs for ".tsv"/".txt" and commas otherwise. Written aside and
// renamed, so a failed export leaves an older file whole.

#include "taFBase.h"
#include "DataCol.h"
#include "DataCol_List.h"
#include "taSmartRef.h"

#include <iosfwd>
#include <vector>

class taDataView;

class DataTable : public taFBase {
 public:
  enum DataFlags {
    DF_NONE = 0,
    SAVE_ROWS = 0x0001,    // the rows are saved with the project, not only the columns
    HAS_CALCS = 0x0002,    // some columns are computed from others
    AUTO_CALC = 0x0004,    // computed columns are updated as rows are written
    SAVE_FILE = 0x0008,    // the rows are kept in the table's own file
  };
  enum Delimiters { TAB = 0, SPACE = 1, COMMA = 2, AUTO_DELIM = 3 };

  taString desc;          // what the table is for
  DataCol_List data;      // the columns
  int rows;               // number of rows, the same in every column
  int data_flags;         // DataFlags
  int rd_itr;             // the read row (-1 = none)
  int wr_itr;             // the write row (-1 = none)

  // --- columns
  int cols() const { return data.size; }
  // the column an index or name names; reported unless quiet when there is none
  DataCol* GetColData(const Variant& col, bool quiet = false) const;
  DataCol* FindColName(const taString& col_nm, bool err_msg = false) const;
  int FindColNameIdx(const taString& col_nm, bool err_msg = false) const;  // <0 = none
  DataCol* NewCol(ValType vt, const taString& col_nm);
  DataCol* NewColMatrix(ValType vt, const taString& col_nm, int dims, int d0 = 0, int d1 = 0,
                        int d2 = 0, int d3 = 0);
  DataCol* NewColMatrixN(ValType vt, const taString& col_nm, const MatrixGeom& cell_geom);
  // the column of that name when it has that type and cell geometry; a column of that
  // name and type with another geometry is reshaped; one of another type is replaced in
  // place by a new one; otherwise a new column is added. col_idx gets its index.
  DataCol* FindMakeColName(const taString& col_nm, int& col_idx, ValType vt, int dims = 0,
                           int d0 = 0, int d1 = 0, int d2 = 0, int d3 = 0);
  DataCol* FindMakeColMatrixN(const taString& col_nm, ValType vt, const MatrixGeom& cell_geom,
                              int& col_idx);
  DataCol* FindMakeCol(const taString& col_nm, ValType vt = VT_FLOAT);
  DataCol* FindMakeColMatrix(const taString& col_nm, ValType vt, int dims, int d0 = 0,
                             int d1 = 0, int d2 = 0, int d3 = 0);
  bool RemoveCol(const Variant& col);

  // --- views: a graph (columns plotted against a column) or a grid (rows and columns,
  // matrix cells as colour blocks) in a 3D frame, updating as rows are added. The GUI
  // library makes them (view_hooks), in the given frame or a new one of the table's project;
  // they exist in a batch run too and save images offscreen. Null without the GUI library.
  taDataView* FindMakeGraphView(taDataView* fr = nullptr, bool sel_in_panel = true);
  taDataView* FindMakeGridView(taDataView* fr = nullptr, bool sel_in_panel = true);
  taDataView* FindGraphView() const;   // the first existing one, or null
  taDataView* FindGridView() const;
  struct ViewHooks {
    taDataView* (*find_make)(DataTable* dt, taDataView* fr, bool graph, bool sel) = nullptr;
    taDataView* (*find)(const DataTable* dt, bool graph) = nullptr;
  };
  static ViewHooks view_hooks;

  // what in the table's project uses it from a program ("program LeabraTrain (variable
  // input_data)"): an import keeps the columns of a table in use. Set by the project layer.
  static void (*users_hook)(const DataTable* dt, std::vector<taString>& out);

  // --- rows
  bool AddRows(int n = 1);
  // adds a row and makes it the read and write row; returns its index
  int AddBlankRow();
  bool EnforceRows(int n);
  bool RemoveRows(int st_row, int n = 1);    // st_row -1 = the last row
  bool InsertRows(int st_row, int n = 1);
  void ResetData();   // every row goes, the columns stay
  void Reset();       // rows and columns go
  // the row a possibly negative index names, or -1 when out of range
  int IndexOfRow(int row) const;

  // --- read and write rows
  bool ReadItem(int row);         // false when out of range
  bool ReadFirst() { return ReadItem(0); }
  bool ReadNext();
  bool ReadAvailable() const { return rd_itr >= 0 && rd_itr < rows; }
  // makes row the write row; -1 or rows adds a new row
  bool WriteItem(int row = -1);
  bool WriteNext() { return WriteItem(wr_itr + 1); }
  // ends a round of writes: views of the table update
  void WriteClose();
  Variant GetData(const Variant& col) const { return GetVal(col, rd_itr); }
  bool SetData(const Variant& val, const Variant& col) { return SetVal(val, col, wr_itr); }
  taMatrixPtr GetMatrixData(const Variant& col) { return GetValAsMatrix(col, rd_itr); }
  bool SetMatrixData(const taMatrix* m, const Variant& col) { return SetValAsMatrix(m, col, wr_itr); }

  // --- cells (reported when the column or row does not exist)
  Variant GetVal(const Variant& col, int row) const;
  bool SetVal(const Variant& val, const Variant& col, int row);
  Variant GetValAsVar(const Variant& col, int row) const { return GetVal(col, row); }
  bool SetValAsVar(const Variant& val, const Variant& col, int row) { return SetVal(val, col, row); }
  taString GetValAsString(const Variant& col, int row) const;
  bool SetValAsString(const taString& val, const Variant& col, int row);
  float GetValAsFloat(const Variant& col, int row) const;
  bool SetValAsFloat(float val, const Variant& col, int row);
  double GetValAsDouble(const Variant& col, int row) const;
  bool SetValAsDouble(double val, const Variant& col, int row);
  int GetValAsInt(const Variant& col, int row) const;
  bool SetValAsInt(int val, const Variant& col, int row);
  Variant GetValAsVarM(const Variant& col, int row, int cell) const;
  bool SetValAsVarM(const Variant& val, const Variant& col, int row, int cell);
  taString GetValAsStringM(const Variant& col, int row, int cell) const;
  bool SetValAsStringM(const taString& val, const Variant& col, int row, int cell);
  float GetValAsFloatM(const Variant& col, int row, int cell) const;
  bool SetValAsFloatM(float val, const Variant& col, int row, int cell);
  // the cell as a matrix sharing the table's data (see DataCol::GetValAsMatrix)
  taMatrixPtr GetValAsMatrix(const Variant& col, int row);
  bool SetValAsMatrix(const taMatrix* m, const Variant& col, int row);
  // the first row from st_row whose cell (element 0) equals val, or -1
  int FindVal(const Variant& val, const Variant& col, int st_row = 0, bool not_found_err = false) const;

  // --- files (see the format above)
  bool SaveData(const taString& fname);
  bool LoadData(const taString& fname);
  bool ImportData(const taString& fname, bool headers = true, Delimiters delim = AUTO_DELIM);
  bool ExportData(const taString& fname, Delimiters delim = AUTO_DELIM);
  bool ExportData_strm(std::ostream& strm, char delim) const;
  // typed format when the file starts with "_H:", plain CSV/TSV otherwise
  bool LoadAnyData(const taString& fname);
  bool SaveData_strm(std::ostream& strm) const;
  bool LoadData_strm(std::istream& strm, const taString& src_name);
  bool ImportData_strm(std::istream& strm, const taString& src_name, bool headers, char delim);
  taString GetDataText() const;                       // the typed format as text
  bool SetDataText(const taString& txt, const taString& src_name = "(text)");

  taString GetDesc() const override { return desc; }
  // after a dump load: every column's values must match its type, cell geometry and the
  // table's row count; a column that does not is reported and made to fit
  void Dump_Load_post() override;

  TA_BASEFUNS(DataTable, taFBase);
 public:
  void Copy_(const DataTable& cp);
  // scripts take the cell through a Variant, which holds it
  taMatrix* GetMatrixData_script(const Variant& col) { return GetMatrixData(col).release(); }
  taMatrix* GetValAsMatrix_script(const Variant& col, int row) { return GetValAsMatrix(col, row).release(); }
 private:
  DataCol* CellCol_(const char* fun, const Variant& col, int row, int& r) const;
  // a new column like `like` (type, cell shape, description, user data) with this table's rows
  DataCol* NewColLike_(const DataCol* like);
  // replaces columns and rows with those of src (a table read from a file)
  void TakeContents_(DataTable& src);
  void EmptyAfterFailedInit(int col);
  void Initialize();
  void Destroy() {}
};

using DataTableRef = taSmartRefT<DataTable>;
