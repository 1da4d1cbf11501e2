#include "LayerWriterEl.h"

#include "LayerWriter.h"
#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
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

namespace {
// how many of the n values of a cell of geometry g land on no unit of lay when written from
// offs as Layer::ApplyInputData writes them (0 for a cell it does not take)
int ValuesOutside(const Layer* lay, const MatrixGeom& g, const taVector2i& offs, int& n) {
  n = g.Product();
  int out = 0;
  if (g.dims() == 2) {
    for (int y = 0; y < g.dim(1); ++y)
      for (int x = 0; x < g.dim(0); ++x) out += lay->UnitAtCoord(x + offs.x, y + offs.y) == nullptr;
  } else if (g.dims() == 4) {
    const int dux = g.dim(0), duy = g.dim(1);
    for (int gy = 0; gy < g.dim(3); ++gy)
      for (int gx = 0; gx < g.dim(2); ++gx)
        for (int uy = 0; uy < duy; ++uy)
          for (int ux = 0; ux < dux; ++ux)
            out += (lay->unit_groups ? lay->UnitAtGpCoord(gx, gy, ux, uy)
                                     : lay->UnitAtCoord(gx * dux + offs.x + ux, gy * duy + offs.y + uy)) == nullptr;
  }
  return out;
}

taString LayerGeomText(const Layer* lay) {
  taString t = taString(lay->un_geom.x) + " x " + taString(lay->un_geom.y) + " units";
  if (lay->unit_groups) t += " in each of " + taString(lay->gp_geom.x) + " x " + taString(lay->gp_geom.y) + " unit groups";
  return t;
}
}  // namespace

void LayerWriterEl::CheckThisConfig_impl(bool quiet_chk, bool& rval) {
  inherited::CheckThisConfig_impl(quiet_chk, rval);
  if (!network.ptr() || net_target != LAYER) return;
  Layer* lay = network->layers.FindLeafName(layer_name);
  if (!lay) return;
  if (!quiet && use_layer_type)
    TestWarning_impl(lay->layer_type == Layer::HIDDEN, "CheckConfig",
                     "layer_type is HIDDEN -- not appropriate for writing to (by default). Turn use_layer_type "
                     "off and set appropriate ext_flags if this is intentional.");
  // cells that do not fit the layer: the values past its edge go nowhere, silently, on every
  // trial (a smaller cell, or one placed at an offset, fits and is no fault). A layer not
  // built for its geometry has its own report.
  DataTable* dt = data.ptr();
  const int ci = dt ? GetColIdx(dt) : -1;
  DataCol* dc = ci >= 0 ? dt->data.SafeEl(ci) : nullptr;
  if (quiet_chk || !dc || !dc->is_matrix || lay->lesioned() || !lay->CheckBuild(true)) return;
  int n = 0;
  const int out = ValuesOutside(lay, dc->cell_geom, offset, n);
  if (out <= 0) return;
  const taString at = offset.x || offset.y ? " written from offset " + taString(offset.x) + "," + taString(offset.y) : taString();
  TestWarning_impl(true, "CheckConfig",
                   "the cells of column " + col_name + " of the table " + dt->GetName() + " are " + dc->cell_geom.ToString() +
                       " (" + taString(n) + " values), which do not fit the layer " + lay->name + " (" + LayerGeomText(lay) +
                       ")" + at + ": " + taString(out) + " of the values of each row fall outside the layer and are never applied",
                   "-- fit the table to the network with the wizard's UpdateInputDataFmNet (it keeps the values that still fit), "
                   "or give the layer a geometry its cells fit");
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
