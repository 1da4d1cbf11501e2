/*
 * Single-precision maths: scalar functions, reductions and distances over vectors, in-place
 * transforms, matrix operations and Fourier transforms. The pointer-and-count functions are the
 * base layer, and they either loop directly or hand over to the ta_math_t templates. The array and
 * matrix forms deal with null and with mismatched lengths, then call that layer with the flat
 * values and their count. exp_fast, lgamma and the Gaussian kernel work in double and round to
 * float at the end. The type registration lists a selection of these functions by name, with
 * argument names and default values as text. The functions keep no state of their own between
 * calls.
 */
#include "taMath_float.h"
#include "FftPlan.h"
#include "Aggregate.h"
#include "MTRnd.h"
#include "Random.h"
#include "Relation.h"
#include "SimpleMathSpec.h"
#include "taMath_tmpl.h"
#include "taMisc.h"
#include "complex_float_Matrix.h"

#include <limits>

// Each entry gives the function, its name, a description, the argument names in declaration order
// and, where there are any, default values as strings. The names and defaults are plain text that
// the compiler does not compare with the signature, so a changed parameter list must be changed
// here by hand as well.
TA_TYPE_REG(taMath_float, taMath, "float precision math functions", "") {
  reg.StaticMethod(&taMath_float::exp_fast, "exp_fast", "", "fast e^x", {"x"});
  reg.StaticMethod(&taMath_float::exp, "exp", "", "e^x", {"x"});
  reg.StaticMethod(&taMath_float::log, "log", "", "natural log", {"x"});
  reg.StaticMethod(&taMath_float::log2, "log2", "", "log base 2", {"x"});
  reg.StaticMethod(&taMath_float::log10, "log10", "", "log base 10", {"x"});
  reg.StaticMethod(&taMath_float::pow, "pow", "", "x to the power p", {"x", "p"});
  reg.StaticMethod(&taMath_float::sqrt, "sqrt", "", "square root", {"x"});
  reg.StaticMethod(&taMath_float::sin, "sin", "", "sine", {"x"});
  reg.StaticMethod(&taMath_float::cos, "cos", "", "cosine", {"x"});
  reg.StaticMethod(&taMath_float::tan, "tan", "", "tangent", {"x"});
  reg.StaticMethod(&taMath_float::atan2, "atan2", "", "angle of (x, y)", {"y", "x"});
  reg.StaticMethod(&taMath_float::hypot, "hypot", "", "length of (x, y)", {"x", "y"});
  reg.StaticMethod(&taMath_float::fabs, "fabs", "", "absolute value", {"x"});
  reg.StaticMethod(&taMath_float::floor, "floor", "", "round down", {"x"});
  reg.StaticMethod(&taMath_float::ceil, "ceil", "", "round up", {"x"});
  reg.StaticMethod(&taMath_float::round, "round", "", "round to nearest", {"x"});
  reg.StaticMethod(&taMath_float::isnan, "isnan", "", "whether x is not a number", {"x"});
  // The defaults belong to the trailing arguments: with three names and two values, gain gets 1,
  // off gets 0 and x has to be given.
  reg.StaticMethod(&taMath_float::logistic, "logistic", "", "logistic function of x", {"x", "gain", "off"}, {"1", "0"});
  reg.StaticMethod(&taMath_float::gauss_den, "gauss_den", "", "standard normal density", {"z"});
  reg.StaticMethod(&taMath_float::gauss_den_sig, "gauss_den_sig", "", "normal density with standard deviation sig", {"x", "sig"});
  reg.StaticMethod(&taMath_float::gauss_den_nonorm, "gauss_den_nonorm", "", "exp(-x^2 / 2 sig^2)", {"x", "sig"});
  reg.StaticMethod(&taMath_float::gauss_dev, "gauss_dev", "", "a standard normal deviate", {"thr_no"}, {"-1"});
  reg.StaticMethod(&taMath_float::euc_dist, "euc_dist", "", "distance between two points", {"x1", "y1", "x2", "y2"});
  reg.StaticMethod(&taMath_float::euc_dist_sq, "euc_dist_sq", "", "squared distance between two points", {"x1", "y1", "x2", "y2"});
  // vec_fm_ints is overloaded for arrays and matrices, so its bare address would be ambiguous. The
  // cast picks the array form here; the casts on the entries below pick the matrix forms. A
  // changed signature makes its cast fail to compile.
  reg.StaticMethod(static_cast<void (*)(float_Array*, const int_Array*)>(&taMath_float::vec_fm_ints), "vec_fm_ints", "", "copy ints into the array", {"dst", "src"});
  reg.StaticMethod(static_cast<float (*)(const float_Matrix*)>(&taMath_float::vec_sum), "vec_sum", "", "sum of the values", {"m"});
  reg.StaticMethod(static_cast<float (*)(const float_Matrix*)>(&taMath_float::vec_mean), "vec_mean", "", "mean of the values", {"m"});
  reg.StaticMethod(static_cast<float (*)(const float_Matrix*)>(&taMath_float::vec_max), "vec_max", "", "largest value", {"m"});
  reg.StaticMethod(static_cast<float (*)(const float_Matrix*)>(&taMath_float::vec_min), "vec_min", "", "smallest value", {"m"});
  reg.StaticMethod(static_cast<float (*)(const float_Matrix*)>(&taMath_float::vec_abs_max), "vec_abs_max", "", "largest absolute value", {"m"});
  reg.StaticMethod(&taMath_float::vec_norm, "vec_norm", "", "Euclidean length of the values", {"m"});
  reg.StaticMethod(static_cast<bool (*)(float_Matrix*, float, float)>(&taMath_float::vec_norm_sum), "vec_norm_sum", "", "scale so the values sum to sum", {"m", "sum", "min_val"}, {"1", "0"});
  reg.StaticMethod(static_cast<bool (*)(float_Matrix*, float)>(&taMath_float::vec_norm_max), "vec_norm_max", "", "scale so the largest value is max", {"m", "max"}, {"1"});
  reg.StaticMethod(static_cast<bool (*)(float_Matrix*, float)>(&taMath_float::vec_norm_abs_max), "vec_norm_abs_max", "", "scale so the largest absolute value is max", {"m", "max"}, {"1"});
  reg.StaticMethod(static_cast<void (*)(float_Matrix*, float, float)>(&taMath_float::vec_threshold_low), "vec_threshold_low", "", "values below thresh become low", {"m", "thresh", "low"});
  reg.StaticMethod(static_cast<void (*)(float_Matrix*, float)>(&taMath_float::vec_mult_scalar), "vec_mult_scalar", "", "multiply every value by s", {"m", "s"});
  reg.StaticMethod(&taMath_float::mat_mult, "mat_mult", "", "dst = a * b", {"dst", "a", "b"});
  reg.StaticMethod(&taMath_float::mat_transpose, "mat_transpose", "", "dst = the transpose of src", {"dst", "src"});
  reg.StaticMethod(&taMath_float::vec_kern2d_gauss, "vec_kern2d_gauss", "", "fill with a 2-d Gaussian kernel", {"m", "sx", "sy", "sig_x", "sig_y"});
  reg.StaticMethod(&taMath_float::fft_real, "fft_real", "", "discrete Fourier transform of real values", {"out", "in"});
  reg.StaticMethod(&taMath_float::dct, "dct", "", "discrete cosine transform in place", {"m"});
}

