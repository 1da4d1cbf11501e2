#pragma once
// LeabraLayer: a layer of Leabra units under a Leabra unit spec.

#include "Layer.h"

class LeabraLayer : public Layer {
 public:
  bool hard_clamped;   // the layer's input is clamped exactly this settle (set by the layer spec)

  TA_BASEFUNS(LeabraLayer, Layer);
 public:
  void Copy_(const LeabraLayer& cp) { hard_clamped = cp.hard_clamped; }
 private:
  void Initialize();
  void Destroy() {}
};
