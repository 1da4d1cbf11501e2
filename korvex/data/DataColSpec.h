#pragma once
// DataColSpec: the description of one data-table column that some producer (a monitor item
// ...) writes: its name (the object's name), value type and, for a matrix column, its cell
// geometry. A spec list's schema update finds or makes the column and leaves its index in
// col_num, so the producer writes by index and never looks a column up by name per row.

#include "taNBase.h"
#include "MatrixGeom.h"

class DataTable;
class DataCol;

class DataColSpec : public taNBase {
 public:
  ValType val_type;      // type of the column's values
  bool is_matrix;        // each cell is a matrix of cell_geom
  MatrixGeom cell_geom;  // shape of one cell (matrix columns only)
  int col_num;           // index of the table column that holds it; -1 = no column yet

  // is_matrix on and the given shape (dims 1..4)
  void SetCellGeom(int dims, int d0 = 0, int d1 = 0, int d2 = 0, int d3 = 0);
  void SetCellGeomN(const MatrixGeom& geom);
  // elements per cell: 1 for a scalar column
  int CellSize() const { return is_matrix ? cell_geom.Product() : 1; }
  // the column of this name in dt, made or remade to fit this description; col_num is set (-1 when
  // it cannot be made)
  DataCol* FindMakeDataCol(DataTable* dt);
  // whether an existing column already has this spec's type and shape
  bool ColMatches(const DataCol* dc) const;

  TA_BASEFUNS(DataColSpec, taNBase);
 public:
  void Copy_(const DataColSpec& cp);
 private:
  void Initialize();
  void Destroy() {}
};
