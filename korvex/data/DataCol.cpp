/*
 * Keeps a table column as one owned matrix whose last dimension is the row; valtype picks the
 * matrix class and cell_geom the shape of one cell. Init, SetCellGeom and Copy_ replace that
 * matrix and keep type, shape and storage in agreement. The element accessors turn a row and a
 * cell into one flat index with FlatIdx, then let the matrix convert the value. A bad index reads
 * as zero, empty or null and makes a write return false. The registration at the end gives scripts
 * the same calls.
 */
#include "DataCol.h"

#include "DataTable.h"
#include "String_Matrix.h"
#include "Variant_Matrix.h"
#include "byte_Matrix.h"
#include "double_Matrix.h"
#include "float_Matrix.h"
#include "int_Matrix.h"
#include "voidptr_Matrix.h"

#include <algorithm>

void DataCol::Initialize() {
  valtype = VT_FLOAT;
  is_matrix = false;
  ar = nullptr;
  // The address of ar is passed, so ar is set to null first: OwnPointer must not find an undefined
  // old value there.
  OwnPointer(&ar, MakeMatrix(valtype), this);
  ar->SetGeom(1, 0);
}

void DataCol::Destroy() {
  CutLinks();
}

void DataCol::CutLinks() {
  // The matrix is let go before the base class cuts its own links; the test on ar makes a second
  // call, as from Destroy after an earlier CutLinks, skip this step.
  if (ar) OwnPointer(&ar, (taMatrix*)nullptr, this);
  inherited::CutLinks();
}

void DataCol::Copy_(const DataCol& cp) {
  valtype = cp.valtype;
  is_matrix = cp.is_matrix;
  cell_geom.Copy(cp.cell_geom);
  desc = cp.desc;
  // The values are cloned, so the two columns never share a matrix and a later write to one does
  // not show in the other.
  taMatrix* m = cp.ar ? static_cast<taMatrix*>(cp.ar->Clone()) : nullptr;
  OwnPointer(&ar, m, this);
}

bool DataCol::CopyFrom(const taBase* src) {
  // Only a source that is a DataCol, or derived from it, may be cast and copied whole; the base
  // class decides about null and other types.
  if (src && src->InheritsFrom(DataCol::StatTypeDef())) {
    Copy(*static_cast<const DataCol*>(src));
    return true;
  }
  return inherited::CopyFrom(src);
}

// The new matrix belongs to nobody yet: the caller hands it to OwnPointer or holds it with Ref and
// unRefDone. VT_VARIANT and any value not listed get a Variant_Matrix.
taMatrix* DataCol::MakeMatrix(ValType vt) {
  switch (vt) {
    case VT_STRING: return new String_Matrix;
    case VT_INT: return new int_Matrix;
    case VT_FLOAT: return new float_Matrix;
    case VT_DOUBLE: return new double_Matrix;
    case VT_BYTE: return new byte_Matrix;
    case VT_VOIDPTR: return new voidptr_Matrix;
    default: return new Variant_Matrix;
  }
}

taString DataCol::ValTypeName(ValType vt) {
  switch (vt) {
    case VT_STRING: return "String";
    case VT_INT: return "int";
    case VT_FLOAT: return "float";
    case VT_DOUBLE: return "double";
    case VT_BYTE: return "byte";
    case VT_VOIDPTR: return "voidptr";
    case VT_VARIANT: return "Variant";
  }
  return "unknown";
}

// Text columns store txt untouched, blanks included. A Variant column takes the narrowest reading:
// "" gives an empty Variant, " 7 " the int 7, "3.5" a double, and " abc " stays text with its
// blanks, since txt and not v is stored. For the other types blank text counts as "0".
bool DataCol::SetFlatFromText(taMatrix* m, int idx, ValType vt, const taString& txt) {
  if (!m) return false;
  if (vt == VT_STRING) return m->SetFmStr_Flat(txt, idx);
  const taString v = txt.trim();
  if (vt == VT_VARIANT) {
    if (v.empty()) return m->SetFmVar_Flat(Variant(), idx);
    if (v.isInt()) return m->SetFmVar_Flat(Variant(v.toInt()), idx);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return m->SetFmVar_Flat(ok ? Variant(d) : Variant(txt), idx);
  }
  return m->SetFmStr_Flat(v.empty() ? taString("0") : v, idx);
}

