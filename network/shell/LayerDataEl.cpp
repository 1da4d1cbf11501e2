/*
 * Keeps one column-to-target mapping as names and resolves it against the table and network bound
 * at the moment. The owner binds both through SetDataNetwork, an edit folds a picked column or
 * layer into col_name and layer_name, and the config check tests those names against the bound
 * objects. data_cols and layer_group are raw pointers into the bound table and network, so code
 * that changes or drops a binding must also refresh or null the pointer that goes with it.
 */
#include "LayerDataEl.h"

#include "LayerWriter.h"
#include "taMisc.h"

void LayerDataEl::Initialize() {
  data_cols = nullptr;
  net_target = LAYER;
  layer_group = nullptr;
  // Init ties the reference to this element, and SmartRef_SigDestroying later tells the references
  // apart by their addresses.
  data.Init(this);
  col_lookup.Init(this);
  network.Init(this);
  layer.Init(this);
}

void LayerDataEl::Destroy() { CutLinks(); }

void LayerDataEl::InitLinks() {
  inherited::InitLinks();
  data.Init(this);
  col_lookup.Init(this);
  network.Init(this);
  layer.Init(this);
}

void LayerDataEl::CutLinks() {
  col_lookup.CutLinks();
  layer.CutLinks();
  data.CutLinks();
  network.CutLinks();
  // Once the references are cut, this element no longer follows the life of the table or network,
  // so raw pointers into them must not stay behind.
  data_cols = nullptr;
  layer_group = nullptr;
  inherited::CutLinks();
}

void LayerDataEl::Copy_(const LayerDataEl& cp) {
  // The copy is bound to the same table and network as cp, not to duplicates, which is why cp's
  // raw list pointers fit it too.
  data = cp.data.ptr();
  data_cols = cp.data_cols;
  col_lookup = cp.col_lookup.ptr();
  col_name = cp.col_name;
  net_target = cp.net_target;
  network = cp.network.ptr();
  layer_group = cp.layer_group;
  layer = cp.layer.ptr();
  layer_name = cp.layer_name;
  offset = cp.offset;
}

void LayerDataEl::SmartRef_SigDestroying(taSmartRef* ref, taBase* obj) {
  // the chooser lists are members of the table and the network: they go with them
  if (ref == &data) data_cols = nullptr;
  else if (ref == &network) layer_group = nullptr;
  inherited::SmartRef_SigDestroying(ref, obj);
}

// Either argument may be null, which unbinds that side. Each list pointer is taken only after
// testing the reference just assigned, so a null table or network gives a null list and not an
// address computed from null.
void LayerDataEl::SetDataNetwork(DataTable* dt, Network* net) {
  data = dt;
  data_cols = data.ptr() ? &data->data : nullptr;
  network = net;
  layer_group = network.ptr() ? &network->layers : nullptr;
}

// The index is looked up by name on each call and never cached, so columns may be added or moved
// between calls. A null table gives -1, which callers treat like a missing column.
int LayerDataEl::GetColIdx(DataTable* dt) {
  if (!dt) return -1;
  // quiet: a missing column is the caller's to report (or to pass over at run time)
  return dt->FindColNameIdx(col_name, false);
}

taString LayerDataEl::GetDisplayName() const {
  TypeDef* et = StatTypeDef()->FindSubType("NetTarget");
  // With col_name and layer_name both "Input" and target LAYER this gives "data chan: Input net:
  // LAYER Input". Other targets leave the layer name out, and an enum type that is not found
  // leaves the target blank.
  taString rval = "data chan: " + col_name + " net: " + (et ? et->GetEnumString(net_target) : taString());
  if (net_target == LAYER) rval += " " + layer_name;
  return rval;
}

void LayerDataEl::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // A pick replaces col_name once. If the reference stayed set, the next edit would overwrite a
  // col_name typed by hand in the meantime.
  if (col_lookup.ptr()) {
    col_name = col_lookup->GetName();
    col_lookup = nullptr;
  }
  // Only an element without a table takes its writer's; one already bound is left alone. This must
  // come before data_cols is computed, or the list would miss a table bound here.
  if (!data.ptr()) {
    if (LayerWriter* lw = GetMyOwner<LayerWriter>()) data = lw->data.ptr();
  }
  data_cols = data.ptr() ? &data->data : nullptr;
  if (layer.ptr()) {
    layer_name = layer->GetName();
    layer = nullptr;
  }
  if (!network.ptr()) layer_group = nullptr;
  // One name stands in for the other when only one is given: col_name "Input" with an empty
  // layer_name yields "Input" for both. Two different names are kept as they are, and two empty
  // ones stay empty. net_target is not considered, so an element for TRIAL_NAME gets a layer_name
  // too, which its display and check ignore.
  if (!col_name.empty() && layer_name.empty()) layer_name = col_name;
  else if (col_name.empty() && !layer_name.empty()) col_name = layer_name;
}

