/*
 * Estimates what drives each unit of a target layer by averaging the network's activations,
 * weighted by that unit's own activation. InitData lays out rf_data and sum_data alike and zeroes
 * them with wt_array. IncrementSums then adds one activation state per call, and ComputeRF divides
 * the sums by the weights into rf_data and scales the result. CopyRFtoNetWtPrjn reads a finished
 * row back onto the network's units. The sums live apart from the result, so accumulation can go
 * on after a ComputeRF. Row i of both tables and element i of wt_array belong to the same target
 * unit.
 */
#include "ActBasedRF.h"

#include "Unit.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "Program.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// the layer's column in dt by name and cell geometry (made or reshaped when needed)
DataCol* FindMakeLayerCol(DataTable* dt, Layer* lay) {
  int idx = -1;
  // A grouped layer needs four dimensions: 2 x 3 units in 4 x 5 groups give a [2, 3, 4, 5] cell of
  // 120 floats, while an ungrouped one gets its plain unit grid.
  if (lay->unit_groups)
    return dt->FindMakeColName(lay->name, idx, taBase::VT_FLOAT, 4, lay->un_geom.x, lay->un_geom.y,
                               lay->gp_geom.x, lay->gp_geom.y);
  return dt->FindMakeColName(lay->name, idx, taBase::VT_FLOAT, 2, lay->un_geom.x, lay->un_geom.y);
}

float_Matrix* ColFloats(DataCol* col) {
  if (!col || col->valtype != taBase::VT_FLOAT || !col->AR()) return nullptr;
  return static_cast<float_Matrix*>(col->AR());
}

// Decides which layers take part in accumulating and in copying back. ConfigDataTable tests only
// for lesioned layers, so an iconified layer has a column whose sums do not grow.
bool Counted(Layer* lay) { return lay && !lay->lesioned() && !lay->Iconified(); }

// A maximum of 0 gives the factor 1, so a field with no activity stays all zeros instead of
// causing a division by zero.
float InvOrOne(float m) { return m > 0.0f ? 1.0f / m : 1.0f; }
}  // namespace

void ActBasedRF::Initialize() {
  norm_mode = NORM_TRG_UNIT_RF_LAY;
  threshold = 0.5f;
  rf_data.Init(this);
  network.Init(this);
  trg_layer.Init(this);
}

taString ActBasedRF::GetDisplayName() const {
  taString rval = name;
  if (network.ptr()) rval += taString(" fm net: ") + network->name;
  if (rf_data.ptr()) rval += taString(" to data: ") + rf_data->name;
  if (trg_layer.ptr()) rval += taString(" trg lay: ") + trg_layer->name;
  return rval;
}

void ActBasedRF::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  if (Program::InProgObjs(this)) return;   // its program sets them when it runs
  taMisc::CheckError(!rf_data.ptr(), quiet, ok, "rf_data is NULL");
  taMisc::CheckError(!network.ptr(), quiet, ok, "network is NULL");
  taMisc::CheckError(!trg_layer.ptr(), quiet, ok, "trg_layer is NULL");
}

void ActBasedRF::ConfigDataTable(DataTable* dt, Network* net) {
  // Both arguments are tested before StructUpdate(true), so no early return leaves the update
  // bracket open.
  if (TestError(!dt, "ConfigDataTable", "the data table is NULL")) return;
  if (TestError(!net, "ConfigDataTable", "the network is NULL")) return;
  dt->StructUpdate(true);
  dt->Reset();
  // iconified layers get a column too, so that the layout does not change with the view
  FOREACH_LEAF(Layer, lay, net->layers) {
    if (lay->lesioned()) continue;
    FindMakeLayerCol(dt, lay);
  }
  dt->EnforceRows(trg_layer.ptr() ? trg_layer->units.leaves : 0);
  dt->StructUpdate(false);
}

