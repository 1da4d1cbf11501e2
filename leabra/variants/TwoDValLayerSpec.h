#pragma once
// TwoDValLayerSpec: one or more (x, y) pairs per unit group coded over the group's unit grid
// (columns stand for x values, rows for y values). The pairs live in the layer's twod_vals:
// the spec clamps patterns from them, decodes the activations back into them after every
// cycle, records their phase values and scores targets against the nearest decoded values.

#include <utility>
#include <vector>

#include "LeabraLayerSpec.h"
#include "MinMaxRange.h"
#include "TwoDValBias.h"
#include "TwoDValLeabraLayer.h"
#include "TwoDValSpec.h"

class LeabraUnitSpec;

class TwoDValLayerSpec : public LeabraLayerSpec {
 public:
  TwoDValSpec twod;           // representation
  MinMaxRange x_range;        // values across the x (horizontal) axis of each group's unit grid
  MinMaxRange y_range;        // values across the y (vertical) axis
  TwoDValBias bias_val;       // bias toward a location
  MinMaxRange x_val_range;    // x values actually represented (derived)
  MinMaxRange y_val_range;    // y values actually represented (derived)

  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void Init_Weights(LeabraLayer* lay, LeabraNetwork* net) override;
  void Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Settle_Init_TargFlags_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;
  float Compute_SSE(LeabraLayer* lay, LeabraNetwork* net, int& n_vals, bool unit_avg = false,
                    bool sqrt = false) override;
  float Compute_NormErr_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                            LeabraNetwork* net) override;
  float Compute_NormErr(LeabraLayer* lay, LeabraNetwork* net) override;
  void HelpConfig() override;

  virtual void ClampValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net,
                              float rescale = 1.0f);
  virtual void ReadValue(LeabraLayer* lay, LeabraNetwork* net);
  virtual void ReadValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void HardClampExt(LeabraLayer* lay, LeabraNetwork* net);
  virtual void LabelUnits(LeabraLayer* lay, LeabraNetwork* net);
  virtual void LabelUnits_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx);
  virtual void LabelUnitsNet(LeabraNetwork* net);
  virtual void Compute_BiasVal(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_WtBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float x_val, float y_val);
  virtual void Compute_UnBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float x_val, float y_val);
  virtual void Settle_Init_TargFlags_Layer_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx,
                                               LeabraNetwork* net);
  virtual void PostSettle_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual float Compute_SSE_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int& n_vals);
  // settings of the layers using this spec and their unit and connection specs for the
  // current representation; n_units > 0 also resizes the layers
  virtual void ReConfig(Network* net, int n_units = -1);

  TA_SIMPLE_BASEFUNS(TwoDValLayerSpec, LeabraLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  // the value ranges for the current representation
  void UpdateValRanges();
  void InitVal(LeabraLayer* lay, float x, float y);
  static TwoDValLeabraLayer* TwoD(LeabraLayer* lay);
  // the value slots of the layer: twod.n_vals, as far as its twod_vals holds them
  int NVals(TwoDValLeabraLayer* tl) const;
  static taVector2i GpPos(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx);
 private:
  // scratch of the peak read-out (not reflected, not copied)
  std::vector<float> peak_acts_;
  std::vector<char> peak_live_;
  std::vector<std::pair<float, int>> peaks_;
  std::vector<std::pair<float, float>> peaks_read_;

  void Initialize();
  void Destroy() {}
};
