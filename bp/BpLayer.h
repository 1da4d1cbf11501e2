#pragma once
// BpLayer: a layer of BpUnits whose unit spec is a BpUnitSpec.

#include "Layer.h"

class BpLayer : public Layer {
 public:
  TA_BASEFUNS(BpLayer, Layer);
 public:
  void Copy_(const BpLayer&) {}
 private:
  void Initialize();
  void Destroy() {}
};