void ActBasedRF::InitData() {
  if (!network.ptr() || !rf_data.ptr() || !trg_layer.ptr()) return;
  // The same routine lays out both tables, which gives them the column order and cell sizes that
  // ComputeRF compares pair by pair.
  ConfigDataTable(rf_data.ptr(), network.ptr());
  ConfigDataTable(&sum_data, network.ptr());
  // One weight per target unit: the size must equal the row count of sum_data or ComputeRF refuses
  // to run.
  wt_array.SetGeom(1, trg_layer->units.leaves);
  wt_array.InitVals(0.0f);
  for (DataTable* dt : {rf_data.ptr(), &sum_data}) {
    for (DataCol* col : dt->data) {
      if (float_Matrix* m = ColFloats(col)) m->InitVals(0.0f);
    }
  }
  rf_data->UpdateAllViews();
}

void ActBasedRF::InitAll(DataTable* dt, Network* net, Layer* trg_lay) {
  rf_data = dt;
  network = net;
  trg_layer = trg_lay;
  if (!rf_data.ptr() || !network.ptr() || !trg_layer.ptr()) return;
  rf_data->ResetData();
  sum_data.ResetData();
  InitData();
}

bool ActBasedRF::IncrementSums() {
  if (!network.ptr() || !rf_data.ptr() || !trg_layer.ptr()) return false;
  Layer* trg = trg_layer.ptr();
  const int n_trg = trg->units.leaves;
  // The target activations are read once, before the layer loop. The target layer gets no
  // exemption from that loop, so its units are also summed against each other and themselves.
  std::vector<float> trg_act(n_trg);
  for (int i = 0; i < n_trg; ++i) trg_act[i] = trg->units.Leaf(i)->act;
  std::vector<float> acts;
  FOREACH_LEAF(Layer, lay, network->layers) {
    if (!Counted(lay)) continue;
    DataCol* col = FindMakeLayerCol(&sum_data, lay);
    float_Matrix* m = ColFloats(col);
    if (!m) continue;
    const int cell_n = col->cell_size();
    // Leaf j maps to flat cell index j; the smaller count keeps both the unit lookup and the row
    // write within bounds.
    const int n_un = std::min(lay->units.leaves, cell_n);
    acts.resize(n_un);
    for (int j = 0; j < n_un; ++j) acts[j] = lay->units.Leaf(j)->act;
    // rows or weights beyond the tables (no InitData since the layer changed) are skipped:
    // ComputeRF reports the mismatch
    const int n_rows = std::min({n_trg, sum_data.rows, wt_array.size});
    for (int i = 0; i < n_rows; ++i) {
      const float ta = trg_act[i];
      // Written as a negated >= so that a NaN target activation fails the test too and stays out
      // of the sums. Magnitude decides: with threshold 0.5, -0.8 counts and 0.4 does not.
      if (!(std::fabs(ta) >= threshold)) continue;
      // The weight takes |ta| while the sum below takes the signed ta. With one counted layer and
      // one trial, ta = -0.8 and a unit at 0.5 give a sum of -0.4 and a weight of 0.8, so
      // ComputeRF yields -0.5 before normalization: the sign tells that the two were opposed.
      wt_array.FastEl_Flat(i) += std::fabs(ta);
      float* __restrict row = m->el + (size_t)i * cell_n;
      for (int j = 0; j < n_un; ++j) row[j] += acts[j] * ta;
    }
  }
  return true;
}

