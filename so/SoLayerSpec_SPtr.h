#pragma once
// SoLayerSpec_SPtr: the typed pointer through which a SoLayer holds its layer spec.

#include "SpecPtr.h"
#include "SoLayerSpec.h"

using SoLayerSpecRef = taSmartRefT<SoLayerSpec>;

class SoLayerSpec_SPtr : public SpecPtr<SoLayerSpec> {
 public:
  TA_BASEFUNS(SoLayerSpec_SPtr, SpecPtr<SoLayerSpec>);
 public:
  void Copy_(const SoLayerSpec_SPtr&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
