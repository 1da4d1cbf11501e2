#pragma once
// ActBasedRF: receptive fields of the units of a target layer estimated from activity alone.
// Over many trials it sums every other layer's activations weighted by each target unit's
// activation (IncrementSums), then divides by the summed target weight and normalises
// (ComputeRF). rf_data gets one row per target unit and one float column per layer of the
// network, each cell shaped like its layer ([un x, un y] or [un x, un y, gp x, gp y]) and
// addressed by the layer unit's leaf index.
//
// The weight of a target unit grows by |act| once per counted layer in each IncrementSums
// call, so with k counted layers an unnormalised field is the weighted average divided by k;
// every normalisation mode cancels the factor.
//
// A negative trg_unit_no in CopyRFtoNetWtPrjn counts back from the last target unit, as
// table rows do (-1 = the last); one that names no row is reported and changes nothing.
//
// sum_data and wt_array are not saved: after a load, InitData must run again; ComputeRF
// refuses tables whose columns, cell sizes or rows do not pair up with the weights.

#include "taNBase.h"
#include "taSmartRef.h"
#include "DataTable.h"
#include "float_Matrix.h"
#include "Network.h"
#include "Layer.h"

using DataTableRef = taSmartRefT<DataTable>;
using LayerRef = taSmartRefT<Layer>;

class ActBasedRF : public taNBase {
 public:
  enum NormMode {
    NO_NORM = 0,
    NORM_TRG_UNIT = 1,         // each row has a maximum absolute value of 1
    NORM_TRG_LAYER = 2,        // the whole table has a maximum of 1
    NORM_RF_LAY = 3,           // each column has a maximum of 1
    NORM_TRG_UNIT_RF_LAY = 4,  // each cell (target unit x layer) has a maximum of 1
  };

  DataTableRef rf_data;   // the result: one row per target unit, one column per layer
  DataTable sum_data;     // same layout: sums of target-activation-weighted activations
  float_Matrix wt_array;  // [target units]: summed |target act|, k times per trial
  NetworkRef network;     // the network whose layers get columns
  LayerRef trg_layer;     // each of its units gets a row
  NormMode norm_mode;
  float threshold;        // a target unit counts only when |act| >= threshold

  // lays out dt for net: a float column per non-lesioned layer, a row per target unit
  virtual void ConfigDataTable(DataTable* dt, Network* net);
  // both tables configured for the network, every sum and weight zero
  virtual void InitData();
  virtual void InitAll(DataTable* dt, Network* net, Layer* trg_lay);
  // adds the current activations; false when network, rf_data or trg_layer is missing
  virtual bool IncrementSums();
  virtual bool ComputeRF();
  // the field of one target unit into the wt_prjn of the network's units
  virtual bool CopyRFtoNetWtPrjn(int trg_unit_no);

  taString GetDisplayName() const override;

  TA_SIMPLE_BASEFUNS(ActBasedRF, taNBase);
 protected:
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
 private:
  void Initialize();
  void Destroy() {}
};
