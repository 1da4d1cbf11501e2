/*
 * Turns a column description into a real table column and remembers where it landed.
 * FindMakeDataCol hands name, type and shape to the table, which finds, remakes or adds the
 * column, and keeps the index in col_num. That index holds until the table's columns are moved or
 * removed.
 */
#include "DataColSpec.h"
#include "DataTable.h"

void DataColSpec::Initialize() {
  val_type = VT_FLOAT;
  is_matrix = false;
  col_num = -1;
}

void DataColSpec::Copy_(const DataColSpec& cp) {
  val_type = cp.val_type;
  is_matrix = cp.is_matrix;
  cell_geom = cp.cell_geom;
  col_num = cp.col_num;
}

void DataColSpec::SetCellGeom(int dims, int d0, int d1, int d2, int d3) {
  is_matrix = true;
  cell_geom.SetGeom(dims, d0, d1, d2, d3);
}

void DataColSpec::SetCellGeomN(const MatrixGeom& geom) {
  is_matrix = true;
  cell_geom = geom;
}

bool DataColSpec::ColMatches(const DataCol* dc) const {
  if (!dc || dc->valtype != val_type || dc->is_matrix != is_matrix) return false;
  // A scalar spec may still carry an old cell_geom, so shapes count only between matrix columns.
  return !is_matrix || dc->cell_geom == cell_geom;
}

DataCol* DataColSpec::FindMakeDataCol(DataTable* dt) {
  // Cleared first, so a refused call cannot leave an index from an earlier table.
  col_num = -1;
  if (!dt) return nullptr;
  if (TestError(is_matrix && (cell_geom.dims() == 0 || !cell_geom.IsValid()), "FindMakeDataCol",
                "matrix column", name, "has no valid cell geometry:", cell_geom.ToString()))
    return nullptr;
  int idx = -1;
  DataCol* dc = dt->FindMakeColMatrixN(name, val_type, is_matrix ? cell_geom : MatrixGeom(), idx);
  // The table can leave idx at the old column when a remake fails, so the pointer decides.
  col_num = dc ? idx : -1;
  return dc;
}

TA_TYPE_REG(DataColSpec, taNBase, "describes a data table column: name, value type and cell geometry",
            "CAT_Data") {
  reg.Member(&DataColSpec::val_type, "val_type", "", "type of the column's values");
  reg.Member(&DataColSpec::is_matrix, "is_matrix", "", "each cell is a matrix of cell_geom");
  reg.Member(&DataColSpec::cell_geom, "cell_geom", "CONDSHOW_ON_is_matrix", "shape of one cell");
  reg.Member(&DataColSpec::col_num, "col_num", "READ_ONLY NO_SAVE",
             "index of the table column that holds this spec (-1 = none yet)");
}
