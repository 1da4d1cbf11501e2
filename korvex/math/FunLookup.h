#pragma once
// FunLookup: a function tabulated at step `res` over `x_range`, entry i holding f(min + i res),
// evaluated by linear interpolation between entries. Outside the range Eval gives the first
// or last entry. The elements are the float array itself; AllocForRange sizes it to
// round(range / res) + 1 entries, so both ends of the range have an entry.

#include "float_Array.h"
#include "MinMaxRange.h"

class FunLookup : public float_Array {
 public:
  MinMaxRange x_range;   // range of the function's argument
  float res;             // step between entries
  float res_inv;         // 1 / res (derived)

  // sizes the table for x_range and res; false (with a report) when res is not positive
  bool AllocForRange();
  // the argument of entry i
  float Xval(int i) const { return x_range.min + (float)i * res; }
  // f(x) by linear interpolation; the end entries outside the range; 0 when empty
  float Eval(float x) const {   // inline: the weight update reads two tables per connection
    if (size == 0) return 0.0f;
    const float p = (x - x_range.min) * res_inv;
    if (!(p > 0.0f)) return data_[0];
    const int i = (int)p;
    if (i >= size - 1) return data_[size - 1];
    const float f = p - (float)i;
    return data_[i] + f * (data_[i + 1] - data_[i]);
  }
  // this table, over its own range (re-allocated), becomes the sum over the kernel's entries
  // j of con[j] * src.Eval(x - xc_j), xc_j being the argument of kernel entry j
  void Convolve(const FunLookup& src, const FunLookup& con);
  void UpdateAfterEdit_impl() override;

  TA_BASEFUNS(FunLookup, float_Array);
 public:
  void Copy_(const FunLookup& cp) { x_range = cp.x_range; res = cp.res; res_inv = cp.res_inv; }
 private:
  void Initialize() { res = 0.001f; res_inv = 1.0f / res; }
  void Destroy() {}
};
