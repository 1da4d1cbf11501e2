#pragma once
// taMath: the constants and enums shared by the scalar and vector maths of taMath_float and
// taMath_double. All members are static; the classes are reflected so that scripts reach
// them as taMath_float::exp_fast(x) ...

#include "taNBase.h"

#include <cfloat>

class taMath : public taNBase {
 public:
  // how vec_dist measures two vectors a and b (d = a - b, per element)
  enum DistMetric {
    SUM_SQUARES = 0,    // sum of d^2
    EUCLIDIAN = 1,      // sqrt of the sum of d^2
    HAMMING = 2,        // sum of |d|
    COVAR = 3,          // covariance
    CORREL = 4,         // correlation (1 = the same shape)
    INNER_PROD = 5,     // sum of a * b
    CROSS_ENTROPY = 6,  // sum of b log(b / a) + (1 - b) log((1 - b) / (1 - a)), a clipped into (0, 1)
  };
  // whether a larger value of a metric means more alike
  static bool dist_larger_further(DistMetric m) { return m <= HAMMING || m == CROSS_ENTROPY; }

  static constexpr float flt_max = FLT_MAX;
  static constexpr float flt_min = FLT_MIN;
  static constexpr double dbl_max = DBL_MAX;
  static constexpr double dbl_min = DBL_MIN;
  static constexpr int int_max = 0x7fffffff;

  TA_BASEFUNS_NOCOPY(taMath, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
