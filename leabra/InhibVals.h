#pragma once
// InhibVals: the inhibition computed for one layer or unit group.

#include "taOBase.h"

class InhibVals : public taOBase {
 public:
  float kwta;      // inhibition from the kWTA function
  float g_i;       // overall inhibition
  float gp_g_i;    // g_i of the layer or unit group, where that applies
  float g_i_orig;  // inhibition before any layer-group pooling

  void Init() { kwta = g_i = gp_g_i = g_i_orig = 0.0f; }

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_SIMPLE_BASEFUNS(InhibVals, taOBase);
 private:
  void Initialize() { Init(); }
  void Destroy() {}
};
