/*
 * Tabulates a function over x_range and convolves one table with another. AllocForRange turns
 * range and step into a table size and has to succeed before entries are filled; Convolve calls it
 * itself.
 */
#include "FunLookup.h"

#include <cmath>

TA_TYPE_REG(FunLookup, float_Array, "function lookup for non-computable functions and optimization", "") {
  reg.Member(&FunLookup::x_range, "x_range", "", "range of the x axis");
  reg.Member(&FunLookup::res, "res", "MIN_0", "resolution of the function");
  reg.Member(&FunLookup::res_inv, "res_inv", "READ_ONLY NO_SAVE", "1 / res");
  reg.Method(&FunLookup::AllocForRange, "AllocForRange", "", "allocate the table for the range and resolution");
  reg.Method(&FunLookup::Eval, "Eval", "", "the function at x, interpolated", {"x"});
  reg.Method(&FunLookup::Xval, "Xval", "", "the x of entry i", {"i"});
}

void FunLookup::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  x_range.UpdateAfterEdit_NoGui();
  if (res > 0.0f) res_inv = 1.0f / res;
}

bool FunLookup::AllocForRange() {
  // Refreshes res_inv first, since Eval scales by it and a directly assigned res would leave it
  // stale.
  UpdateAfterEdit_impl();
  if (TestError(!(res > 0.0f), "AllocForRange", "res must be positive, is", taString(res)))
    return false;
  if (TestError(x_range.range < 0.0f, "AllocForRange", "x_range max", taString(x_range.max),
                "is below min", taString(x_range.min)))
    return false;
  // Range 1 with res 0.25 gives round(4) + 1 = 5 entries; rounding absorbs a quotient just under a
  // whole number. It stays a double so the limit is tested before the cast to int.
  double n = std::round((double)x_range.range / (double)res) + 1.0;
  if (TestError(n > 1e8, "AllocForRange", "the table would have", taString(n),
                "entries: the range is too large for the resolution"))
    return false;
  SetSize((int)n);
  return true;
}

void FunLookup::Convolve(const FunLookup& src, const FunLookup& con) {
  if (!AllocForRange()) return;
  std::vector<float> out(size);
  for (int i = 0; i < size; ++i) {
    float x = Xval(i);
    double s = 0.0;
    // The sum is not multiplied by res, so a kernel whose entries add up to 1 keeps the level of
    // src.
    for (int j = 0; j < con.size; ++j) s += (double)con.data_[j] * src.Eval(x - con.Xval(j));
    out[i] = (float)s;
  }
  data_ = std::move(out);
}