bool DataCol::TakesText(const taString& txt) const {
  if (valtype == VT_STRING || valtype == VT_VARIANT) return true;
  // The text is tried on a one-element matrix of the column's type, so the answer follows the same
  // parsing as SetValFromText and the column itself is not changed.
  taMatrix* m = MakeMatrix(valtype);
  taBase::Ref(m);
  const bool ok = m->SetGeom(1, 1) && SetFlatFromText(m, 0, valtype, txt);
  taBase::unRefDone(m);
  return ok;
}

bool DataCol::SetValFromText(const taString& txt, int row, int cell) {
  const int i = FlatIdx(row, cell);
  return i >= 0 && SetFlatFromText(ar, i, valtype, txt);
}

bool DataCol::isNumeric() const {
  return valtype == VT_INT || valtype == VT_FLOAT || valtype == VT_DOUBLE || valtype == VT_BYTE;
}

DataTable* DataCol::dataTable() const {
  return GetMyOwner<DataTable>();
}

int DataCol::GetIndex() const {
  DataTable* dt = dataTable();
  return dt ? dt->data.FindEl(this) : -1;
}

bool DataCol::Init(ValType vt, bool matrix, const MatrixGeom& cgeom, int n_rows) {
  valtype = vt;
  is_matrix = matrix && cgeom.dims() > 0;
  cell_geom.Copy(cgeom);
  // A scalar column keeps an empty cell geometry, so that g below has the rows as its sole
  // dimension.
  if (!is_matrix) cell_geom.Reset();
  OwnPointer(&ar, MakeMatrix(vt), this);
  MatrixGeom g;
  g.Copy(cell_geom);
  // Rows go last, the outermost dimension: a 3 x 4 cell with 10 rows gives 3, 4, 10.
  g.AddDim(n_rows);
  if (ar->SetGeomN(g)) return true;
  // When that size is refused, the column is left with the right type and cell shape but no rows,
  // here 3, 4, 0, and false tells the caller.
  g.Set(g.dims() - 1, 0);
  ar->SetGeomN(g);
  return false;
}

bool DataCol::SetCellGeom(const MatrixGeom& cgeom) {
  // One dimension is kept back for the rows that AddDim appends below.
  if (TestError(cgeom.dims() + 1 > MatrixGeom::kMaxDims, "SetCellGeom", "a cell has at most",
                taString(MatrixGeom::kMaxDims - 1), "dimensions"))
    return false;
  if (TestError(!cgeom.IsValid() || (cgeom.dims() > 0 && cgeom.Product() <= 0), "SetCellGeom",
                "cell geometry", cgeom.ToString(), "is not valid"))
    return false;
  const int n = rows();
  MatrixGeom g;
  g.Copy(cgeom);
  g.AddDim(n);
  // Equal element counts mean each row keeps its flat range: going from 3 x 4 to 2 x 6, row 1
  // still covers elements 12 to 23. A scalar counts as one element.
  const bool same_size = cgeom.dims() > 0 ? cgeom.Product() == cell_size() : cell_size() == 1;
  if (same_size) {
    // the flat values stay in place: only the shape of each cell changes
    taMatrix* m = static_cast<taMatrix*>(ar->Clone());
    // The local reference keeps m alive until the outcome is known. On success the column's
    // ownership outlasts it; on failure unRefDone disposes of m and ar still holds the old matrix.
    taBase::Ref(m);
    bool ok = m->SetGeomN(g);
    if (ok) OwnPointer(&ar, m, this);
    taBase::unRefDone(m);
    if (!ok) return false;
  } else {
    // With another cell size the old flat positions no longer match the rows, so a fresh matrix
    // replaces the old one and the values are not carried over.
    taMatrix* m = MakeMatrix(valtype);
    taBase::Ref(m);
    bool ok = m->SetGeomN(g);
    if (ok) OwnPointer(&ar, m, this);
    taBase::unRefDone(m);
    if (!ok) return false;
  }
  // The shape fields change only once the new matrix is in place, so a failed call leaves the
  // column consistent.
  is_matrix = cgeom.dims() > 0;
  cell_geom.Copy(cgeom);
  return true;
}