void LayerDataEl::CheckThisConfig_impl(bool quiet, bool& rval) {
  inherited::CheckThisConfig_impl(quiet, rval);
  // Names can only be tested against bound objects, so an unbound element passes without a report.
  if (!data.ptr() || !network.ptr()) return;
  taMisc::CheckError(col_name.empty(), quiet, rval, "col_name is empty");
  taMisc::CheckError(GetColIdx(data.ptr()) < 0, quiet, rval, "column named", col_name, "not found in data:",
                     data->GetName());
  if (net_target == LAYER) {
    if (!network->layers.FindLeafName(layer_name)) {
      // a renamed layer would get no input, silently, on every trial: say what to do
      taString have;
      taLeafItr itr;
      // Collects the names for the message, so layers Input and Hidden give "Input, Hidden".
      for (Layer* l = network->layers.FirstEl(itr); l; l = network->layers.NextEl(itr))
        have += (have.empty() ? "" : ", ") + l->name;
      taMisc::CheckError(true, quiet, rval, "cannot find layer named:", layer_name, "in network:",
                         network->GetName(), "-- rename the layer back, or set layer_name of the writer's element for column",
                         col_name, "to one of its layers (" + (have.empty() ? taString("it has none") : have) + ")");
    }
  }
}

TA_TYPE_REG(LayerDataEl, taOBase, "controls the reading/writing of information to/from layers and datatables",
            "VIRT_BASE NO_INSTANCE CAT_Network") {
  // The labels and numbers must agree with the enum in the class; GetDisplayName looks this type
  // up by the string "NetTarget".
  reg.Enum<LayerDataEl::NetTarget>("NetTarget", {
      {"LAYER", 0, "read/write the layer information"},
      {"TRIAL_NAME", 1, "read/write the network trial_name field"},
      {"GROUP_NAME", 2, "read/write the network group_name field"},
  });
  // Members marked NO_SAVE come back unbound after a load; only the names, the target and the
  // offset persist.
  reg.Member(&LayerDataEl::data, "data", "READ_ONLY HIDDEN NO_SAVE",
             "the data table; set by SetDataNetwork or taken from the owning writer");
  reg.Member(&LayerDataEl::data_cols, "data_cols", "READ_ONLY HIDDEN NO_SAVE",
             "the columns of data when data is a DataTable, only for choosing a column");
  reg.Member(&LayerDataEl::col_lookup, "col_lookup", "NO_SAVE FROM_GROUP_data_cols NO_EDIT NO_UPDATE_POINTER",
             "a column picked in the editor; its name is copied into col_name and the pointer is reset to null");
  reg.Member(&LayerDataEl::col_name, "col_name", "AKA_chan_name", "name of the data column to use");
  reg.Member(&LayerDataEl::net_target, "net_target", "", "what on the network is written");
  reg.Member(&LayerDataEl::network, "network", "READ_ONLY HIDDEN NO_SAVE",
             "the network, managed by the owner");
  reg.Member(&LayerDataEl::layer_group, "layer_group", "READ_ONLY HIDDEN NO_SAVE",
             "the network's layer group, only for choosing a layer");
  reg.Member(&LayerDataEl::layer, "layer", "NO_SAVE CONDSHOW_ON_net_target:LAYER FROM_GROUP_layer_group PROJ_SCOPE",
             "a layer picked in the editor; its name is copied into layer_name and the reference is cleared");
  reg.Member(&LayerDataEl::layer_name, "layer_name", "CONDSHOW_ON_net_target:LAYER",
             "name of the layer to write");
  reg.Member(&LayerDataEl::offset, "offset", "EXPERT",
             "offset in the layer or unit group at which writing starts");
  reg.Method(&LayerDataEl::SetDataNetwork, "SetDataNetwork", "CAT_LayerData",
             "set the data table and network pointers -- convenience function for programs", {"data", "network"});
  reg.Method(&LayerDataEl::GetColIdx, "GetColIdx", "CAT_LayerData",
             "get the index of the column named col_name in data (negative when there is none)", {"data"});
}
