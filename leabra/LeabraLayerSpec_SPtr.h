#pragma once
// LeabraLayerSpec_SPtr: the typed pointer through which a LeabraLayer holds its layer spec.

#include "SpecPtr.h"
#include "LeabraLayerSpec.h"

using LeabraLayerSpecRef = taSmartRefT<LeabraLayerSpec>;

class LeabraLayerSpec_SPtr : public SpecPtr<LeabraLayerSpec> {
 public:
  TA_BASEFUNS(LeabraLayerSpec_SPtr, SpecPtr<LeabraLayerSpec>);
 public:
  void Copy_(const LeabraLayerSpec_SPtr&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
