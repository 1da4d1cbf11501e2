#pragma once
// taMath_double: double scalar maths and vector functions on double_Array or on a pointer and a
// count (the forms the hot loops call). Vector reductions of an empty vector give 0, index
// -1. vec_dist and the distance functions take a tolerance: element differences within it
// count as 0. The norm_ functions scale in place and return whether they could.

#include "taMath.h"
#include "double_Array.h"
#include "double_Matrix.h"
#include "int_Matrix.h"
#include "int_Array.h"

#include <cmath>

class Aggregate;
class Relation;
class SimpleMathSpec;

class taMath_double : public taMath {
 public:
  static constexpr double pi = (double)3.14159265358979323846;
  static constexpr double two_pi = (double)6.28318530717958647692;
  static constexpr double e = (double)2.71828182845904523536;
  static constexpr double rad_per_deg = (double)(3.14159265358979323846 / 180.0);
  static constexpr double deg_per_rad = (double)(180.0 / 3.14159265358979323846);
  static constexpr double ln2 = (double)0.69314718055994530942;

  // --- scalar functions
  // e^x by range reduction to |r| <= ln2/2 and a degree-7 polynomial: relative error below
  // 1e-8 before rounding, no library call
  static double exp_fast(double x);
  static double exp(double x) { return std::exp(x); }
  static double log(double x) { return std::log(x); }
  static double log2(double x) { return std::log2(x); }
  static double log10(double x) { return std::log10(x); }
  static double pow(double x, double p) { return std::pow(x, p); }
  static double sqrt(double x) { return std::sqrt(x); }
  static double sin(double x) { return std::sin(x); }
  static double cos(double x) { return std::cos(x); }
  static double tan(double x) { return std::tan(x); }
  static double asin(double x) { return std::asin(x); }
  static double acos(double x) { return std::acos(x); }
  static double atan(double x) { return std::atan(x); }
  static double atan2(double y, double x) { return std::atan2(y, x); }
  static double hypot(double x, double y) { return std::hypot(x, y); }
  static double fabs(double x) { return std::fabs(x); }
  static double floor(double x) { return std::floor(x); }
  static double ceil(double x) { return std::ceil(x); }
  static double round(double x) { return std::round(x); }
  static double min(double a, double b) { return a < b ? a : b; }
  static double max(double a, double b) { return a > b ? a : b; }
  static bool isnan(double x) { return std::isnan(x); }
  static bool isinf(double x) { return std::isinf(x); }
  static bool isfinite(double x) { return std::isfinite(x); }
  // natural log of the gamma function (Lanczos), x > 0
  static double lgamma(double x);
  // 1 / (1 + e^-(gain (x - off))): 0.5 at x = off
  static double logistic(double x, double gain = 1, double off = 0) { return 1 / (1 + std::exp(-gain * (x - off))); }
  // standard normal density at z
  static double gauss_den(double z) { return (double)0.39894228040143267794 * std::exp((double)-0.5 * z * z); }
  // normal density at x with standard deviation sig
  static double gauss_den_sig(double x, double sig) {
    return sig > 0 ? (double)0.39894228040143267794 / sig * std::exp((double)-0.5 * x * x / (sig * sig)) : 0;
  }
  // exp(-x^2 / (2 sig^2)): the normal shape without its normalising factor
  static double gauss_den_nonorm(double x, double sig) {
    return sig > 0 ? std::exp((double)-0.5 * x * x / (sig * sig)) : (x == 0 ? (double)1 : (double)0);
  }
  // a standard normal deviate from the thread's generator
  static double gauss_dev(int thr_no = -1);
  // distance between (x1, y1) and (x2, y2), and its square
  static double euc_dist(double x1, double y1, double x2, double y2) { return std::sqrt(euc_dist_sq(x1, y1, x2, y2)); }
  static double euc_dist_sq(double x1, double y1, double x2, double y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
  }

