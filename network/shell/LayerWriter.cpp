/*
 * Presents table rows to a network through a list of elements and keeps those elements bound to
 * the writer's own table and network. An edit, SetDataNetwork and the child check each push the
 * two bindings down to the list. ApplyInputData instead passes them to each element as arguments,
 * and it needs a current read row to have been selected on the table first. AutoConfig needs both
 * bindings as well, since it builds the list by comparing the table's columns with the network's
 * layers.
 */
#include "LayerWriter.h"

#include "taMisc.h"
#include "Program.h"

void LayerWriter::Initialize() {
  // Makes the list's New create writer elements, which the FindMake calls in AutoConfig depend on:
  // ApplyInputData skips elements of other kinds and counts them as failures.
  layer_data.el_typ = LayerWriterEl::StatTypeDef();
  data.Init(this);
  network.Init(this);
}

void LayerWriter::Destroy() { CutLinks(); }

void LayerWriter::InitLinks() {
  inherited::InitLinks();
  data.Init(this);
  network.Init(this);
}

void LayerWriter::CutLinks() {
  layer_data.RemoveAll();
  data.CutLinks();
  network.CutLinks();
  inherited::CutLinks();
}

void LayerWriter::Copy_(const LayerWriter& cp) {
  // The copy shares cp's table and network; only the list of mappings is duplicated.
  data = cp.data.ptr();
  network = cp.network.ptr();
  layer_data.Copy(cp.layer_data);
}

taString LayerWriter::GetDisplayName() const {
  taString rval = name;
  if (data.ptr()) rval += " fm data: " + data->GetName();
  if (network.ptr()) rval += " to net: " + network->GetName();
  return rval;
}

LayerDataEl* LayerWriter::AddLayerData() { return layer_data.New(1, LayerWriterEl::StatTypeDef()); }

void LayerWriter::SetDataNetwork(DataTable* dt, Network* net) {
  data = dt;
  network = net;
  layer_data.SetDataNetwork(data.ptr(), network.ptr());
}

void LayerWriter::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // An edit may have changed data or network directly, so both are handed down again. A null is
  // passed on too and unbinds the elements.
  layer_data.SetDataNetwork(data.ptr(), network.ptr());
}

void LayerWriter::CheckThisConfig_impl(bool quiet, bool& rval) {
  inherited::CheckThisConfig_impl(quiet, rval);
  if (Program::InProgObjs(this)) return;   // its program gives it both when it runs
  taMisc::CheckError(!data.ptr(), quiet, rval, "data is NULL");
  taMisc::CheckError(!network.ptr(), quiet, rval, "network is NULL");
}

void LayerWriter::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  // Must precede the element checks, because an element without a table or network returns early
  // and would hide a wrong column or layer name.
  layer_data.SetDataNetwork(data.ptr(), network.ptr());
  if (!layer_data.CheckConfig(quiet)) rval = false;
  // A program's writer that feeds no data to an input or target layer would train the
  // network on nothing, epoch after epoch, with no error (AutoConfig only warns when it
  // finds no column). A writer of one's own may leave layers to another writer.
  DataTable* dt = data.ptr();
  Network* net = network.ptr();
  if (!dt || !net || !Program::InProgObjs(this)) return;
  // an element whose layer was renamed has been reported above, with its remedy
  for (LayerDataEl* el : layer_data)
    if (el->net_target == LayerDataEl::LAYER && !net->layers.FindLeafName(el->layer_name)) return;
  taLeafItr itr;
  for (Layer* lay = net->layers.FirstEl(itr); lay; lay = net->layers.NextEl(itr)) {
    // Only active input and target layers must have data; a layer of another type, or a lesioned
    // one, may go without.
    if ((lay->layer_type != Layer::INPUT && lay->layer_type != Layer::TARGET) || lay->lesioned()) continue;
    // Any column will do here: an element that writes column "Digits" into layer "Input" covers
    // that layer, though the names differ.
    if (layer_data.FindLayerName(lay->name)) continue;
    const taString what = taString(lay->layer_type == Layer::INPUT ? "input" : "target") + " layer " + lay->name +
                          " of network " + net->name;
    // The two cases need different remedies: with a like-named column AutoConfig can make the
    // element, while without one the table itself has to change first.
    if (dt->FindColNameIdx(lay->name, false) >= 0) {
      taMisc::CheckError(true, quiet, rval, "gives no data to the", what, "though its table", dt->name,
                         "has a column of that name -- press the writer's AutoConfig (or add an element for the layer)");
    } else {
      taMisc::CheckError(true, quiet, rval, "has no data for the", what, "-- its table", dt->name,
                         "has no column named " + lay->name + ":",
                         "give the table that column (one cell of the layer's units per row; the wizard's StdData "
                         "makes such a table) or set the program's input_data to a table that has it, then press "
                         "the writer's AutoConfig");
    }
  }
}

