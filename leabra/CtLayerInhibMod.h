#pragma once
// CtLayerInhibMod: layer-level replacements of the network's inhibition modulation and averaging start.

#include "SpecMemberBase.h"

class CtLayerInhibMod : public SpecMemberBase {
 public:
  bool manual_sravg;           // the layer's averaging state is set by a program
  int sravg_delay;             // cycles of delay before medium time-scale averaging starts
  bool use_sin;                // use the layer's burst_i and trough_i instead of the network's
  float burst_i;               // largest reduction of inhibition in the positive half of the wave
  float trough_i;              // largest extra inhibition in the negative half
  bool use_fin;                // use the layer's inhib_i instead of the network's
  float inhib_i;               // largest extra inhibition during the final inhibitory phase

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(CtLayerInhibMod, SpecMemberBase);
 protected:
 private:
  void Initialize() {
    manual_sravg = false;
    sravg_delay = 0;
    use_sin = false;
    burst_i = 0.02f;
    trough_i = 0.02f;
    use_fin = false;
    inhib_i = 0.0f;
    Defaults_init();
  }
  void Defaults_init() {
  }
  void Destroy() {}
};