  // --- vector reductions (pointer forms)
  static double vec_sum(const double* v, int n);
  static double vec_prod(const double* v, int n);
  static double vec_mean(const double* v, int n);
  static double vec_var(const double* v, int n);        // about the mean, divided by n
  static double vec_std_dev(const double* v, int n);
  static double vec_sem(const double* v, int n);
  static double vec_ss_mean(const double* v, int n);    // sum of squared deviations from the mean
  static double vec_ss_len(const double* v, int n);     // sum of squares
  static double vec_max(const double* v, int n, int& idx);
  static double vec_min(const double* v, int n, int& idx);
  static double vec_abs_max(const double* v, int n, int& idx);   // the largest |value|
  static double vec_abs_min(const double* v, int n, int& idx);
  static double vec_median(const double* v, int n);
  static double vec_mode(const double* v, int n);
  static double vec_quantile(const double* v, int n, double prop);
  static int vec_count(const double* v, int n, const Relation& rel);
  // the k-th largest value (descending) or the k-th smallest; k clipped into 1..n
  static double vec_kwta(const double* v, int n, int k, bool descending = true);
  static double vec_aggregate(const double* v, int n, const Aggregate& agg);
  // --- distances between two vectors of n elements
  static double vec_dist(const double* a, const double* b, int n, DistMetric metric, bool norm = false, double tolerance = 0);
  static double vec_sum_squares(const double* a, const double* b, int n, bool norm = false, double tolerance = 0);
  static double vec_euc_dist(const double* a, const double* b, int n, bool norm = false, double tolerance = 0);
  static double vec_hamming_dist(const double* a, const double* b, int n, bool norm = false, double tolerance = 0);
  static double vec_covar(const double* a, const double* b, int n);
  static double vec_correl(const double* a, const double* b, int n);
  static double vec_inner_prod(const double* a, const double* b, int n, bool norm = false);
  static double vec_cross_entropy(const double* a, const double* b, int n, bool norm = false);
  // --- in-place transforms
  static bool vec_norm_len(double* v, int n, double len = 1);
  static bool vec_norm_sum(double* v, int n, double sum = 1, double min_val = 0);
  static bool vec_norm_max(double* v, int n, double max = 1);
  static bool vec_norm_abs_max(double* v, int n, double max = 1);
  static void vec_threshold(double* v, int n, double thresh = .5f, double low = 0, double high = 1);
  static void vec_threshold_low(double* v, int n, double thresh, double low);
  static void vec_threshold_high(double* v, int n, double thresh, double high);
  static void vec_simple_math(double* v, int n, const SimpleMathSpec& math_spec);
  static void vec_add_scalar(double* v, int n, double s);
  static void vec_mult_scalar(double* v, int n, double s);
  static void vec_div_scalar(double* v, int n, double s);   // nothing when s is 0
  // a op= b element by element over n elements
  static void vec_add(double* a, const double* b, int n);
  static void vec_sub(double* a, const double* b, int n);
  static void vec_mult_els(double* a, const double* b, int n);
  static void vec_div_els(double* a, const double* b, int n);   // 0 where b is 0

