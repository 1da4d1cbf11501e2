#pragma once
// DataCol: one column of a DataTable. It owns a matrix of its value type whose outermost
// dimension is the row; a scalar column's matrix is 1-d [rows], a matrix column's is
// [cell dims..., rows]. Rows count from 0; a negative row counts back from the end (-1 is
// the last row). Reads out of range give an invalid Variant / "" / 0, writes out of range
// return false; the owning table reports them.

#include "taNBase.h"
#include "MatrixGeom.h"
#include "taMatrix.h"

class DataTable;

class DataCol : public taNBase {
 public:
  ValType valtype;        // the type of the values (fixed when the column is made)
  bool is_matrix;         // each cell is a matrix of cell_geom
  MatrixGeom cell_geom;   // the shape of one cell (matrix columns only)
  taString desc;          // what the column holds
  taMatrix* ar;           // the values: [cell dims..., rows]

  // --- description
  bool isNumeric() const;
  bool isString() const { return valtype == VT_STRING; }
  bool isMatrix() const { return is_matrix; }
  int cell_size() const { return is_matrix ? cell_geom.Product() : 1; }
  int cell_dims() const { return is_matrix ? cell_geom.dims() : 0; }
  int GetCellGeom(int dim) const { return is_matrix ? cell_geom.dim(dim) : 0; }
  int rows() const { return ar ? ar->Frames() : 0; }
  taMatrix* AR() const { return ar; }
  DataTable* dataTable() const;
  taString GetDesc() const override { return desc; }
  // the table column index of this column, or -1
  int GetIndex() const override;

  // sets the type and shape and remakes the values with n rows, all zero; false (reported)
  // when n rows do not fit in memory: the column is then left with no rows
  bool Init(ValType vt, bool matrix, const MatrixGeom& cgeom, int n_rows);
  // new cell shape, keeping the rows (cells reset to zero when the size changes)
  bool SetCellGeom(const MatrixGeom& cgeom);
  // the row a possibly negative index names, or -1 when out of range
  int IndexOfRow(int row) const;
  // the flat index of cell element `cell` of row, or -1
  int FlatIdx(int row, int cell = 0) const;

  // --- values (a matrix column's scalar accessors read and write cell element 0)
  Variant GetVal(int row) const { return GetValAsVarM(row, 0); }
  bool SetVal(const Variant& val, int row) { return SetValAsVarM(val, row, 0); }
  Variant GetValAsVar(int row) const { return GetValAsVarM(row, 0); }
  bool SetValAsVar(const Variant& val, int row) { return SetValAsVarM(val, row, 0); }
  taString GetValAsString(int row) const { return GetValAsStringM(row, 0); }
  bool SetValAsString(const taString& val, int row) { return SetValAsStringM(val, row, 0); }
  float GetValAsFloat(int row) const { return GetValAsFloatM(row, 0); }
  bool SetValAsFloat(float val, int row) { return SetValAsFloatM(val, row, 0); }
  double GetValAsDouble(int row) const;
  bool SetValAsDouble(double val, int row);
  int GetValAsInt(int row) const;
  bool SetValAsInt(int val, int row);
  Variant GetValAsVarM(int row, int cell) const;
  bool SetValAsVarM(const Variant& val, int row, int cell);
  taString GetValAsStringM(int row, int cell) const;
  bool SetValAsStringM(const taString& val, int row, int cell);
  float GetValAsFloatM(int row, int cell) const;
  bool SetValAsFloatM(float val, int row, int cell);
  // the cell of a row as a matrix that shares the column's data (writes go into the
  // table); unreferenced: keep it in a taMatrixPtr or Variant. Null out of range.
  taMatrixPtr GetValAsMatrix(int row);
  // copies the values of m (with the cell's element count) into the cell of row
  bool SetValAsMatrix(const taMatrix* m, int row);
  // flat access to the whole value matrix
  Variant GetMatrixFlatVal(int idx) const { return ar ? ar->SafeElAsVar_Flat(idx) : Variant(); }
  bool SetMatrixFlatVal(const Variant& val, int idx) { return ar && ar->SetFmVar_Flat(val, idx); }
  // first row from st whose value (cell element 0) equals val, or -1
  int FindVal(const Variant& val, int st_row = 0) const;
  // a value as plain text gives it (a CSV field, a typed or pasted cell): text as it is,
  // numbers trimmed and an empty one 0, a Variant the number or the text it reads as. Into
  // flat element idx of m, a matrix of vt; false (nothing written) when it is no value of vt.
  static bool SetFlatFromText(taMatrix* m, int idx, ValType vt, const taString& txt);
  // whether that text is a value of this column's type
  bool TakesText(const taString& txt) const;
  // writes it into element cell of row (false when out of range or not of the type)
  bool SetValFromText(const taString& txt, int row, int cell = 0);

  bool CopyFrom(const taBase* src) override;
  void CutLinks() override;
  // a new, unowned matrix for values of vt
  static taMatrix* MakeMatrix(ValType vt);
  static taString ValTypeName(ValType vt);

  TA_BASEFUNS(DataCol, taNBase);
 public:
  void Copy_(const DataCol& cp);
  // scripts take the cell through a Variant, which holds it
  taMatrix* GetValAsMatrix_script(int row) { return GetValAsMatrix(row).release(); }
 private:
  void Initialize();
  void Destroy();
};