int DataCol::IndexOfRow(int row) const {
  const int n = rows();
  // Negative rows count from the end: with 5 rows, -1 is row 4 and -5 is row 0, while -6 becomes
  // -1 and is refused.
  if (row < 0) row += n;
  return (row >= 0 && row < n) ? row : -1;
}

int DataCol::FlatIdx(int row, int cell) const {
  const int r = IndexOfRow(row);
  const int cs = cell_size();
  // Unlike a row, a negative cell does not count from the end. Without the upper bound, a cell
  // past the end would land in the next row.
  if (r < 0 || cell < 0 || cell >= cs) return -1;
  // With 12 elements per cell, row 2 and cell 3 give 2 * 12 + 3 = 27.
  return r * cs + cell;
}

double DataCol::GetValAsDouble(int row) const {
  const int i = FlatIdx(row, 0);
  return i < 0 ? 0.0 : ar->SafeElAsDouble_Flat(i);
}

bool DataCol::SetValAsDouble(double val, int row) {
  const int i = FlatIdx(row, 0);
  return i >= 0 && ar->SetFmDouble_Flat(val, i);
}

int DataCol::GetValAsInt(int row) const {
  const int i = FlatIdx(row, 0);
  return i < 0 ? 0 : ar->SafeElAsVar_Flat(i).toInt();
}

bool DataCol::SetValAsInt(int val, int row) {
  const int i = FlatIdx(row, 0);
  return i >= 0 && ar->SetFmVar_Flat(Variant(val), i);
}

Variant DataCol::GetValAsVarM(int row, int cell) const {
  const int i = FlatIdx(row, cell);
  return i < 0 ? Variant() : ar->SafeElAsVar_Flat(i);
}

bool DataCol::SetValAsVarM(const Variant& val, int row, int cell) {
  const int i = FlatIdx(row, cell);
  if (i < 0) return false;
  // text into a numeric column is parsed, so that "3.5" and 3.5 store the same value
  if (val.isStringType() && isNumeric()) return ar->SetFmStr_Flat(val.toString(), i);
  return ar->SetFmVar_Flat(val, i);
}

taString DataCol::GetValAsStringM(int row, int cell) const {
  const int i = FlatIdx(row, cell);
  return i < 0 ? taString() : ar->SafeElAsStr_Flat(i);
}

// The text goes to the matrix as it is; unlike in SetValFromText, blanks are not trimmed here and
// empty text is not turned into "0".
bool DataCol::SetValAsStringM(const taString& val, int row, int cell) {
  const int i = FlatIdx(row, cell);
  return i >= 0 && ar->SetFmStr_Flat(val, i);
}

float DataCol::GetValAsFloatM(int row, int cell) const {
  const int i = FlatIdx(row, cell);
  return i < 0 ? 0.0f : ar->SafeElAsFloat_Flat(i);
}

bool DataCol::SetValAsFloatM(float val, int row, int cell) {
  const int i = FlatIdx(row, cell);
  return i >= 0 && ar->SetFmFloat_Flat(val, i);
}

// The slice shares the column's data, so writing to its elements changes the column. A row out of
// range gives null.
taMatrixPtr DataCol::GetValAsMatrix(int row) {
  const int r = IndexOfRow(row);
  if (r < 0) return nullptr;
  return ar->GetFrameSlice(r);
}

