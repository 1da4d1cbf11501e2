#pragma once
// DataCol_List: the columns of a DataTable, in order.

#include "taList.h"
#include "DataCol.h"

class DataCol_List : public taList<DataCol> {
 public:
  TA_BASEFUNS(DataCol_List, taList<DataCol>);
 public:
  void Copy_(const DataCol_List& cp) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
