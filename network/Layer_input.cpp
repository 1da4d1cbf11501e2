// Layer: input data, unit initialisation, statistics, lesioning, unit names and the
// weight operations that hand each unit or projection its work.

#include "Layer.h"

#include "ConRemover.h"

#include "Network.h"
#include "Projection.h"
#include "WeightsFile.h"
#include "DataCol.h"
#include "DataTable.h"
#include "taMatrix.h"
#include "taMatrixPtr.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "taProject.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- external input

void Layer::SetLayUnitExtFlags(int flg) {
  // Sets the flag on the layer and on its units that are not lesioned, without giving them any
  // input value.
  SetExtFlag(flg);
  FOREACH_LEAF(Unit, u, units) {
    if (!u->lesioned()) u->SetExtFlag((Unit::ExtType)flg);
  }
}

// Flags the layer only; the units get their flags with their values in Unit::ApplyInputData.
void Layer::ApplyLayerFlags(Unit::ExtType ext_flags) { SetExtFlag(ext_flags); }

void Layer::ApplyInputData(taMatrix* data, Unit::ExtType ext_flags, Random* ran, const PosVector2i* offset,
                           bool na_by_range) {
  // Null data and a lesioned layer are passed over without an error, while a wrong number of
  // dimensions is reported.
  if (!data || lesioned()) return;
  if (TestError(data->dims() != 2 && data->dims() != 4, "ApplyInputData", "data->dims must be 2 (2-d) or 4 (4-d)"))
    return;
  taVector2i offs(0, 0);
  if (offset) offs = *offset;
  // input placed at an offset is one part of a layer that other calls fill: the layer's
  // flags belong to the call that places the pattern at the origin
  if (offs.x == 0 && offs.y == 0) ApplyLayerFlags(ext_flags);
  // The shape of the data and of the layer pick the routine. With unit groups, 4-d data goes by
  // group coordinates and the offset is not passed on; the other two routines shift by it.
  if (data->dims() == 2)
    ApplyInputData_2d(data, ext_flags, ran, offs, na_by_range);
  else if (unit_groups)
    ApplyInputData_Gp4d(data, ext_flags, ran, na_by_range);
  else
    ApplyInputData_Flat4d(data, ext_flags, ran, offs, na_by_range);
}

// Values go to the units in leaf order. ApplyInputData accepts only 2-d and 4-d data, so this one
// has to be called directly.
void Layer::ApplyInputData_1d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, bool na_by_range) {
  const int n = data->dim(0);
  for (int i = 0; i < n; ++i) {
    Unit* u = units.Leaf(i);
    if (u) u->ApplyInputData(data->SafeElAsVar(i).toFloat(), ext_flags, ran, na_by_range);
  }
}

void Layer::ApplyInputData_2d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, const taVector2i& offs,
                              bool na_by_range) {
  const int dx = data->dim(0), dy = data->dim(1);
  for (int y = 0; y < dy; ++y) {
    for (int x = 0; x < dx; ++x) {
      // The offset moves the pattern over the layer: cell (0, 0) with offset (2, 1) lands on unit
      // (2, 1). Cells that fall where there is no unit are skipped.
      Unit* u = UnitAtCoord(x + offs.x, y + offs.y);
      if (u) u->ApplyInputData(data->SafeElAsVar(x, y).toFloat(), ext_flags, ran, na_by_range);
    }
  }
}

void Layer::ApplyInputData_Flat4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, const taVector2i& offs,
                                  bool na_by_range) {
  const int dux = data->dim(0), duy = data->dim(1), dgx = data->dim(2), dgy = data->dim(3);
  for (int gy = 0; gy < dgy; ++gy) {
    for (int gx = 0; gx < dgx; ++gx) {
      for (int uy = 0; uy < duy; ++uy) {
        for (int ux = 0; ux < dux; ++ux) {
          // Lays the groups of the data side by side on a layer without groups. With groups 5
          // wide, gx 2, ux 3 and an x offset of 1, the unit's x is 2 * 5 + 1 + 3 = 14.
          Unit* u = UnitAtCoord(gx * dux + offs.x + ux, gy * duy + offs.y + uy);
          if (u) u->ApplyInputData(data->SafeElAsVar(ux, uy, gx, gy).toFloat(), ext_flags, ran, na_by_range);
        }
      }
    }
  }
}