bool ActBasedRF::ComputeRF() {
  if (!rf_data.ptr()) return false;
  DataTable* rf = rf_data.ptr();
  // Columns are paired by position, not by name, so everything below relies on equal column
  // counts, cell sizes and rows. A layer that got its column only during IncrementSums makes
  // sum_data wider than rf_data and ends here.
  bool same = sum_data.cols() == rf->cols() && wt_array.size == sum_data.rows &&
              sum_data.rows == rf->rows;
  for (int c = 0; same && c < rf->cols(); ++c) {
    DataCol* rc = rf->data.FastEl(c);
    DataCol* sc = sum_data.data.FastEl(c);
    same = ColFloats(rc) && ColFloats(sc) && rc->cell_size() == sc->cell_size();
  }
  if (TestError(!same, "ComputeRF", "data tables not the same size, do InitData and re-run!"))
    return false;

  const int n_rows = rf->rows;
  const int n_cols = rf->cols();
  std::vector<float_Matrix*> rms(n_cols);
  std::vector<int> cell_ns(n_cols);
  for (int c = 0; c < n_cols; ++c) {
    float_Matrix* rm = ColFloats(rf->data.FastEl(c));
    const float_Matrix* sm = ColFloats(sum_data.data.FastEl(c));
    rms[c] = rm;
    cell_ns[c] = rf->data.FastEl(c)->cell_size();
    for (int i = 0; i < n_rows; ++i) {
      const float w = wt_array.FastEl_Flat(i);
      // A target unit that never reached the threshold has weight 0 and zero sums; the factor 1
      // keeps its row at zero.
      const float f = w > 0.0f ? 1.0f / w : 1.0f;
      float* __restrict dst = rm->el + (size_t)i * cell_ns[c];
      const float* src = sm->el + (size_t)i * cell_ns[c];
      // The result is overwritten, not added to, so repeated calls do not compound earlier
      // scaling.
      for (int j = 0; j < cell_ns[c]; ++j) dst[j] = f * src[j];
    }
  }

  int idx = 0;
  switch (norm_mode) {
    case NO_NORM:
      break;
    case NORM_TRG_UNIT:
      for (int i = 0; i < n_rows; ++i) {
        // The maximum is taken over all columns of the row before any is scaled, which keeps the
        // layers comparable: column maxima of 0.2 and 0.5 give the factor 2 and become 0.4 and 1.
        float m = 0.0f;
        for (int c = 0; c < n_cols; ++c)
          m = std::max(m, taMath_float::vec_abs_max(rms[c]->el + (size_t)i * cell_ns[c], cell_ns[c], idx));
        const float f = InvOrOne(m);
        for (int c = 0; c < n_cols; ++c)
          taMath_float::vec_mult_scalar(rms[c]->el + (size_t)i * cell_ns[c], cell_ns[c], f);
      }
      break;
    // One factor serves the whole table, so differences in strength between target units survive.
    case NORM_TRG_LAYER: {
      float m = 0.0f;
      for (int c = 0; c < n_cols; ++c) m = std::max(m, taMath_float::vec_abs_max(rms[c], idx));
      const float f = InvOrOne(m);
      for (int c = 0; c < n_cols; ++c) taMath_float::vec_mult_scalar(rms[c], f);
      break;
    }
    case NORM_RF_LAY:
      for (int c = 0; c < n_cols; ++c) taMath_float::vec_norm_abs_max(rms[c], 1.0f);
      break;
    case NORM_TRG_UNIT_RF_LAY:
      // Each row of each column is scaled alone, so a weak layer shows its pattern as clearly as a
      // strong one, but strengths can no longer be compared across layers or target units.
      for (int c = 0; c < n_cols; ++c) {
        for (int i = 0; i < n_rows; ++i)
          taMath_float::vec_norm_abs_max(rms[c]->el + (size_t)i * cell_ns[c], cell_ns[c], 1.0f);
      }
      break;
  }
  rf->UpdateAllViews();
  return true;
}

bool ActBasedRF::CopyRFtoNetWtPrjn(int trg_unit_no) {
  if (!network.ptr() || !rf_data.ptr() || !trg_layer.ptr()) return false;
  DataTable* rf = rf_data.ptr();
  if (TestError(trg_unit_no >= rf->rows, "CopyRFtoNetWtPrjn",
                "trg_unit_no is greater than number of target units"))
    return false;
  // a negative number counts back from the last row; below that it names no target unit
  if (TestError(rf->IndexOfRow(trg_unit_no) < 0, "CopyRFtoNetWtPrjn",
                "trg_unit_no is less than minus the number of target units"))
    return false;
  FOREACH_LEAF(Layer, lay, network->layers) {
    if (!Counted(lay)) continue;
    DataCol* col = FindMakeLayerCol(rf, lay);
    if (!col) continue;
    // Units beyond the stored cell, like those in lesioned or iconified layers, keep the wt_prjn
    // they had.
    const int n = std::min(lay->units.leaves, col->cell_size());
    for (int i = 0; i < n; ++i) lay->units.Leaf(i)->wt_prjn = col->GetValAsFloatM(trg_unit_no, i);
  }
  network->UpdateAllViews();
  return true;
}