// Works by mark and sweep: matched elements get kMatched, and with remove_unused the unmarked ones
// are deleted. A matched element that already exists is reused, so its noise, offset and flags
// survive. A mapping between differing names, such as column "Digits" to layer "Input", is matched
// by nothing here and is lost unless remove_unused is false.
void LayerWriter::AutoConfig(bool remove_unused) {
  if (TestError_impl(!data.ptr() || !network.ptr(), "AutoConfig",
                     "Either the data or the network variables are not set -- please set them and try again!"))
    return;
  DataTable* dt = data.ptr();
  Network* net = network.ptr();
  // Paired with StructUpdate(false) at the end, so a return added in between would leave the
  // update open.
  StructUpdate(true);
  for (LayerDataEl* el : layer_data) el->ClearBaseFlag(kMatched);

  TypeDef* lt_td = Layer::StatTypeDef()->FindSubType("LayerType");
  taLeafItr itr;
  for (Layer* lay = net->layers.FirstEl(itr); lay; lay = net->layers.NextEl(itr)) {
    if (lay->layer_type == Layer::HIDDEN) continue;
    if (dt->FindColNameIdx(lay->name, false) < 0) {
      TestWarning_impl(true, "AutoConfig", "did not find data column for layer named:", lay->name, "of type:",
                       lt_td ? lt_td->GetEnumString(lay->layer_type) : taString((int)lay->layer_type));
      continue;
    }
    bool made = false;
    // Passing the layer's name twice asks for an element whose column and layer are both called
    // that; one that agrees in a single name is not reused.
    LayerDataEl* el = layer_data.FindMakeLayerData(lay->name, lay->name, made);
    if (!el) continue;
    el->SetDataNetwork(dt, net);
    el->SigEmitUpdated();
    el->SetBaseFlag(kMatched);
  }

  struct NameCol {
    const char* col;
    LayerDataEl::NetTarget target;
  };
  for (const NameCol& nc : {NameCol{"Name", LayerDataEl::TRIAL_NAME}, NameCol{"Group", LayerDataEl::GROUP_NAME}}) {
    if (dt->FindColNameIdx(nc.col, false) < 0) continue;
    bool made = false;
    // Searches by column name alone, so an existing element for this column is reused and its
    // target overwritten.
    LayerDataEl* el = layer_data.FindMakeColName(nc.col, made);
    if (!el) continue;
    el->net_target = nc.target;
    el->SigEmitUpdated();
    el->SetBaseFlag(kMatched);
  }

  if (remove_unused) {
    // Runs from the end because a removal shifts the later elements down: removing index 1 of 3
    // moves the old index 2 to 1, which has already been visited.
    for (int i = layer_data.size - 1; i >= 0; --i) {
      if (!layer_data.FastEl(i)->HasBaseFlag(kMatched)) layer_data.RemoveIdx(i);
    }
  }
  for (LayerDataEl* el : layer_data) el->ClearBaseFlag(kMatched);
  StructUpdate(false);
}

bool LayerWriter::ApplyInputData() {
  // An unbound writer returns false without a report, unlike the row test below.
  if (!data.ptr() || !network.ptr()) return false;
  DataTable* dt = data.ptr();
  // With 10 rows, read positions 0 to 9 pass while -1 and 10 are refused, so no element is asked
  // to read a row that does not exist.
  if (TestError_impl(dt->rd_itr < 0 || dt->rd_itr >= dt->rows, "ApplyInputData",
                     "data not available for reading from datatable:", dt->GetName(),
                     "you must perform a ReadItem or ReadFirst/Next on data to select row to read input patterns "
                     "from (std Epoch program does this in NetDataLoop)"))
    return false;
  bool rval = true;
  for (LayerDataEl* el : layer_data) {
    // the list's base type admits other element kinds; only writer elements apply
    if (!el->InheritsFrom(LayerWriterEl::StatTypeDef())) {
      rval = false;
      continue;
    }
    // A failure does not stop the loop. If the second of three elements finds no column, the first
    // and third are still applied and the result is false, so false does not mean the network was
    // left untouched.
    if (!static_cast<LayerWriterEl*>(el)->ApplyInputData(dt, network.ptr())) rval = false;
  }
  return rval;
}

TA_TYPE_REG(LayerWriter, taNBase, "controls the writing of input data from a data source to network layers",
            "STEM_BASE CAT_Network DEF_CHILD_layer_data DEF_CHILDNAME_LayerDataEls") {
  reg.Member(&LayerWriter::data, "data", "", "the data table with input data to present to the network");
  reg.Member(&LayerWriter::network, "network", "", "the network to present the input data to");
  reg.Member(&LayerWriter::layer_data, "layer_data", "", "the layer/input-data channel mappings");
  reg.Method(&LayerWriter::AddLayerData, "AddLayerData", "BUTTON CAT_LayerData",
             "add a new layer data item");
  reg.Method(&LayerWriter::SetDataNetwork, "SetDataNetwork", "CAT_LayerData",
             "set the data table and network pointers -- convenience function for programs", {"data", "net"});
  // The registered default "true" repeats the default argument in the class declaration; change
  // the two together.
  reg.Method(&LayerWriter::AutoConfig, "AutoConfig", "BUTTON CAT_LayerData",
             "do a best-guess configuration of items by matching up like-named data Channels and network Layers",
             {"remove_unused"}, {"true"});
  reg.Method(&LayerWriter::ApplyInputData, "ApplyInputData", "CAT_LayerData",
             "apply data to the layers, using the network's current context settings (TRAIN, TEST, etc) -- "
             "returns success");
}