  // --- the same on arrays (a null array counts as empty; two-vector forms use the shorter
  // length and report a length mismatch)
  static double vec_sum(const double_Array* v) { return v ? vec_sum(v->el(), v->size) : 0; }
  static double vec_prod(const double_Array* v) { return v ? vec_prod(v->el(), v->size) : 0; }
  static double vec_mean(const double_Array* v) { return v ? vec_mean(v->el(), v->size) : 0; }
  static double vec_var(const double_Array* v) { return v ? vec_var(v->el(), v->size) : 0; }
  static double vec_std_dev(const double_Array* v) { return v ? vec_std_dev(v->el(), v->size) : 0; }
  static double vec_sem(const double_Array* v) { return v ? vec_sem(v->el(), v->size) : 0; }
  static double vec_ss_len(const double_Array* v) { return v ? vec_ss_len(v->el(), v->size) : 0; }
  static double vec_max(const double_Array* v, int& idx) { idx = -1; return v ? vec_max(v->el(), v->size, idx) : 0; }
  static double vec_min(const double_Array* v, int& idx) { idx = -1; return v ? vec_min(v->el(), v->size, idx) : 0; }
  static double vec_max(const double_Array* v) { int i; return vec_max(v, i); }
  static double vec_min(const double_Array* v) { int i; return vec_min(v, i); }
  static double vec_abs_max(const double_Array* v, int& idx) { idx = -1; return v ? vec_abs_max(v->el(), v->size, idx) : 0; }
  static double vec_abs_max(const double_Array* v) { int i; return vec_abs_max(v, i); }
  static double vec_abs_min(const double_Array* v, int& idx) { idx = -1; return v ? vec_abs_min(v->el(), v->size, idx) : 0; }
  static double vec_median(const double_Array* v) { return v ? vec_median(v->el(), v->size) : 0; }
  static double vec_mode(const double_Array* v) { return v ? vec_mode(v->el(), v->size) : 0; }
  static double vec_quantile(const double_Array* v, double prop) { return v ? vec_quantile(v->el(), v->size, prop) : 0; }
  static int vec_count(const double_Array* v, const Relation& rel) { return v ? vec_count(v->el(), v->size, rel) : 0; }
  static double vec_kwta(const double_Array* v, int k, bool descending = true) { return v ? vec_kwta(v->el(), v->size, k, descending) : 0; }
  static double vec_aggregate(const double_Array* v, const Aggregate& agg);
  static double vec_dist(const double_Array* a, const double_Array* b, DistMetric metric, bool norm = false, double tolerance = 0);
  static bool vec_norm_len(double_Array* v, double len = 1) { return v && vec_norm_len(v->el(), v->size, len); }
  static bool vec_norm_sum(double_Array* v, double sum = 1, double min_val = 0) { return v && vec_norm_sum(v->el(), v->size, sum, min_val); }
  static bool vec_norm_max(double_Array* v, double max = 1) { return v && vec_norm_max(v->el(), v->size, max); }
  static bool vec_norm_abs_max(double_Array* v, double max = 1) { return v && vec_norm_abs_max(v->el(), v->size, max); }
  static void vec_threshold_low(double_Array* v, double thresh, double low) { if (v) vec_threshold_low(v->el(), v->size, thresh, low); }
  static void vec_threshold_high(double_Array* v, double thresh, double high) { if (v) vec_threshold_high(v->el(), v->size, thresh, high); }
  static void vec_simple_math(double_Array* v, const SimpleMathSpec& math_spec) { if (v) vec_simple_math(v->el(), v->size, math_spec); }
  static void vec_mult_scalar(double_Array* v, double s) { if (v) vec_mult_scalar(v->el(), v->size, s); }
  static void vec_add_scalar(double_Array* v, double s) { if (v) vec_add_scalar(v->el(), v->size, s); }
  // dst becomes a copy of src's values as doubles
  static void vec_fm_ints(double_Array* dst, const int_Array* src);