float taMath_float::exp_fast(float x) {
  // NaN is the one value that differs from itself. It has to leave here because both range tests
  // below are false for NaN, and converting a NaN k to int is undefined.
  if (x != x) return x;
  // max_exponent is 128 for IEEE floats, so the limit is 128 * ln2, about 88.72, beyond which e^x
  // exceeds the largest float. Positive infinity also leaves here, before it could reach the
  // conversion of k to int.
  if (x > (float)std::numeric_limits<float>::max_exponent * ln2) return std::numeric_limits<float>::infinity();
  // min_exponent - digits is -125 - 24 = -149, and 2^-149 is the smallest subnormal float, so the
  // cutoff is about -103.28. Inputs a little above it still give subnormal results instead of
  // dropping to 0 early.
  if (x < (float)(std::numeric_limits<float>::min_exponent - std::numeric_limits<float>::digits) * ln2) return 0;
  // e^x = 2^k e^r, |r| <= ln2 / 2; the series is evaluated in double
  double k = std::nearbyint((double)x * 1.4426950408889634074);
  // Taking out k whole multiples of ln2 leaves the small remainder on which the short series is
  // accurate. For x = 10, k = 14 and r = 10 - 9.70406 = 0.29594.
  double r = (double)x - k * 0.69314718055994530942;
  // The Taylor series of e^r up to r^7 / 5040, nested so that each power of r comes from one more
  // multiplication. For r = 0.29594 it gives about 1.34439.
  double p = 1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720 + r * (1.0 / 5040)))))));
  // Puts the factor 2^k back while still in double, where k down to about -149 is no problem, so
  // the value is rounded to float only once. For x = 10 that is 1.34439 * 2^14, about 22026.5.
  return (float)std::ldexp(p, (int)k);
}

