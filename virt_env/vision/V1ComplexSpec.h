#pragma once
// V1ComplexSpec: length-sum and end-stop complex cells over polarity-invariant input.

#include "taOBase.h"

class V1ComplexSpec : public taOBase {
 public:
  bool on;
  bool end_stop;
  bool add_v1s;          // append the simple rows to the complex output
  int len_sum_len;       // half-length of the length sum
  float es_thr;          // end-stop threshold
  int len_sum_width;     // read-only: 1 + 2 len_sum_len
  float len_sum_norm;    // read-only: 1 / len_sum_width

  void UpdateAfterEdit_impl() override {
    inherited::UpdateAfterEdit_impl();
    len_sum_width = 1 + 2 * len_sum_len;
    len_sum_norm = 1.0f / (float)len_sum_width;
  }
  TA_SIMPLE_BASEFUNS(V1ComplexSpec, taOBase);
 private:
  void Initialize() {
    on = true; end_stop = true; add_v1s = true; len_sum_len = 1; es_thr = 0.2f;
    len_sum_width = 3; len_sum_norm = 1.0f / 3.0f;
  }
  void Destroy() {}
};
