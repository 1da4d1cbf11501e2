/*
 * Finds or makes the named sub-group and creates one DataTable in it, returning null if there is
 * no sub-group to use.
 */
#include "DataTable_Group.h"

DataTable* DataTable_Group::NewTableInGp(const taString& gp_name, const taString& name) {
  taGroup_impl* gp = FindMakeGpName(gp_name);
  if (!gp) return nullptr;
  return static_cast<DataTable*>(gp->New_(1, DataTable::StatTypeDef(),
                                          name.empty() ? taString("(default name)") : name));
}

TA_TYPE_REG(DataTable_Group, taGroup_impl, "a group of data tables", "") {}