  // --- the same on matrices, over all their values in flat order (a null matrix counts
  // as empty)
  static double vec_sum(const double_Matrix* m) { return m ? vec_sum(m->el, m->size) : 0; }
  static double vec_prod(const double_Matrix* m) { return m ? vec_prod(m->el, m->size) : 0; }
  static double vec_mean(const double_Matrix* m) { return m ? vec_mean(m->el, m->size) : 0; }
  static double vec_var(const double_Matrix* m) { return m ? vec_var(m->el, m->size) : 0; }
  static double vec_std_dev(const double_Matrix* m) { return m ? vec_std_dev(m->el, m->size) : 0; }
  static double vec_sem(const double_Matrix* m) { return m ? vec_sem(m->el, m->size) : 0; }
  static double vec_ss_len(const double_Matrix* m) { return m ? vec_ss_len(m->el, m->size) : 0; }
  // the Euclidean length sqrt(sum of squares)
  static double vec_norm(const double_Matrix* m) { return std::sqrt(vec_ss_len(m)); }
  static double vec_max(const double_Matrix* m, int& idx) { idx = -1; return m ? vec_max(m->el, m->size, idx) : 0; }
  static double vec_min(const double_Matrix* m, int& idx) { idx = -1; return m ? vec_min(m->el, m->size, idx) : 0; }
  static double vec_max(const double_Matrix* m) { int i; return vec_max(m, i); }
  static double vec_min(const double_Matrix* m) { int i; return vec_min(m, i); }
  static double vec_abs_max(const double_Matrix* m, int& idx) { idx = -1; return m ? vec_abs_max(m->el, m->size, idx) : 0; }
  static double vec_abs_max(const double_Matrix* m) { int i; return vec_abs_max(m, i); }
  static double vec_abs_min(const double_Matrix* m, int& idx) { idx = -1; return m ? vec_abs_min(m->el, m->size, idx) : 0; }
  static double vec_abs_min(const double_Matrix* m) { int i; return vec_abs_min(m, i); }
  static double vec_median(const double_Matrix* m) { return m ? vec_median(m->el, m->size) : 0; }
  static double vec_mode(const double_Matrix* m) { return m ? vec_mode(m->el, m->size) : 0; }
  static double vec_quantile(const double_Matrix* m, double prop) { return m ? vec_quantile(m->el, m->size, prop) : 0; }
  static int vec_count(const double_Matrix* m, const Relation& rel) { return m ? vec_count(m->el, m->size, rel) : 0; }
  static double vec_kwta(const double_Matrix* m, int k, bool descending = true) { return m ? vec_kwta(m->el, m->size, k, descending) : 0; }
  static double vec_aggregate(const double_Matrix* m, const Aggregate& agg);
  static double vec_dist(const double_Matrix* a, const double_Matrix* b, DistMetric metric, bool norm = false, double tolerance = 0);
  static bool vec_norm_len(double_Matrix* m, double len = 1) { return m && vec_norm_len(m->el, m->size, len); }
  static bool vec_norm_sum(double_Matrix* m, double sum = 1, double min_val = 0) { return m && vec_norm_sum(m->el, m->size, sum, min_val); }
  static bool vec_norm_max(double_Matrix* m, double max = 1) { return m && vec_norm_max(m->el, m->size, max); }
  static bool vec_norm_abs_max(double_Matrix* m, double max = 1) { return m && vec_norm_abs_max(m->el, m->size, max); }
  static void vec_threshold(double_Matrix* m, double thresh = .5f, double low = 0, double high = 1) { if (m) vec_threshold(m->el, m->size, thresh, low, high); }
  static void vec_threshold_low(double_Matrix* m, double thresh, double low) { if (m) vec_threshold_low(m->el, m->size, thresh, low); }
  static void vec_threshold_high(double_Matrix* m, double thresh, double high) { if (m) vec_threshold_high(m->el, m->size, thresh, high); }
  static void vec_simple_math(double_Matrix* m, const SimpleMathSpec& math_spec) { if (m) vec_simple_math(m->el, m->size, math_spec); }
  static void vec_mult_scalar(double_Matrix* m, double s) { if (m) vec_mult_scalar(m->el, m->size, s); }
  static void vec_add_scalar(double_Matrix* m, double s) { if (m) vec_add_scalar(m->el, m->size, s); }
  static void vec_div_scalar(double_Matrix* m, double s) { if (m) vec_div_scalar(m->el, m->size, s); }
  // dst takes src's geometry and its values as doubles
  static void vec_fm_ints(double_Matrix* dst, const int_Matrix* src);

  // --- matrix operations. A 2-d matrix is [cols][rows]: d0 is the column, so the flat
  // values are the rows one after another (a 3x3 rotation is stored by rows). They report
  // bad geometries and return false; the destination may be one of the sources.
  // dst = a * b (a's columns must equal b's rows); dst becomes [b cols][a rows]
  static bool mat_mult(double_Matrix* dst, const double_Matrix* a, const double_Matrix* b);
  static bool mat_transpose(double_Matrix* dst, const double_Matrix* src);
  // for a table column's values (the outermost dimension runs over the rows): dst gets the
  // geometry of one cell ([1] for scalars), each element the aggregate of that element
  // over all rows
  static bool mat_frame_aggregate(double_Matrix* dst, const double_Matrix* src, const Aggregate& agg);
  // fills m as a [sx][sy] Gaussian exp(-(dx^2 / 2 sig_x^2 + dy^2 / 2 sig_y^2)), dx and dy
  // measured from the centre ((sx - 1) / 2, (sy - 1) / 2); a sigma <= 0 keeps only the
  // centre line of that axis. Not normalised.
  static void vec_kern2d_gauss(double_Matrix* m, int sx, int sy, double sig_x, double sig_y);

  TA_BASEFUNS_NOCOPY(taMath_double, taMath);
 private:
  void Initialize() {}
  void Destroy() {}
};
