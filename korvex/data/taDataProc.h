#pragma once
// taDataProc: data-table operations that make one table from another. SelectRows copies the
// rows of a source table that satisfy a DataSelectSpec into a destination table, which is
// first given the source's columns (names, types, cell geometries) and no rows. Tests
// compare a scalar column's value (matrix columns cannot select rows).

#include "taNBase.h"

class DataTable;
class DataSelectSpec;

class taDataProc : public taNBase {
 public:
  // false, with a report and dst untouched, for a null table, dst == src, or a spec whose
  // enabled tests name a missing or a matrix column
  static bool SelectRows(DataTable* dst, DataTable* src, DataSelectSpec* spec);
  // dst becomes an empty table with the columns of src
  static bool CopyColumns(DataTable* dst, const DataTable* src);

  TA_BASEFUNS_NOCOPY(taDataProc, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
