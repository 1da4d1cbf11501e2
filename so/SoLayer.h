#pragma once
// SoLayer: a layer of self-organizing units with its layer spec and the layer averages.

#include "Layer.h"
#include "SoLayerSpec_SPtr.h"

class SoLayer : public Layer {
 public:
  SoLayerSpec_SPtr spec;   // the spec for this layer
  float avg_act;           // average activation over layer
  float sum_act;           // summed activation over layer
  Unit* winner;            // winning unit (not saved)

  void CheckSpecs() override;
  bool SetLayerSpec(LayerSpec* sp) override;
  LayerSpec* GetLayerSpec() override { return spec.SPtr(); }

  void Compute_Act_post(Network* net);
  void Compute_AvgAct(Network* net);

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(SoLayer, Layer);
 public:
  void Copy_(const SoLayer& cp) {
    spec = cp.spec;
    avg_act = cp.avg_act;
    sum_act = cp.sum_act;
  }
 private:
  void Initialize();
  void Destroy() {}
};