bool DataCol::SetValAsMatrix(const taMatrix* m, int row) {
  const int r = IndexOfRow(row);
  if (r < 0 || !m) return false;
  const int cs = cell_size();
  // Only the element count has to match, not the shape: a 2 x 6 matrix fits a 3 x 4 cell and is
  // copied in flat order.
  if (TestError(m->size != cs, "SetValAsMatrix", "the matrix has", taString(m->size),
                "elements but a cell of", name, "has", taString(cs)))
    return false;
  // float into float (image and filter columns): a straight copy, the same values as the
  // element-wise path gives
  auto* dst = dynamic_cast<float_Matrix*>(ar);
  auto* src = dynamic_cast<const float_Matrix*>(m);
  if (dst && src) {
    std::copy(src->el, src->el + cs, dst->el + (size_t)r * cs);
    return true;
  }
  // Numbers pass as doubles only when both sides are numeric; otherwise each element travels as a
  // Variant, so text is not forced through a number.
  const bool num = isNumeric() && m->isNumeric();
  for (int i = 0; i < cs; ++i) {
    if (num) ar->SetFmDouble_Flat(m->SafeElAsDouble_Flat(i), r * cs + i);
    else ar->SetFmVar_Flat(m->SafeElAsVar_Flat(i), r * cs + i);
  }
  return true;
}

int DataCol::FindVal(const Variant& val, int st_row) const {
  const int n = rows();
  const int cs = cell_size();
  if (st_row < 0) st_row += n;
  // A start further back than the first row begins at row 0: with 5 rows, -2 starts at row 3 and
  // -9 at row 0.
  if (st_row < 0) st_row = 0;
  if (cs == 1) {
    // With one element per cell the flat index is the row number, so the matrix's own search
    // answers directly.
    const int i = ar->FindVal_Flat(val, st_row);
    return i;
  }
  // element 0 of each cell
  taMatrix* probe = MakeMatrix(valtype);
  // Storing val in a matrix of the column's type converts it as the column's values are: in a
  // float column a double 0.1 is rounded to float, without which it would not equal a stored 0.1.
  taBase::Ref(probe);
  probe->SetGeom(1, 1);
  probe->SetFmVar_Flat(val, 0);
  int found = -1;
  for (int r = st_row; r < n && found < 0; ++r) {
    if (isNumeric() ? ar->SafeElAsDouble_Flat(r * cs) == probe->SafeElAsDouble_Flat(0)
                    : ar->SafeElAsStr_Flat(r * cs) == probe->SafeElAsStr_Flat(0))
      found = r;
  }
  taBase::unRefDone(probe);
  return found;
}

