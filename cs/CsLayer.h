#pragma once
// CsLayer: a layer of CsUnits whose unit spec is a CsUnitSpec. Initialising its state keeps
// the layer's input flags (the phases read them) and reaches lesioned units too.

#include "Layer.h"

class CsLayer : public Layer {
 public:
  void Init_Acts(Network* net) override;

  TA_BASEFUNS(CsLayer, Layer);
 public:
  void Copy_(const CsLayer&) {}
 private:
  void Initialize();
  void Destroy() {}
};
