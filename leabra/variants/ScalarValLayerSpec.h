#pragma once
// ScalarValLayerSpec: a layer, or each unit group of a layer, codes one real number as a
// population code. Unit 0 of a group is the value unit: input puts the value in its ext (or
// targ), the spec spreads it as a pattern over units 1..n-1, and after every cycle it decodes
// the pattern back into unit 0's act_eq. The value unit never computes or sends activation:
// the network's unit passes skip it and its act stays 0.

#include "LeabraLayerSpec.h"
#include "MinMaxRange.h"
#include "ScalarValBias.h"
#include "ScalarValSpec.h"

class LeabraUnitSpec;

class ScalarValLayerSpec : public LeabraLayerSpec {
 public:
  ScalarValSpec scalar;        // how values are represented
  MinMaxRange unit_range;      // preferred values across units 1..n-1 (wider than the useful range for GAUSSIAN)
  ScalarValBias bias_val;      // bias toward a value
  MinMaxRange avg_act_range;   // layer activity that AVG_ACT maps onto the value range
  MinMaxRange val_range;       // values the layer can actually represent (derived)

  // the scalar-value defaults of the current representation, inhibition included
  void Defaults_init();

  // --- overrides of the Leabra layer steps
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;
  void BuildUnits_Threads(LeabraLayer* lay, LeabraNetwork* net) override;
  void Init_Weights(LeabraLayer* lay, LeabraNetwork* net) override;
  void Settle_Init_Layer(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_HardClamp(LeabraLayer* lay, LeabraNetwork* net) override;
  void Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) override;
  int LayerStatsStartUnitIdx() override { return 1; }
  float Compute_SSE(LeabraLayer* lay, LeabraNetwork* net, int& n_vals, bool unit_avg = false,
                    bool sqrt = false) override;
  float Compute_NormErr_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                            LeabraNetwork* net) override;
  float Compute_NormErr(LeabraLayer* lay, LeabraNetwork* net) override;
  void HelpConfig() override;

  // --- value units and clamping
  virtual void Settle_Init_Unit0(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Settle_Init_Unit0_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  // turns the value in unit 0's ext into the ext pattern of units 1..n-1, times rescale
  virtual void ClampValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net,
                              float rescale = 1.0f);
  // average activation of a clamped mid-range pattern over a group of ugp_size units
  virtual float ClampAvgAct(int ugp_size);
  virtual void ReadValue(LeabraLayer* lay, LeabraNetwork* net);
  virtual float ReadValue_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  // training signals computed inside the network: ext into act_p
  virtual void Compute_ExtToPlus_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  // layers clamped by computed values: ext into act
  virtual void Compute_ExtToAct_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  // hard clamps the current ext values, then resets the value units
  virtual void HardClampExt(LeabraLayer* lay, LeabraNetwork* net);
  virtual void ResetAfterClamp(LeabraLayer* lay, LeabraNetwork* net);
  virtual void ResetAfterClamp_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);

  // --- labels
  virtual void LabelUnits(LeabraLayer* lay, LeabraNetwork* net);
  virtual void LabelUnits_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual void LabelUnitsNet(LeabraNetwork* net);

  // --- biases
  virtual void Compute_BiasVal(LeabraLayer* lay, LeabraNetwork* net);
  virtual void Compute_WtBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float val);
  virtual void Compute_UnBias_Val(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, float val);
  virtual void Compute_UnBias_NegSlp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx);
  virtual void Compute_UnBias_PosSlp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx);

  virtual void BuildUnits_Threads_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraNetwork* net);
  virtual float Compute_SSE_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, int& n_vals);

  // calls fn(acc_md, gpidx) for each unit group, or once for the whole layer
  template <class F> static void ForGroups(const Layer* lay, F fn) {
    if (lay->unit_groups) {
      for (int g = 0; g < lay->gp_geom.n; ++g) fn(Layer::ACC_GP, g);
    } else {
      fn(Layer::ACC_LAY, 0);
    }
  }

  void Defaults_impl() override { Defaults_init(); }

  TA_SIMPLE_BASEFUNS(ScalarValLayerSpec, LeabraLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  static LeabraUnitSpec* UnitSpecOf(Unit* u);
  static LeabraUnitSpec* LayerUnitSpec(Layer* lay);
  static bool NoAddErr(LeabraLayer* lay);
 private:
  void Initialize();
  void Destroy() {}
};
