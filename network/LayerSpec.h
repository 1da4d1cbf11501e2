#pragma once
// LayerSpec: the base of the algorithm layer specs. It holds no parameters of its own; the
// base Layer has no layer spec, and algorithm layers that add one hold it themselves and
// ask it for their spec-specific configuration checks.

#include "BaseSpec.h"
#include "SpecPtr.h"

class Layer;

class LayerSpec : public BaseSpec {
 public:
  // This is ONLY for spec-specific stuff; the layer still does all its default checking
  // (incl child checking)
  virtual bool CheckConfig_Layer(Layer* lay, bool quiet = false) { return true; }

  taString GetTypeDecoKey() const override { return "LayerSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(LayerSpec, BaseSpec);
 public:
  void Copy_(const LayerSpec&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

TA_SPECPTR_DECL(LayerSpec)
using LayerSpec_SPtr = SpecPtr<LayerSpec>;
