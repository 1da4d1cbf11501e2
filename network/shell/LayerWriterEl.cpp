#include "LayerWriterEl.h"

#include "LayerWriter.h"
#include "taMatrixPtr.h"
#include "taMisc.h"

void LayerWriterEl::Initialize() {
  use_layer_type = true;
  quiet = false;
  na_by_range = false;
  ext_flags = Unit::NO_EXTERNAL;
  noise.type = Random::NONE;
  noise.mean = 0.0;
  noise.var = 0.5;
}

void LayerWriterEl::InitLinks() {
  inherited::InitLinks();
  // a new element starts bound to its writer's table and network; a loaded one is bound
  // when the writer is next edited or set
  if (!GetOwner() || taMisc::is_loading) return;
  if (LayerWriter* lw = GetMyOwner<LayerWriter>()) SetDataNetwork(lw->data.ptr(), lw->network.ptr());
}

void LayerWriterEl::CutLinks() { inherited::CutLinks(); }

void LayerWriterEl::Copy_(const LayerWriterEl& cp) {
  use_layer_type = cp.use_layer_type;
  quiet = cp.quiet;
  na_by_range = cp.na_by_range;
  ext_flags = cp.ext_flags;
  noise = cp.noise;
}

void LayerWriterEl::CheckThisConfig_impl(bool quiet_chk, bool& rval) {
  inherited::CheckThisConfig_impl(quiet_chk, rval);
  if (!network.ptr() || net_target != LAYER) return;
  Layer* lay = network->layers.FindLeafName(layer_name);
  if (!lay || quiet || !use_layer_type) return;
  TestWarning_impl(lay->layer_type == Layer::HIDDEN, "CheckConfig",
                   "layer_type is HIDDEN -- not appropriate for writing to (by default). Turn use_layer_type "
                   "off and set appropriate ext_flags if this is intentional.");
}

bool LayerWriterEl::ApplyInputData(DataTable* dt, Network* net) {
  if (!dt || !net) return false;
  int col_idx = GetColIdx(dt);
  if (col_idx < 0) return false;
  if (net_target == TRIAL_NAME) {
    net->trial_name = dt->GetData(col_idx).toString();
    return true;
  }
  if (net_target == GROUP_NAME) {
    net->group_name = dt->GetData(col_idx).toString();
    return true;
  }
  Layer* lay = net->layers.FindLeafName(layer_name);
  if (!lay) return false;
  // the cell shares the table's data and comes back unreferenced: hold it for the call
  taMatrixPtr mat(dt->GetMatrixData(col_idx));
  if (!mat) {
    TestWarning_impl(true, "ApplyInputData", "could not get matrix data from column:", col_name, "in data:",
                     dt->GetName());
    return false;
  }
  if (use_layer_type) {
    if (lay->layer_type == Layer::INPUT) ext_flags = Unit::EXT;
    else if (lay->layer_type == Layer::TARGET) ext_flags = Unit::TARG;
    else ext_flags = Unit::COMP;
  }
  lay->ApplyInputData(mat.ptr(), ext_flags, &noise, &offset, na_by_range);
  return true;
}

TA_TYPE_REG(LayerWriterEl, LayerDataEl, "controls the writing of input data from a data source to a network layer",
            "CAT_Network STEM_BASE") {
  reg.Member(&LayerWriterEl::use_layer_type, "use_layer_type", "DEF_true",
             "take the external-input flags from the layer's layer_type");
  reg.Member(&LayerWriterEl::quiet, "quiet", "", "turn off the warning about writing into a HIDDEN layer");
  reg.Member(&LayerWriterEl::na_by_range, "na_by_range", "EXPERT",
             "let the unit spec's activation range decide which inputs are not applicable (values outside the "
             "range get no flags or values); passed through to the layer");
  reg.Member(&LayerWriterEl::ext_flags, "ext_flags", "EXPERT CONDSHOW_OFF_use_layer_type:true",
             "how the units and layer are flagged; overwritten from the layer type on each apply while "
             "use_layer_type is on");
  reg.Member(&LayerWriterEl::noise, "noise", "EXPERT", "noise optionally added to values when applied");
  reg.Method(&LayerWriterEl::ApplyInputData, "ApplyInputData", "CAT_LayerData",
             "applies this element's column of the table's current read row to the network; true on success",
             {"data", "net"});
}
