/*
 * Picks the table for a filter display: a given one is returned untouched, and obj matters only
 * for finding a project and for the message.
 */
#include "FilterDisplayTable.h"
#include "DataTable.h"
#include "taMisc.h"
#include "taProject.h"

DataTable* FilterDisplayTable::Get(const taBase* obj, DataTable* table, const taString& table_name, const char* fun) {
  if (table) return table;
  // The owner search asks for a taProject, which the static_cast relies on.
  auto* prj = obj ? static_cast<taProject*>(obj->GetOwner(taProject::StatTypeDef())) : nullptr;
  if (!prj) {
    taMisc::Error(taString(fun) + ":", "no data table was given and", obj ? obj->GetName() : taString("the object"),
                  "belongs to no project that could make one -- pass a data table");
    return nullptr;
  }
  DataTable* dt = prj->GetNewAnalysisDataTable(table_name, true);
  if (!dt) taMisc::Error(taString(fun) + ":", "the project could not make the table", table_name);
  return dt;
}
