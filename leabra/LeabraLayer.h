#pragma once
// LeabraLayer: a layer of Leabra units under a Leabra unit spec.

#include "Layer.h"

class LeabraLayer : public Layer {
 public:
  TA_BASEFUNS(LeabraLayer, Layer);
 public:
  void Copy_(const LeabraLayer&) {}
 private:
  void Initialize();
  void Destroy() {}
};