TA_TYPE_REG(ActBasedRF, taNBase,
            "computes activation-based receptive fields of the units of a target layer over all layers of a "
            "network: sums of the other layers' activations weighted by each target unit's activation, "
            "divided by the summed target activation",
            "CAT_Network") {
  // The numbers repeat the NormMode values of the header, and both lists must change together.
  reg.Enum<ActBasedRF::NormMode>("NormMode", {
      {"NO_NORM", 0, "no normalization"},
      {"NORM_TRG_UNIT", 1, "normalize each target unit separately: each row of rf_data has a maximum (absolute) "
                           "value of 1"},
      {"NORM_TRG_LAYER", 2, "normalize the whole target layer: the whole of rf_data has a maximum of 1"},
      {"NORM_RF_LAY", 3, "normalize each receptive-field layer separately: each column of rf_data has a "
                         "maximum of 1"},
      {"NORM_TRG_UNIT_RF_LAY", 4, "normalize each target unit for each receptive-field layer: each cell of "
                                  "rf_data has a maximum of 1"}});
  reg.Member(&ActBasedRF::rf_data, "rf_data", "",
             "the result table, configured entirely by this object: one column per layer, one row per unit of "
             "trg_layer; computed from sum_data / wt_array, then normalized");
  reg.Member(&ActBasedRF::sum_data, "sum_data", "READ_ONLY HIDDEN NO_SAVE",
             "same layout as rf_data: the sums of target-activation-weighted activations");
  reg.Member(&ActBasedRF::wt_array, "wt_array", "READ_ONLY HIDDEN NO_SAVE",
             "one accumulated weight (summed absolute target activation) per unit of trg_layer");
  reg.Member(&ActBasedRF::network, "network", "",
             "the network; all its layers except lesioned (and, when accumulating, iconified) ones get a column");
  reg.Member(&ActBasedRF::trg_layer, "trg_layer", "PROJ_SCOPE", "the target layer: each of its units gets a row");
  // The DEF_ entries name the same defaults that Initialize sets, here and for threshold below;
  // change them together.
  reg.Member(&ActBasedRF::norm_mode, "norm_mode", "DEF_NORM_TRG_UNIT_RF_LAY", "how the result is normalized");
  reg.Member(&ActBasedRF::threshold, "threshold", "DEF_0.5",
             "a target unit counts in a trial only when the absolute value of its activation is at least this");
  reg.Method(&ActBasedRF::ConfigDataTable, "ConfigDataTable", "CAT_ActBasedRF",
             "lays out dt for net: one float column per layer shaped like the layer, one row per target unit",
             {"dt", "net"});
  reg.Method(&ActBasedRF::InitData, "InitData", "BUTTON CAT_ActBasedRF",
             "configures both tables for the current network and zeroes all sums and weights");
  reg.Method(&ActBasedRF::InitAll, "InitAll", "CAT_ActBasedRF",
             "sets rf_data, network and trg_layer, removes the rows of both tables and initializes the data",
             {"dt", "net", "trg_lay"});
  reg.Method(&ActBasedRF::IncrementSums, "IncrementSums", "BUTTON CAT_ActBasedRF",
             "adds the current trial's activity to the sums; call after each trial");
  reg.Method(&ActBasedRF::ComputeRF, "ComputeRF", "BUTTON CAT_ActBasedRF",
             "computes rf_data from the sums and normalizes it");
  reg.Method(&ActBasedRF::CopyRFtoNetWtPrjn, "CopyRFtoNetWtPrjn", "BUTTON CAT_ActBasedRF",
             "writes the receptive field of target unit trg_unit_no into the wt_prjn value of every unit of the "
             "network's layers, for display",
             {"trg_unit_no"});
}
