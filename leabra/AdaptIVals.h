#pragma once
// AdaptIVals: the adapting inhibition values of one layer or unit group.

#include "taOBase.h"

class AdaptIVals : public taOBase {
 public:
  float avg_avg;    // average of the layer's average activation
  float i_kwta_pt;  // adapting point between the k-th and k+1-th unit where inhibition is placed
  float g_bar_i;    // adapting g_bar.i
  float g_bar_l;    // adapting g_bar.l

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_SIMPLE_BASEFUNS(AdaptIVals, taOBase);
 private:
  void Initialize() {
    avg_avg = 0.0f;
    i_kwta_pt = 0.0f;
    g_bar_i = 1.0f;
    g_bar_l = 0.1f;
  }
  void Destroy() {}
};
