#pragma once
// DataTable_Group: data tables and sub-groups of them (a project's "data" group holds the
// sub-groups "InputData", "OutputData" and "AnalysisData").

#include "taGroup.h"
#include "DataTable.h"

class DataTable_Group : public taGroup<DataTable> {
 public:
  // a new table in the sub-group of that name (made when missing); name "" gives the
  // table its default name
  DataTable* NewTableInGp(const taString& gp_name, const taString& name);

  TA_BASEFUNS_NOCOPY(DataTable_Group, taGroup<DataTable>);
 private:
  void Initialize() {}
  void Destroy() {}
};
