#pragma once
// GaborFitter: a Gabor filter that measures the distance between its parameters and another
// filter's (fit_dist is stored for the user; nothing here computes it).

#include "GaborFilter.h"

class GaborFitter : public GaborFilter {
 public:
  float fit_dist;   // fit distance

  // Euclidean distance over the eight parameters
  virtual float ParamDist(const GaborFilter& other);
  float ParamDistTo(GaborFilter* other);   // for scripts; 0 (reported) without another filter

  TA_SIMPLE_BASEFUNS(GaborFitter, GaborFilter);
 private:
  void Initialize() { fit_dist = 0.0f; }
  void Destroy() {}
};