void Layer::ApplyInputData_Gp4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, bool na_by_range) {
  const int dux = data->dim(0), duy = data->dim(1), dgx = data->dim(2), dgy = data->dim(3);
  for (int gy = 0; gy < dgy; ++gy) {
    for (int gx = 0; gx < dgx; ++gx) {
      for (int uy = 0; uy < duy; ++uy) {
        for (int ux = 0; ux < dux; ++ux) {
          // Data groups map one to one onto unit groups; a group or unit the layer lacks gives
          // null and its values are dropped.
          Unit* u = UnitAtGpCoord(gx, gy, ux, uy);
          if (u) u->ApplyInputData(data->SafeElAsVar(ux, uy, gx, gy).toFloat(), ext_flags, ran, na_by_range);
        }
      }
    }
  }
}

// ---------------------------------------------------------------- initialisation

void Layer::Init_InputData(Network* net) {
  // The layer's own flag decides whether the units are visited at all: with NO_EXTERNAL they are
  // left as they are.
  if (ext_flag == Unit::NO_EXTERNAL) return;
  FOREACH_LEAF(Unit, u, units) {
    if (!u->lesioned()) u->Init_InputData();
  }
  ext_flag = Unit::NO_EXTERNAL;
}

// Clears the layer's flag unconditionally, unlike Init_InputData, which returns early when it is
// already clear. Lesioned units are not touched.
void Layer::Init_Acts(Network* net) {
  ext_flag = Unit::NO_EXTERNAL;
  FOREACH_LEAF(Unit, u, units) {
    if (!u->lesioned()) u->Init_Acts(net);
  }
}

// weights are kept right on lesioned units too, so that un-lesioning needs no re-init
void Layer::Init_dWt(Network* net) {
  FOREACH_LEAF(Unit, u, units) u->Init_dWt(net);
}

// The stored error belongs to the old weights, so it is reset along with them.
void Layer::Init_Weights(Network* net) {
  FOREACH_LEAF(Unit, u, units) u->Init_Weights(net);
  sse = 0.0f;
}

// A second pass over all units, lesioned ones included, like the other weight initialisations.
void Layer::Init_Weights_post(Network* net) {
  FOREACH_LEAF(Unit, u, units) u->Init_Weights_post(net);
}

// ---------------------------------------------------------------- statistics

namespace {
// the layer computes its error but keeps it out of the network's sums
bool NoAddSSE(const Layer* lay) {
  // NO_ADD_SSE keeps the layer out in every case, NO_ADD_COMP_SSE only while the layer's flags
  // include COMP.
  return lay->HasLayerFlag(Layer::NO_ADD_SSE) ||
         ((lay->ext_flag & Unit::COMP) && lay->HasLayerFlag(Layer::NO_ADD_COMP_SSE));
}
}  // namespace

// Gives two results: the sse field, shaped by unit_avg and sqrt, and the returned raw sum with its
// n_vals. A layer with neither TARG nor COMP set yields 0 for both.
float Layer::Compute_SSE(Network* net, int& n_vals, bool unit_avg, bool sqrt) {
  n_vals = 0;
  sse = 0.0f;
  if (!HasExtFlag(Unit::TARG | Unit::COMP)) return 0.0f;
  FOREACH_LEAF(Unit, u, units) {
    if (u->lesioned()) continue;
    bool has_targ = false;
    sse += u->Compute_SSE(net, has_targ);
    // Only units that report a target are counted, so units without one do not thin out the
    // average.
    if (has_targ) ++n_vals;
  }
  // the network averages over all layers itself, so it gets the raw sum
  const float rval = sse;
  // With two target units contributing 4 and 12, the return value is 16; sse becomes 8 with
  // unit_avg and about 2.83 with sqrt as well. The test on n_vals prevents a division by zero.
  if (unit_avg && n_vals > 0) sse /= (float)n_vals;
  // The std:: prefix is needed because the bool parameter sqrt hides the function's name here.
  if (sqrt) sse = std::sqrt(sse);
  // The sse field keeps its value for display on the layer; only what the caller adds up is
  // zeroed.
  if (NoAddSSE(this)) {
    n_vals = 0;
    return 0.0f;
  }
  return rval;
}