// Works with logarithms throughout, so large arguments give a usable result where the gamma
// function itself would overflow a float.
float taMath_float::lgamma(float xx) {
  // Lanczos approximation, g = 7, n = 9
  static const double c[9] = {0.99999999999980993, 676.5203681218851, -1259.1392167224028,
                              771.32342877765313, -176.61502916214059, 12.507343278686905,
                              -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
  double x = xx;
  // The series is meant for the right half, so smaller x go through the reflection gamma(x)
  // gamma(1 - x) = pi / sin(pi x). The recursion is one level deep, since 1 - x is then at least
  // 0.5. For x = 0.25 this is ln(pi / 0.70711) - lgamma(0.75) = 1.4913 - 0.2033 = 1.2880. At x = 0
  // the sine is 0 and the result is infinity.
  if (x < 0.5) return (float)(std::log(3.14159265358979323846 / std::fabs(std::sin(3.14159265358979323846 * x))) - lgamma((float)(1.0 - x)));
  // The coefficients approximate gamma(x + 1), hence the shift by one. It must follow the
  // reflection test, which needs the original argument.
  x -= 1.0;
  double a = c[0];
  // This is x + g + 0.5 with g = 7; the coefficient table belongs to this g, so the two can only
  // be changed together.
  double t = x + 7.5;
  // After the shift x is at least -0.5, so every denominator x + i is at least 0.5 and cannot
  // reach zero.
  for (int i = 1; i < 9; ++i) a += c[i] / (x + i);
  // The constant is ln(2 pi) / 2. The product of power, exponential and series is taken as a sum
  // of logs, so no intermediate value overflows.
  return (float)(0.91893853320467274178 + (x + 0.5) * std::log(t) - t + std::log(a));
}

float taMath_float::gauss_dev(int thr_no) { return (float)Random::Gauss(1.0, thr_no); }

// The reductions from here on forward to the shared templates, which receive a float pointer and a
// count. The array and matrix overloads also end up in these forms, so a change here reaches them
// too.
float taMath_float::vec_sum(const float* v, int n) { return ta_math_t::sum(v, n); }
float taMath_float::vec_prod(const float* v, int n) { return ta_math_t::prod(v, n); }
float taMath_float::vec_mean(const float* v, int n) { return ta_math_t::mean(v, n); }
float taMath_float::vec_var(const float* v, int n) { return ta_math_t::var(v, n); }
float taMath_float::vec_std_dev(const float* v, int n) { return ta_math_t::std_dev(v, n); }
float taMath_float::vec_sem(const float* v, int n) { return ta_math_t::sem(v, n); }
float taMath_float::vec_ss_mean(const float* v, int n) { return ta_math_t::ss_mean(v, n); }
float taMath_float::vec_ss_len(const float* v, int n) { return ta_math_t::ss_len(v, n); }
float taMath_float::vec_max(const float* v, int n, int& idx) { return ta_math_t::max(v, n, idx); }
float taMath_float::vec_min(const float* v, int n, int& idx) { return ta_math_t::min(v, n, idx); }
float taMath_float::vec_abs_max(const float* v, int n, int& idx) { return ta_math_t::abs_max(v, n, idx); }
float taMath_float::vec_abs_min(const float* v, int n, int& idx) { return ta_math_t::abs_min(v, n, idx); }
float taMath_float::vec_median(const float* v, int n) { return ta_math_t::median(v, n); }
float taMath_float::vec_mode(const float* v, int n) { return ta_math_t::mode(v, n); }
float taMath_float::vec_quantile(const float* v, int n, double prop) { return ta_math_t::quantile(v, n, prop); }
int taMath_float::vec_count(const float* v, int n, const Relation& rel) { return ta_math_t::count(v, n, rel); }
float taMath_float::vec_kwta(const float* v, int n, int k, bool descending) { return ta_math_t::kwta(v, n, k, descending); }
float taMath_float::vec_aggregate(const float* v, int n, const Aggregate& agg) { return ta_math_t::aggregate(v, n, agg); }

// tolerance is an absolute difference per element, not a limit on the total distance.
float taMath_float::vec_dist(const float* a, const float* b, int n, DistMetric metric, bool norm, float tolerance) {
  return ta_math_t::dist(a, b, n, metric, norm, tolerance);
}
float taMath_float::vec_sum_squares(const float* a, const float* b, int n, bool norm, float tol) { return ta_math_t::sum_squares(a, b, n, norm, tol); }
float taMath_float::vec_euc_dist(const float* a, const float* b, int n, bool norm, float tol) { return ta_math_t::euc_dist(a, b, n, norm, tol); }
float taMath_float::vec_hamming_dist(const float* a, const float* b, int n, bool norm, float tol) { return ta_math_t::hamming(a, b, n, norm, tol); }
float taMath_float::vec_covar(const float* a, const float* b, int n) { return ta_math_t::covar(a, b, n); }
float taMath_float::vec_correl(const float* a, const float* b, int n) { return ta_math_t::correl(a, b, n); }
float taMath_float::vec_inner_prod(const float* a, const float* b, int n, bool norm) { return ta_math_t::inner_prod(a, b, n, norm); }
float taMath_float::vec_cross_entropy(const float* a, const float* b, int n, bool norm) { return ta_math_t::cross_entropy(a, b, n, norm); }

// The norm_ functions pass on the template's bool; a caller that relies on the scaled values
// should check it.
bool taMath_float::vec_norm_len(float* v, int n, float len) { return ta_math_t::norm_len(v, n, len); }
bool taMath_float::vec_norm_sum(float* v, int n, float sum, float min_val) { return ta_math_t::norm_sum(v, n, sum, min_val); }
bool taMath_float::vec_norm_max(float* v, int n, float max) { return ta_math_t::norm_max(v, n, max); }
bool taMath_float::vec_norm_abs_max(float* v, int n, float max) { return ta_math_t::norm_abs_max(v, n, max); }
void taMath_float::vec_threshold(float* v, int n, float thresh, float low, float high) { ta_math_t::threshold(v, n, thresh, low, high); }
void taMath_float::vec_threshold_low(float* v, int n, float thresh, float low) { ta_math_t::threshold_low(v, n, thresh, low); }
void taMath_float::vec_threshold_high(float* v, int n, float thresh, float high) { ta_math_t::threshold_high(v, n, thresh, high); }
void taMath_float::vec_simple_math(float* v, int n, const SimpleMathSpec& sm) { ta_math_t::simple_math(v, n, sm); }
void taMath_float::vec_add_scalar(float* v, int n, float s) { for (int i = 0; i < n; ++i) v[i] += s; }
void taMath_float::vec_mult_scalar(float* v, int n, float s) { for (int i = 0; i < n; ++i) v[i] *= s; }
void taMath_float::vec_div_scalar(float* v, int n, float s) {
  // A zero divisor leaves the values as they were, unlike vec_div_els, which writes 0 for such
  // elements. The test also catches -0.0.
  if (s == 0) return;
  for (int i = 0; i < n; ++i) v[i] /= s;
}
// In the element-by-element forms a and b may be the same vector, because each step reads and
// writes only index i.
void taMath_float::vec_add(float* a, const float* b, int n) { for (int i = 0; i < n; ++i) a[i] += b[i]; }
void taMath_float::vec_sub(float* a, const float* b, int n) { for (int i = 0; i < n; ++i) a[i] -= b[i]; }
void taMath_float::vec_mult_els(float* a, const float* b, int n) { for (int i = 0; i < n; ++i) a[i] *= b[i]; }
void taMath_float::vec_div_els(float* a, const float* b, int n) {
  // {6, 4} divided by {3, 0} becomes {2, 0}: the element with a zero divisor is overwritten and
  // its old value lost. A NaN divisor passes the test and gives NaN.
  for (int i = 0; i < n; ++i) a[i] = b[i] != 0 ? a[i] / b[i] : 0;
}

float taMath_float::vec_aggregate(const float_Array* v, const Aggregate& agg) {
  // FIND_FIRST and FIND_LAST yield an index, where 0 would mean a match at the first element, so a
  // null array reports -1 for them and 0 for the other operations.
  if (!v) return agg.op == Aggregate::FIND_FIRST || agg.op == Aggregate::FIND_LAST ? -1 : 0;
  return vec_aggregate(v->el(), v->size, agg);
}

float taMath_float::vec_dist(const float_Array* a, const float_Array* b, DistMetric metric, bool norm, float tolerance) {
  // A null array gives 0 without a warning, so a result of 0 alone does not show that both vectors
  // were there.
  if (!a || !b) return 0;
  if (a->size != b->size)
    taMisc::Warning("taMath_float::vec_dist: vectors differ in length:", taString(a->size), "and",
                    taString(b->size), "- using the first", taString(std::min(a->size, b->size)));
  // Bounded by the shorter vector so that neither is read past its end: with lengths 5 and 3 the
  // last two elements of the longer one are ignored.
  return vec_dist(a->el(), b->el(), std::min(a->size, b->size), metric, norm, tolerance);
}

void taMath_float::vec_fm_ints(float_Array* dst, const int_Array* src) {
  if (!dst) return;
  // A null source counts as empty and clears dst, so no old values remain that could pass for
  // converted ones.
  if (!src) { dst->SetSize(0); return; }
  dst->SetSize(src->size);
  // A float holds integers exactly only up to 2^24 in magnitude; 16777217, for example, becomes
  // 16777216.
  for (int i = 0; i < src->size; ++i) dst->FastEl(i) = (float)src->FastEl(i);
}

float taMath_float::vec_aggregate(const float_Matrix* m, const Aggregate& agg) {
  if (!m) return agg.op == Aggregate::FIND_FIRST || agg.op == Aggregate::FIND_LAST ? -1 : 0;
  return vec_aggregate(m->el, m->size, agg);
}

float taMath_float::vec_dist(const float_Matrix* a, const float_Matrix* b, DistMetric metric, bool norm, float tolerance) {
  if (!a || !b) return 0;
  if (a->size != b->size)
    taMisc::Warning("taMath_float::vec_dist: matrices differ in size:", taString(a->size), "and",
                    taString(b->size), "- using the first", taString(std::min(a->size, b->size)));
  return vec_dist(a->el, b->el, std::min(a->size, b->size), metric, norm, tolerance);
}

void taMath_float::vec_fm_ints(float_Matrix* dst, const int_Matrix* src) {
  if (!dst) return;
  // One dimension of length 0: the matrix counterpart of an empty array.
  if (!src) { dst->SetGeom(1, 0); return; }
  // Copying the whole geometry gives both matrices the same flat order, so one index serves both
  // in the loop. If the geometry cannot be set, nothing is copied.
  if (!dst->SetGeomN(src->geom)) return;
  for (int i = 0; i < src->size; ++i) dst->el[i] = (float)src->el[i];
}

// The matrix operations pass their own name along, so that the shared template can say which
// function a message concerns.
bool taMath_float::mat_mult(float_Matrix* dst, const float_Matrix* a, const float_Matrix* b) { return ta_math_t::mat_mult(dst, a, b, "taMath_float::mat_mult:"); }
bool taMath_float::mat_transpose(float_Matrix* dst, const float_Matrix* src) { return ta_math_t::mat_transpose(dst, src, "taMath_float::mat_transpose:"); }
bool taMath_float::mat_frame_aggregate(float_Matrix* dst, const float_Matrix* src, const Aggregate& agg) {
  return ta_math_t::mat_frame_aggregate(dst, src, agg, "taMath_float::mat_frame_aggregate:");
}

void taMath_float::vec_kern2d_gauss(float_Matrix* m, int sx, int sy, float sig_x, float sig_y) {
  if (!m) return;
  // Negative sizes are treated as 0, which gives an empty matrix and loops that do not run.
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  if (!m->SetGeom(2, sx, sy)) return;
  // The centre is half of the last index: 1 for three cells, and 1.5, between the two middle
  // cells, for four. This keeps the kernel symmetric for even sizes too.
  const double cx = 0.5 * (sx - 1), cy = 0.5 * (sy - 1);
  for (int y = 0; y < sy; ++y)
    for (int x = 0; x < sx; ++x)
      m->el[y * sx + x] = (float)((double)gauss_den_nonorm((float)(x - cx), sig_x) * (double)gauss_den_nonorm((float)(y - cy), sig_y));
}

// out holds one complex value per input value, with the real and imaginary parts along its first
// dimension, giving the geometry [2][n].
bool taMath_float::fft_real(complex_float_Matrix* out, const float_Matrix* in) {
  if (!out || !in) {
    taMisc::Error("taMath_float::fft_real: needs an output and an input matrix");
    return false;
  }
  // The flat count is used, so an input with several dimensions is transformed as one sequence.
  const int n = in->size;
  // Resizes only when the geometry does not already fit, so repeated calls with the same length
  // keep out as it is. dims() is tested first, so that dim(1) is read only on a matrix with two
  // dimensions.
  if (out->dims() != 2 || out->dim(0) != 2 || out->dim(1) != n)
    if (!out->SetComplexSize(n)) return false;
  FftPlan::RealForward(in->el, n, out->el, true);
  return true;
}

bool taMath_float::dct(float_Matrix* m) {
  if (!m) {
    taMisc::Error("taMath_float::dct: needs a matrix");
    return false;
  }
  // Only the values and their total count are passed on, so the shape plays no part: a 4x4 matrix
  // is transformed as one run of 16 values, not row by row. The input is overwritten.
  FftPlan::Dct2(m->el, m->size);
  return true;
}
