#pragma once
// taMath_float: float scalar maths and vector functions on float_Array or on a pointer and a
// count (the forms the hot loops call). Vector reductions of an empty vector give 0, index
// -1. vec_dist and the distance functions take a tolerance: element differences within it
// count as 0. The norm_ functions scale in place and return whether they could.

#include "taMath.h"
#include "float_Array.h"
#include "float_Matrix.h"
#include "int_Matrix.h"
#include "int_Array.h"

#include <cmath>

class Aggregate;
class Relation;
class SimpleMathSpec;
class complex_float_Matrix;

class taMath_float : public taMath {
 public:
  static constexpr float pi = (float)3.14159265358979323846;
  static constexpr float two_pi = (float)6.28318530717958647692;
  static constexpr float e = (float)2.71828182845904523536;
  static constexpr float rad_per_deg = (float)(3.14159265358979323846 / 180.0);
  static constexpr float deg_per_rad = (float)(180.0 / 3.14159265358979323846);
  static constexpr float ln2 = (float)0.69314718055994530942;

  // --- scalar functions
  // e^x by range reduction to |r| <= ln2/2 and a degree-7 polynomial: relative error below
  // 1e-8 before rounding, no library call
  static float exp_fast(float x);
  static float exp(float x) { return std::exp(x); }
  static float log(float x) { return std::log(x); }
  static float log2(float x) { return std::log2(x); }
  static float log10(float x) { return std::log10(x); }
  static float pow(float x, float p) { return std::pow(x, p); }
  static float sqrt(float x) { return std::sqrt(x); }
  static float sin(float x) { return std::sin(x); }
  static float cos(float x) { return std::cos(x); }
  static float tan(float x) { return std::tan(x); }
  static float asin(float x) { return std::asin(x); }
  static float acos(float x) { return std::acos(x); }
  static float atan(float x) { return std::atan(x); }
  static float atan2(float y, float x) { return std::atan2(y, x); }
  static float hypot(float x, float y) { return std::hypot(x, y); }
  static float fabs(float x) { return std::fabs(x); }
  static float floor(float x) { return std::floor(x); }
  static float ceil(float x) { return std::ceil(x); }
  static float round(float x) { return std::round(x); }
  static float min(float a, float b) { return a < b ? a : b; }
  static float max(float a, float b) { return a > b ? a : b; }
  static bool isnan(float x) { return std::isnan(x); }
  static bool isinf(float x) { return std::isinf(x); }
  static bool isfinite(float x) { return std::isfinite(x); }
  // natural log of the gamma function (Lanczos), x > 0
  static float lgamma(float x);
  // 1 / (1 + e^-(gain (x - off))): 0.5 at x = off
  static float logistic(float x, float gain = 1, float off = 0) { return 1 / (1 + std::exp(-gain * (x - off))); }
  // standard normal density at z
  static float gauss_den(float z) { return (float)0.39894228040143267794 * std::exp((float)-0.5 * z * z); }
  // normal density at x with standard deviation sig
  static float gauss_den_sig(float x, float sig) {
    return sig > 0 ? (float)0.39894228040143267794 / sig * std::exp((float)-0.5 * x * x / (sig * sig)) : 0;
  }
  // exp(-x^2 / (2 sig^2)): the normal shape without its normalising factor
  static float gauss_den_nonorm(float x, float sig) {
    return sig > 0 ? std::exp((float)-0.5 * x * x / (sig * sig)) : (x == 0 ? (float)1 : (float)0);
  }
  // a standard normal deviate from the thread's generator
  static float gauss_dev(int thr_no = -1);
  // distance between (x1, y1) and (x2, y2), and its square
  static float euc_dist(float x1, float y1, float x2, float y2) { return std::sqrt(euc_dist_sq(x1, y1, x2, y2)); }
  static float euc_dist_sq(float x1, float y1, float x2, float y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
  }