// Sums the four hit and miss counts over the units, then derives the ratios once from the totals.
// Starting from InitVals keeps earlier results out.
int Layer::Compute_PRerr(Network* net) {
  prerr.InitVals();
  if (!HasExtFlag(Unit::TARG | Unit::COMP)) return 0;
  int n_vals = 0;
  FOREACH_LEAF(Unit, u, units) {
    if (u->lesioned()) continue;
    float tp = 0.0f, fp = 0.0f, fn = 0.0f, tn = 0.0f;
    // A unit that returns false takes no part, neither in the sums nor in n_vals.
    if (!u->Compute_PRerr(net, tp, fp, fn, tn)) continue;
    prerr.true_pos += tp;
    prerr.false_pos += fp;
    prerr.false_neg += fn;
    prerr.true_neg += tn;
    ++n_vals;
  }
  prerr.ComputePR();
  // As with the SSE, prerr stays filled in on an excluded layer, while the returned count of 0
  // keeps it out of the network's totals.
  return NoAddSSE(this) ? 0 : n_vals;
}

// ---------------------------------------------------------------- lesioning

void Layer::Lesion() {
  // The flag, the counter and the activations change within one structure update; the network's
  // own follow-up comes after it has closed.
  StructUpdate(true);
  SetLayerFlag(LESIONED);
  if (own_net) ++own_net->state_gen;
  // a lesioned layer must not keep driving its receivers with stale activations
  if (own_net) Init_Acts(own_net);
  // Brings prev_flags level with flags, so a later comparison of the two does not take this lesion
  // for a new change.
  prev_flags = flags;
  StructUpdate(false);
  if (own_net) own_net->UpdtAfterNetMod();
}

// Mirrors Lesion except that activations are not initialised, so the units come back with the
// values they hold.
void Layer::UnLesion() {
  StructUpdate(true);
  ClearLayerFlag(LESIONED);
  if (own_net) ++own_net->state_gen;
  prev_flags = flags;
  StructUpdate(false);
  if (own_net) own_net->UpdtAfterNetMod();
}

// The two steps are separate calls, each with its own structure update; the network has already
// handled the lesion when the layer is iconified.
void Layer::LesionIconify() {
  Lesion();
  Iconify();
}

void Layer::UnLesionDeIconify() {
  UnLesion();
  DeIconify();
}

// Changes only the display flag: state_gen, activations and the lesion state are not involved.
void Layer::Iconify() {
  StructUpdate(true);
  SetLayerFlag(ICONIFIED);
  StructUpdate(false);
}

void Layer::DeIconify() {
  StructUpdate(true);
  ClearLayerFlag(ICONIFIED);
  StructUpdate(false);
}

int Layer::LesionCons(float p_lesion, bool permute) {
  // rm has to be a named local: it lives until the function returns, thus through the whole call
  // below. An unnamed temporary would be gone before the first unit chose.
  ConRemover rm(own_net);   // every group compacted once, after all units have chosen
  return units.LesionCons(p_lesion, permute);
}

// Returns the count from the unit group. The follow-up on the network runs after the structure
// update has closed, as in UnLesionUnits.
int Layer::LesionUnits(float p_lesion, bool permute) {
  StructUpdate(true);
  const int rval = units.LesionUnits(p_lesion, permute);
  StructUpdate(false);
  UpdtAfterNetModIfNecc();
  return rval;
}

void Layer::UnLesionUnits() {
  StructUpdate(true);
  units.UnLesionUnits();
  StructUpdate(false);
  UpdtAfterNetModIfNecc();
}

// ---------------------------------------------------------------- unit names

