/*
 * Labels a network's units from a table by pairing each column with the layer of the same name,
 * then optionally has every layer call GetLocalistName.
 */
#include "Network.h"

#include "DataTable.h"
#include "Layer.h"

bool Network::SetUnitNamesFromDataTable(DataTable* unit_names_table, int max_unit_chars,
                                        bool propagate_names) {
  if (TestError(!unit_names_table || unit_names_table->rows < 1, "SetUnitNamesFromDataTable",
                "null unit names table or doesn't have 1 or more rows!"))
    return false;
  for (int i = 0; i < unit_names_table->cols(); ++i) {
    DataCol* dc = unit_names_table->data.FastEl(i);
    Layer* lay = layers.FindLeafName(dc->name);
    // A column matching no layer is skipped without failing the call.
    if (lay) lay->SetUnitNamesFromDataCol(dc, max_unit_chars);
  }
  if (propagate_names) {
    FOREACH_LEAF(Layer, lay, layers) lay->GetLocalistName();
  }
  return true;
}