  // --- vector reductions (pointer forms)
  static float vec_sum(const float* v, int n);
  static float vec_prod(const float* v, int n);
  static float vec_mean(const float* v, int n);
  static float vec_var(const float* v, int n);        // about the mean, divided by n
  static float vec_std_dev(const float* v, int n);
  static float vec_sem(const float* v, int n);
  static float vec_ss_mean(const float* v, int n);    // sum of squared deviations from the mean
  static float vec_ss_len(const float* v, int n);     // sum of squares
  static float vec_max(const float* v, int n, int& idx);
  static float vec_min(const float* v, int n, int& idx);
  static float vec_abs_max(const float* v, int n, int& idx);   // the largest |value|
  static float vec_abs_min(const float* v, int n, int& idx);
  static float vec_median(const float* v, int n);
  static float vec_mode(const float* v, int n);
  static float vec_quantile(const float* v, int n, double prop);
  static int vec_count(const float* v, int n, const Relation& rel);
  // the k-th largest value (descending) or the k-th smallest; k clipped into 1..n
  static float vec_kwta(const float* v, int n, int k, bool descending = true);
  static float vec_aggregate(const float* v, int n, const Aggregate& agg);
  // --- distances between two vectors of n elements
  static float vec_dist(const float* a, const float* b, int n, DistMetric metric, bool norm = false, float tolerance = 0);
  static float vec_sum_squares(const float* a, const float* b, int n, bool norm = false, float tolerance = 0);
  static float vec_euc_dist(const float* a, const float* b, int n, bool norm = false, float tolerance = 0);
  static float vec_hamming_dist(const float* a, const float* b, int n, bool norm = false, float tolerance = 0);
  static float vec_covar(const float* a, const float* b, int n);
  static float vec_correl(const float* a, const float* b, int n);
  static float vec_inner_prod(const float* a, const float* b, int n, bool norm = false);
  static float vec_cross_entropy(const float* a, const float* b, int n, bool norm = false);
  // --- in-place transforms
  static bool vec_norm_len(float* v, int n, float len = 1);
  static bool vec_norm_sum(float* v, int n, float sum = 1, float min_val = 0);
  static bool vec_norm_max(float* v, int n, float max = 1);
  static bool vec_norm_abs_max(float* v, int n, float max = 1);
  static void vec_threshold(float* v, int n, float thresh = .5f, float low = 0, float high = 1);
  static void vec_threshold_low(float* v, int n, float thresh, float low);
  static void vec_threshold_high(float* v, int n, float thresh, float high);
  static void vec_simple_math(float* v, int n, const SimpleMathSpec& math_spec);
  static void vec_add_scalar(float* v, int n, float s);
  static void vec_mult_scalar(float* v, int n, float s);
  static void vec_div_scalar(float* v, int n, float s);   // nothing when s is 0
  // a op= b element by element over n elements
  static void vec_add(float* a, const float* b, int n);
  static void vec_sub(float* a, const float* b, int n);
  static void vec_mult_els(float* a, const float* b, int n);
  static void vec_div_els(float* a, const float* b, int n);   // 0 where b is 0

