#pragma once
// LayerDistances: how many projections separate a layer from the closest input and output
// layers; -1 when no path is known. Set by the network's distance pass, from which the
// directions of the projections follow.

#include "taOBase.h"

class LayerDistances : public taOBase {
 public:
  int fm_input;    // layers between the closest input layer and this one (-1 = unknown)
  int fm_output;   // layers between the closest output layer and this one (-1 = unknown)

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_SIMPLE_BASEFUNS(LayerDistances, taOBase);
 private:
  void Initialize() {
    fm_input = -1;
    fm_output = -1;
  }
  void Destroy() {}
};
