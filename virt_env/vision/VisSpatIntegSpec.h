#pragma once
// VisSpatIntegSpec: spatial integration (a Gaussian-weighted maximum over receptive fields)
// as the last stage of the cascade.

#include "taOBase.h"
#include "taVector2i.h"

class VisSpatIntegSpec : public taOBase {
 public:
  bool on;
  bool v1s;
  bool v1pi;
  bool v1c;
  taVector2i spat_rf;        // receptive field in positions of the input grid
  float sig;                 // sigma of the Gaussian weighting
  bool sum_rf;               // stored and edited only
  taVector2i spat_half;      // read-only: spat_rf / 2
  taVector2i spat_spacing;   // read-only: spat_half, at least 1
  taVector2i spat_border;    // read-only: set by the region

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(VisSpatIntegSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