  // --- the same on arrays (a null array counts as empty; two-vector forms use the shorter
  // length and report a length mismatch)
  static float vec_sum(const float_Array* v) { return v ? vec_sum(v->el(), v->size) : 0; }
  static float vec_prod(const float_Array* v) { return v ? vec_prod(v->el(), v->size) : 0; }
  static float vec_mean(const float_Array* v) { return v ? vec_mean(v->el(), v->size) : 0; }
  static float vec_var(const float_Array* v) { return v ? vec_var(v->el(), v->size) : 0; }
  static float vec_std_dev(const float_Array* v) { return v ? vec_std_dev(v->el(), v->size) : 0; }
  static float vec_sem(const float_Array* v) { return v ? vec_sem(v->el(), v->size) : 0; }
  static float vec_ss_len(const float_Array* v) { return v ? vec_ss_len(v->el(), v->size) : 0; }
  static float vec_max(const float_Array* v, int& idx) { idx = -1; return v ? vec_max(v->el(), v->size, idx) : 0; }
  static float vec_min(const float_Array* v, int& idx) { idx = -1; return v ? vec_min(v->el(), v->size, idx) : 0; }
  static float vec_max(const float_Array* v) { int i; return vec_max(v, i); }
  static float vec_min(const float_Array* v) { int i; return vec_min(v, i); }
  static float vec_abs_max(const float_Array* v, int& idx) { idx = -1; return v ? vec_abs_max(v->el(), v->size, idx) : 0; }
  static float vec_abs_max(const float_Array* v) { int i; return vec_abs_max(v, i); }
  static float vec_abs_min(const float_Array* v, int& idx) { idx = -1; return v ? vec_abs_min(v->el(), v->size, idx) : 0; }
  static float vec_median(const float_Array* v) { return v ? vec_median(v->el(), v->size) : 0; }
  static float vec_mode(const float_Array* v) { return v ? vec_mode(v->el(), v->size) : 0; }
  static float vec_quantile(const float_Array* v, double prop) { return v ? vec_quantile(v->el(), v->size, prop) : 0; }
  static int vec_count(const float_Array* v, const Relation& rel) { return v ? vec_count(v->el(), v->size, rel) : 0; }
  static float vec_kwta(const float_Array* v, int k, bool descending = true) { return v ? vec_kwta(v->el(), v->size, k, descending) : 0; }
  static float vec_aggregate(const float_Array* v, const Aggregate& agg);
  static float vec_dist(const float_Array* a, const float_Array* b, DistMetric metric, bool norm = false, float tolerance = 0);
  static bool vec_norm_len(float_Array* v, float len = 1) { return v && vec_norm_len(v->el(), v->size, len); }
  static bool vec_norm_sum(float_Array* v, float sum = 1, float min_val = 0) { return v && vec_norm_sum(v->el(), v->size, sum, min_val); }
  static bool vec_norm_max(float_Array* v, float max = 1) { return v && vec_norm_max(v->el(), v->size, max); }
  static bool vec_norm_abs_max(float_Array* v, float max = 1) { return v && vec_norm_abs_max(v->el(), v->size, max); }
  static void vec_threshold_low(float_Array* v, float thresh, float low) { if (v) vec_threshold_low(v->el(), v->size, thresh, low); }
  static void vec_threshold_high(float_Array* v, float thresh, float high) { if (v) vec_threshold_high(v->el(), v->size, thresh, high); }
  static void vec_simple_math(float_Array* v, const SimpleMathSpec& math_spec) { if (v) vec_simple_math(v->el(), v->size, math_spec); }
  static void vec_mult_scalar(float_Array* v, float s) { if (v) vec_mult_scalar(v->el(), v->size, s); }
  static void vec_add_scalar(float_Array* v, float s) { if (v) vec_add_scalar(v->el(), v->size, s); }
  // dst becomes a copy of src's values as floats
  static void vec_fm_ints(float_Array* dst, const int_Array* src);

  // --- the same on matrices, over all their values in flat order (a null matrix counts
  // as empty)
  static float vec_sum(const float_Matrix* m) { return m ? vec_sum(m->el, m->size) : 0; }
  static float vec_prod(const float_Matrix* m) { return m ? vec_prod(m->el, m->size) : 0; }
  static float vec_mean(const float_Matrix* m) { return m ? vec_mean(m->el, m->size) : 0; }
  static float vec_var(const float_Matrix* m) { return m ? vec_var(m->el, m->size) : 0; }
  static float vec_std_dev(const float_Matrix* m) { return m ? vec_std_dev(m->el, m->size) : 0; }
  static float vec_sem(const float_Matrix* m) { return m ? vec_sem(m->el, m->size) : 0; }
  static float vec_ss_len(const float_Matrix* m) { return m ? vec_ss_len(m->el, m->size) : 0; }
  // the Euclidean length sqrt(sum of squares)
  static float vec_norm(const float_Matrix* m) { return std::sqrt(vec_ss_len(m)); }
  static float vec_max(const float_Matrix* m, int& idx) { idx = -1; return m ? vec_max(m->el, m->size, idx) : 0; }
  static float vec_min(const float_Matrix* m, int& idx) { idx = -1; return m ? vec_min(m->el, m->size, idx) : 0; }
  static float vec_max(const float_Matrix* m) { int i; return vec_max(m, i); }
  static float vec_min(const float_Matrix* m) { int i; return vec_min(m, i); }
  static float vec_abs_max(const float_Matrix* m, int& idx) { idx = -1; return m ? vec_abs_max(m->el, m->size, idx) : 0; }
  static float vec_abs_max(const float_Matrix* m) { int i; return vec_abs_max(m, i); }
  static float vec_abs_min(const float_Matrix* m, int& idx) { idx = -1; return m ? vec_abs_min(m->el, m->size, idx) : 0; }
  static float vec_abs_min(const float_Matrix* m) { int i; return vec_abs_min(m, i); }
  static float vec_median(const float_Matrix* m) { return m ? vec_median(m->el, m->size) : 0; }
  static float vec_mode(const float_Matrix* m) { return m ? vec_mode(m->el, m->size) : 0; }
  static float vec_quantile(const float_Matrix* m, double prop) { return m ? vec_quantile(m->el, m->size, prop) : 0; }
  static int vec_count(const float_Matrix* m, const Relation& rel) { return m ? vec_count(m->el, m->size, rel) : 0; }
  static float vec_kwta(const float_Matrix* m, int k, bool descending = true) { return m ? vec_kwta(m->el, m->size, k, descending) : 0; }
  static float vec_aggregate(const float_Matrix* m, const Aggregate& agg);
  static float vec_dist(const float_Matrix* a, const float_Matrix* b, DistMetric metric, bool norm = false, float tolerance = 0);
  static bool vec_norm_len(float_Matrix* m, float len = 1) { return m && vec_norm_len(m->el, m->size, len); }
  static bool vec_norm_sum(float_Matrix* m, float sum = 1, float min_val = 0) { return m && vec_norm_sum(m->el, m->size, sum, min_val); }
  static bool vec_norm_max(float_Matrix* m, float max = 1) { return m && vec_norm_max(m->el, m->size, max); }
  static bool vec_norm_abs_max(float_Matrix* m, float max = 1) { return m && vec_norm_abs_max(m->el, m->size, max); }
  static void vec_threshold(float_Matrix* m, float thresh = .5f, float low = 0, float high = 1) { if (m) vec_threshold(m->el, m->size, thresh, low, high); }
  static void vec_threshold_low(float_Matrix* m, float thresh, float low) { if (m) vec_threshold_low(m->el, m->size, thresh, low); }
  static void vec_threshold_high(float_Matrix* m, float thresh, float high) { if (m) vec_threshold_high(m->el, m->size, thresh, high); }
  static void vec_simple_math(float_Matrix* m, const SimpleMathSpec& math_spec) { if (m) vec_simple_math(m->el, m->size, math_spec); }
  static void vec_mult_scalar(float_Matrix* m, float s) { if (m) vec_mult_scalar(m->el, m->size, s); }
  static void vec_add_scalar(float_Matrix* m, float s) { if (m) vec_add_scalar(m->el, m->size, s); }
  static void vec_div_scalar(float_Matrix* m, float s) { if (m) vec_div_scalar(m->el, m->size, s); }
  // dst takes src's geometry and its values as floats
  static void vec_fm_ints(float_Matrix* dst, const int_Matrix* src);