TA_TYPE_REG(DataCol, taNBase, "a column of a data table: values of one type, one cell per row", "") {
  // The numbers are written out by hand, so they have to stay in step with taBase::ValType.
  reg.Enum<taBase::ValType>("ValType", {{"VT_STRING", 0, "text"}, {"VT_INT", 1, "integer"},
      {"VT_FLOAT", 2, "single-precision number"}, {"VT_DOUBLE", 3, "double-precision number"},
      {"VT_VARIANT", 4, "a value of any type"}, {"VT_BYTE", 5, "a number 0..255"},
      {"VT_VOIDPTR", 6, "an untyped pointer (not saved)"}});
  // The type, shape and matrix depend on one another, so scripts may not set them singly; desc has
  // no such tie and stays writable.
  reg.Member(&DataCol::valtype, "valtype", "READ_ONLY", "the type of the values");
  reg.Member(&DataCol::is_matrix, "is_matrix", "READ_ONLY", "each cell is a matrix of cell_geom");
  reg.Member(&DataCol::cell_geom, "cell_geom", "READ_ONLY", "the shape of one cell (matrix columns)");
  reg.Member(&DataCol::desc, "desc", "", "what the column holds");
  reg.Member(&DataCol::ar, "ar", "READ_ONLY OWN_POINTER", "the values: cell dims, then rows outermost");
  reg.Method(&DataCol::isNumeric, "isNumeric", "", "whether the values are numbers");
  reg.Method(&DataCol::isMatrix, "isMatrix", "", "whether each cell is a matrix");
  reg.Method(&DataCol::cell_size, "cell_size", "", "elements per cell");
  reg.Method(&DataCol::cell_dims, "cell_dims", "", "dimensions of a cell (0 for scalars)");
  reg.Method(&DataCol::GetCellGeom, "GetCellGeom", "", "size of a cell dimension", {"dim"});
  reg.Method(&DataCol::rows, "rows", "", "number of rows");
  reg.Method(&DataCol::AR, "AR", "", "the whole value matrix");
  reg.Method(&DataCol::GetVal, "GetVal", "", "value of a row (-1 = last)", {"row"});
  reg.Method(&DataCol::SetVal, "SetVal", "", "sets the value of a row (-1 = last)", {"val", "row"});
  reg.Method(&DataCol::GetValAsVar, "GetValAsVar", "", "value of a row", {"row"});
  reg.Method(&DataCol::SetValAsVar, "SetValAsVar", "", "sets the value of a row", {"val", "row"});
  reg.Method(&DataCol::GetValAsString, "GetValAsString", "", "value of a row as text", {"row"});
  reg.Method(&DataCol::SetValAsString, "SetValAsString", "", "sets a row from text", {"val", "row"});
  reg.Method(&DataCol::GetValAsFloat, "GetValAsFloat", "", "value of a row as a float", {"row"});
  reg.Method(&DataCol::SetValAsFloat, "SetValAsFloat", "", "sets a row from a float", {"val", "row"});
  reg.Method(&DataCol::GetValAsDouble, "GetValAsDouble", "", "value of a row as a double", {"row"});
  reg.Method(&DataCol::SetValAsDouble, "SetValAsDouble", "", "sets a row from a double", {"val", "row"});
  reg.Method(&DataCol::GetValAsInt, "GetValAsInt", "", "value of a row as an int", {"row"});
  reg.Method(&DataCol::SetValAsInt, "SetValAsInt", "", "sets a row from an int", {"val", "row"});
  reg.Method(&DataCol::GetValAsVarM, "GetValAsVarM", "", "element of a matrix cell", {"row", "cell"});
  reg.Method(&DataCol::SetValAsVarM, "SetValAsVarM", "", "sets an element of a matrix cell", {"val", "row", "cell"});
  reg.Method(&DataCol::GetValAsStringM, "GetValAsStringM", "", "element of a matrix cell as text", {"row", "cell"});
  reg.Method(&DataCol::SetValAsStringM, "SetValAsStringM", "", "sets an element of a matrix cell from text", {"val", "row", "cell"});
  reg.Method(&DataCol::GetValAsFloatM, "GetValAsFloatM", "", "element of a matrix cell as a float", {"row", "cell"});
  reg.Method(&DataCol::SetValAsFloatM, "SetValAsFloatM", "", "sets an element of a matrix cell", {"val", "row", "cell"});
  // Scripts see this wrapper under the plain name GetValAsMatrix, not the C++ method of that name.
  reg.Method(&DataCol::GetValAsMatrix_script, "GetValAsMatrix", "", "the cell of a row, sharing the column's data", {"row"});
  reg.Method(&DataCol::SetValAsMatrix, "SetValAsMatrix", "", "copies a matrix into the cell of a row", {"mat", "row"});
  reg.Method(&DataCol::GetMatrixFlatVal, "GetMatrixFlatVal", "", "value at a flat index of the whole column", {"idx"});
  reg.Method(&DataCol::SetMatrixFlatVal, "SetMatrixFlatVal", "", "sets a value at a flat index of the whole column", {"val", "idx"});
  // The default belongs to st_row, so a script that passes only val searches from row 0.
  reg.Method(&DataCol::FindVal, "FindVal", "", "first row from st_row holding val, or -1", {"val", "st_row"}, {"0"});
}


