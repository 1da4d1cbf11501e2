#pragma once
// IndexByGps: whether a layer's positions count in unit groups, and along which axes.

#include "SpecMemberBase.h"

class IndexByGps : public SpecMemberBase {
 public:
  bool on;   // unit groups are used for indexing the layer
  bool x;    // groups index the x dimension, else units (flat)
  bool y;    // groups index the y dimension, else units (flat)

  TA_SIMPLE_BASEFUNS(IndexByGps, SpecMemberBase);
 private:
  void Initialize() {
    on = false;
    x = false;
    y = false;
  }
  void Destroy() {}
};