  // --- matrix operations. A 2-d matrix is [cols][rows]: d0 is the column, so the flat
  // values are the rows one after another (a 3x3 rotation is stored by rows). They report
  // bad geometries and return false; the destination may be one of the sources.
  // dst = a * b (a's columns must equal b's rows); dst becomes [b cols][a rows]
  static bool mat_mult(float_Matrix* dst, const float_Matrix* a, const float_Matrix* b);
  static bool mat_transpose(float_Matrix* dst, const float_Matrix* src);
  // for a table column's values (the outermost dimension runs over the rows): dst gets the
  // geometry of one cell ([1] for scalars), each element the aggregate of that element
  // over all rows
  static bool mat_frame_aggregate(float_Matrix* dst, const float_Matrix* src, const Aggregate& agg);
  // fills m as a [sx][sy] Gaussian exp(-(dx^2 / 2 sig_x^2 + dy^2 / 2 sig_y^2)), dx and dy
  // measured from the centre ((sx - 1) / 2, (sy - 1) / 2); a sigma <= 0 keeps only the
  // centre line of that axis. Not normalised.
  static void vec_kern2d_gauss(float_Matrix* m, int sx, int sy, float sig_x, float sig_y);
  // the discrete Fourier transform of the n values of in (any n, flat order), in single
  // precision: X_k = sum_j x_j e^(-2 pi i j k / n), k = 0 .. n-1, unscaled (forward sign, no
  // 1/n); out becomes [2][n] (re, im per value; the upper half mirrors the lower one). Mixed
  // radix 2, 3, 4, 5 stages, Bluestein's method for lengths with other prime factors
  // (FftPlan); a length seen before allocates nothing
  static bool fft_real(complex_float_Matrix* out, const float_Matrix* in);
  // in place over the flat values: the orthonormal DCT-II,
  // X_k = s_k sum_j x_j cos(pi (j + 0.5) k / n), s_0 = sqrt(1/n), s_k = sqrt(2/n)
  // (so the inverse is the transpose), through a real DFT of the same length
  static bool dct(float_Matrix* m);

  TA_BASEFUNS_NOCOPY(taMath_float, taMath);
 private:
  void Initialize() {}
  void Destroy() {}
};