namespace {
// names_to_units: cells name the units (SetUnitNames), otherwise the units name the cells
void TransferUnitNames(Layer* lay, bool names_to_units) {
  String_Matrix& nms = lay->unit_names;
  const XYNGeom& ug = lay->un_geom;
  const XYNGeom& gg = lay->gp_geom;
  // Moves one name in the direction asked for. Where no unit exists, the cell is left alone; group
  // indexes are used only when four_d is set.
  auto xfer = [&](Unit* u, int ux, int uy, int gx, int gy, bool four_d) {
    if (!u) return;
    if (names_to_units) {
      u->SetName(four_d ? nms.SafeEl(ux, uy, gx, gy) : nms.SafeEl(ux, uy));
    } else if (four_d) {
      nms.Set(u->GetName(), ux, uy, gx, gy);
    } else {
      nms.Set(u->GetName(), ux, uy);
    }
  };
  // Either way the matrix is first shaped to fit the layer. For 5 by 5 units in 2 by 3 groups, the
  // 4-d form has 150 cells, one per unit, and the shared form below has 25.
  if (lay->unit_groups && lay->gp_unit_names_4d) {
    nms.SetGeom(4, ug.x, ug.y, gg.x, gg.y);
    for (int gy = 0; gy < gg.y; ++gy)
      for (int gx = 0; gx < gg.x; ++gx)
        for (int uy = 0; uy < ug.y; ++uy)
          for (int ux = 0; ux < ug.x; ++ux) xfer(lay->UnitAtGpCoord(gx, gy, ux, uy), ux, uy, gx, gy, true);
  } else if (lay->unit_groups) {
    // one set of names, repeated in every group: reading back takes the last group's
    nms.SetGeom(2, ug.x, ug.y);
    for (int gy = 0; gy < gg.y; ++gy)
      for (int gx = 0; gx < gg.x; ++gx)
        for (int uy = 0; uy < ug.y; ++uy)
          for (int ux = 0; ux < ug.x; ++ux) xfer(lay->UnitAtGpCoord(gx, gy, ux, uy), ux, uy, gx, gy, false);
  } else {
    // Without groups, un_geom spans the whole layer, so one cell stands for one unit; the group
    // indexes passed are just fillers.
    nms.SetGeom(2, ug.x, ug.y);
    for (int y = 0; y < ug.y; ++y)
      for (int x = 0; x < ug.x; ++x) xfer(lay->UnitAtCoord(x, y), x, y, 0, 0, false);
  }
}
}  // namespace

// A matrix with no dimensions means that no names were ever set up; the units then keep their
// names unless force_use_unit_names is given.
bool Layer::SetUnitNames(bool force_use_unit_names) {
  if (unit_names.dims() == 0 && !force_use_unit_names) return false;
  TransferUnitNames(this, true);
  return true;
}

// Same gate in the other direction: unless forced, a layer that does not use unit_names does not
// start to.
bool Layer::GetUnitNames(bool force_use_unit_names) {
  if (unit_names.dims() == 0 && !force_use_unit_names) return false;
  TransferUnitNames(this, false);
  return true;
}

// Copies the names out of the column cell into unit_names, shortened to max_unit_chars, and then
// names the units from there.
bool Layer::SetUnitNamesFromDataCol(const DataCol* unit_names_col, int max_unit_chars) {
  if (TestError(!unit_names_col, "SetUnitNamesFromDataCol", "null unit_names_col")) return false;
  // the cell shares the column's data; reading it changes nothing
  taMatrixPtr cell(const_cast<DataCol*>(unit_names_col)->GetValAsMatrix(-1));
  if (!cell) return false;
  const MatrixGeom& cg = cell->geom;
  if (unit_groups && cg.dims() == 4) {
    // names given for the first group only are one set for every group
    bool only_first = true;
    // Everything from index gsz on lies outside the first group. For a 5 by 5 by 2 by 2 cell, gsz
    // is 25 and indexes 25 to 99 must all be empty for the names to count as shared.
    const int gsz = cg.dim(0) * cg.dim(1);
    for (int i = gsz; i < cell->size && only_first; ++i) {
      if (!cell->SafeElAsStr_Flat(i).empty()) only_first = false;
    }
    if (only_first)
      unit_names.SetGeom(2, cg.dim(0), cg.dim(1));
    else
      unit_names.SetGeomN(cg);
  } else {
    unit_names.SetGeomN(cg);
  }
  // The smaller size bounds the copy. In the shared case unit_names has only the first group's
  // cells, and since those come first in flat order, the same index fits both.
  const int n = std::min(unit_names.size, cell->size);
  for (int i = 0; i < n; ++i) unit_names.SetFmStr_Flat(cell->SafeElAsStr_Flat(i).elidedTo(max_unit_chars), i);
  // The cell is let go before the units are renamed; nothing after this point reads it.
  cell = nullptr;
  // Forcing is not needed, because unit_names took its dimensions from the cell above.
  SetUnitNames(false);
  return true;
}

void Layer::GetLocalistName() {
  FOREACH_LEAF(Unit, u, units) {
    if (!u->lesioned()) u->GetLocalistName();
  }
  // Forced, so the names the units just found are stored even if unit_names had no shape before.
  GetUnitNames(true);
}

