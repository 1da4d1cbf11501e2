#pragma once
// CA3LayerSpec: CA3 layers; CA1 finds its recall input by this type.

#include "ThetaPhaseLayerSpec.h"

class CA3LayerSpec : public ThetaPhaseLayerSpec {
 public:
  TA_BASEFUNS_NOCOPY(CA3LayerSpec, ThetaPhaseLayerSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
