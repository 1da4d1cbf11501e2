/*
 * Finds mapping elements by name, appends one when asked to, and passes bindings and config checks
 * on to each element. The searches run in list order and return the first match, so a later
 * element with the same name stays hidden behind it. The FindMake methods build on the Find
 * methods and add an element only when the search comes back empty, which lets a caller repeat
 * them without piling up duplicates.
 */
#include "LayerDataEl_List.h"

#include "TypeRegRef.h"

void LayerDataEl_List::SetDataNetwork(DataTable* data, Network* network) {
  for (LayerDataEl* el : *this) el->SetDataNetwork(data, network);
}

LayerDataEl* LayerDataEl_List::FindColName(const taString& col_nm) {
  // An empty col_nm is compared like any other, so it finds the first element whose column has not
  // been named yet.
  for (LayerDataEl* el : *this) {
    if (el->col_name == col_nm) return el;
  }
  return nullptr;
}

LayerDataEl* LayerDataEl_List::FindLayerName(const taString& lay_nm) {
  for (LayerDataEl* el : *this) {
    if (el->layer_name == lay_nm) return el;
  }
  return nullptr;
}

LayerDataEl* LayerDataEl_List::FindLayerData(const taString& col_nm, const taString& lay_nm) {
  for (LayerDataEl* el : *this) {
    if (el->col_name == col_nm && el->layer_name == lay_nm) return el;
  }
  return nullptr;
}

LayerDataEl* LayerDataEl_List::FindMakeColName(const taString& col_nm, bool& made) {
  // Set before anything can return, so made is also defined when a match is found or New yields
  // null.
  made = false;
  if (LayerDataEl* el = FindColName(col_nm)) return el;
  LayerDataEl* el = New(1);
  if (!el) return nullptr;
  // Only the column name is filled in. The target stays as Initialize set it, and a caller wanting
  // another one must set it, as AutoConfig does for the trial and group names.
  el->col_name = col_nm;
  made = true;
  return el;
}

LayerDataEl* LayerDataEl_List::FindMakeLayerName(const taString& lay_nm, bool& made) {
  made = false;
  if (LayerDataEl* el = FindLayerName(lay_nm)) return el;
  LayerDataEl* el = New(1);
  if (!el) return nullptr;
  el->layer_name = lay_nm;
  made = true;
  return el;
}

LayerDataEl* LayerDataEl_List::FindMakeLayerData(const taString& col_nm, const taString& lay_nm, bool& made) {
  made = false;
  // Both names have to match: an element from column "Input" to layer "Hidden" does not satisfy a
  // request for "Input" and "Input", so a second element is made for the same column.
  if (LayerDataEl* el = FindLayerData(col_nm, lay_nm)) return el;
  LayerDataEl* el = New(1);
  if (!el) return nullptr;
  el->col_name = col_nm;
  el->layer_name = lay_nm;
  made = true;
  return el;
}

void LayerDataEl_List::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  for (LayerDataEl* el : *this) {
    // The loop goes on after a failure so that each element can report its own problems, and rval
    // is only ever lowered, which preserves a failure found earlier.
    if (!el->CheckConfig(quiet)) rval = false;
  }
}

TA_TYPE_REG(LayerDataEl_List, taList<LayerDataEl>, "list of individual LayerDataEl objects",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network") {
  reg.Method(&LayerDataEl_List::SetDataNetwork, "SetDataNetwork", "CAT_LayerData",
             "set the data table and network pointers for all elements", {"data", "network"});
  reg.Method(&LayerDataEl_List::FindColName, "FindColName", "CAT_LayerData",
             "find the element that has the given column name", {"col_nm"});
  reg.Method(&LayerDataEl_List::FindLayerName, "FindLayerName", "CAT_LayerData",
             "find the element that has the given layer name", {"lay_nm"});
  reg.Method(&LayerDataEl_List::FindLayerData, "FindLayerData", "CAT_LayerData",
             "find the element that has the given column and layer names", {"col_nm", "lay_nm"});
  // made is an output passed by non-const reference; the three methods that have it are registered
  // through RegRefMethod.
  RegRefMethod(reg, &LayerDataEl_List::FindMakeColName, "FindMakeColName", "CAT_LayerData",
               "find the element that has the given column name, or make one at the end; made says whether it was made",
               {"col_nm", "made"});
  RegRefMethod(reg, &LayerDataEl_List::FindMakeLayerName, "FindMakeLayerName", "CAT_LayerData",
               "find the element that has the given layer name, or make one at the end; made says whether it was made",
               {"lay_nm", "made"});
  RegRefMethod(reg, &LayerDataEl_List::FindMakeLayerData, "FindMakeLayerData", "CAT_LayerData",
               "find the element that has the given column and layer names, or make one at the end; made says whether "
               "it was made",
               {"col_nm", "lay_nm", "made"});
}