// Returns the flat index of the name, or -1 when it is absent or there are no names. err decides
// only whether a miss is reported.
int Layer::FindUnitNamedIdx(const taString& nm, bool err) {
  const int idx = unit_names.size > 0 ? unit_names.FindVal_Flat(Variant(nm), 0) : -1;
  TestError(idx < 0 && err, "FindUnitNamedIdx", "name:", nm, "not found in unit_names");
  return idx;
}

Unit* Layer::FindUnitNamed(const taString& nm, bool err) {
  const int idx = FindUnitNamedIdx(nm, err);
  // The index into the names is used directly as a leaf index, which relies on names and units
  // being in the same order. With one shared set of 25 names, a match at 7 gives leaf 7, never a
  // unit of a later group.
  return idx < 0 ? nullptr : units.Leaf(idx);
}

// ---------------------------------------------------------------- weights and unit values

void Layer::Copy_Weights(const Layer* src) {
  if (src) units.Copy_Weights(&src->units);
}

void Layer::TransformWeights(const SimpleMathSpec& trans) { units.TransformWeights(trans); }

void Layer::AddNoiseToWeights(const Random& noise_spec) { units.AddNoiseToWeights(noise_spec); }

int Layer::PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val) {
  // Held for the whole call, as in LesionCons, so the groups are not compacted while units are
  // still choosing.
  ConRemover rm(own_net);
  return units.PruneCons(pre_proc, rel, cmp_val);
}

bool Layer::Snapshot(const taString& variable, SimpleMathSpec& math_op, bool arg_is_snap) {
  FOREACH_LEAF(Unit, u, units) {
    if (u->lesioned()) continue;
    // Ends at the first unit that fails; the units before it have already taken their snapshot.
    if (!u->Snapshot(variable, math_op, arg_is_snap)) return false;
  }
  return true;
}

Unit* Layer::MostActiveUnit(int& idx) { return units.MostActiveUnit(idx); }

bool Layer::VarToVarCopy(const taString& dest_var, const taString& src_var) {
  return units.VarToVarCopy(dest_var, src_var);
}

bool Layer::VarToVal(const taString& dest_var, float val) { return units.VarToVal(dest_var, val); }

DataTable* Layer::WeightsToTable(DataTable* dt, Layer* send_lay) {
  bool made = false;
  if (!dt) {
    // tables are made by the project that owns them; without one the caller gives the table
    if (taProject* proj = GetMyOwner<taProject>()) {
      // A layer named Hidden gets the table "Hidden_Weights". made records that the table came
      // from here, since only then is it selected in the browser at the end.
      dt = proj->GetNewAnalysisDataTable(name + "_Weights", true);
      made = dt != nullptr;
    }
  }
  if (!send_lay) return nullptr;
  bool gotone = false;
  // Every projection from send_lay is written, not just the first, and all go into the same table.
  FOREACH_LEAF(Projection, p, projections) {
    if (p->from.ptr() != send_lay) continue;
    p->WeightsToTable(dt, "");
    gotone = true;
  }
  TestError(!gotone, "WeightsToTable", "No sending projection from:", send_lay->name);
  if (made) tabMisc::DelayedFunCall_gui(dt, "BrowserSelectMe");
  return dt;
}

// ---------------------------------------------------------------- weights files

bool Layer::SaveWeights_strm(std::ostream& strm, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveLayer(this, strm, fmt);
}

int Layer::LoadWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadLayer(this, strm, fmt, quiet);
}

// Takes only the stream and the format: the stored weights are read past, and this layer is not
// handed over to be changed.
int Layer::SkipWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::SkipUnitGroup(strm, fmt, quiet);
}

// SaveToFile supplies the stream and SaveWeights_strm does the writing, so file and stream saving
// share one format. The lambda refers to fmt by reference and is good only during this call.
bool Layer::SaveWeights(const taString& fname, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveToFile(fname, [&](std::ostream& s) { return SaveWeights_strm(s, fmt); });
}

// Loading works the same way, with the int result of LoadWeights_strm coming from inside the
// lambda.
int Layer::LoadWeights(const taString& fname, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadFromFile(fname, [&](std::istream& s) { return LoadWeights_strm(s, fmt, quiet); });
}

