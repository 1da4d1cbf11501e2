#pragma once
// LeabraLayer: a layer of Leabra units under a Leabra unit spec.

#include "Layer.h"
#include "LeabraInhib.h"
#include "LeabraLayerSpec_SPtr.h"

class LeabraLayer : public Layer, public LeabraInhib {
 public:
  LeabraLayerSpec_SPtr spec;   // the layer spec
  bool hard_clamped;   // the layer's input is clamped exactly this settle (set by the layer spec)

  void CheckSpecs() override;
  bool SetLayerSpec(LayerSpec* sp) override;
  LayerSpec* GetLayerSpec() override { return spec.SPtr(); }
  LeabraLayerSpec* GetLeabraLayerSpec() const { return spec.SPtr(); }

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(LeabraLayer, Layer);
 public:
  void Copy_(const LeabraLayer& cp) {
    Inhib_Copy_(cp);
    spec = cp.spec;
    hard_clamped = cp.hard_clamped;
  }
 private:
  void Initialize();
  void Destroy() {}
};
