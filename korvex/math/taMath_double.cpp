/*
 * Provides the double precision maths: a fast exponential, log-gamma, and operations on vectors
 * and matrices. Most vector functions come as a raw pointer form that takes a count, and the array
 * and matrix forms here check for null and then hand their storage to it. The statistics,
 * distances and normalisations go on to the shared template ta_math_t, while simple element-wise
 * arithmetic is done in place. The registration makes a selection of these functions callable from
 * scripts.
 */
#include "taMath_double.h"
#include "Aggregate.h"
#include "MTRnd.h"
#include "Random.h"
#include "Relation.h"
#include "SimpleMathSpec.h"
#include "taMath_tmpl.h"
#include "taMisc.h"

#include <limits>

TA_TYPE_REG(taMath_double, taMath, "double precision math functions", "") {
  reg.StaticMethod(&taMath_double::exp_fast, "exp_fast", "", "fast e^x", {"x"});
  reg.StaticMethod(&taMath_double::exp, "exp", "", "e^x", {"x"});
  reg.StaticMethod(&taMath_double::log, "log", "", "natural log", {"x"});
  reg.StaticMethod(&taMath_double::log2, "log2", "", "log base 2", {"x"});
  reg.StaticMethod(&taMath_double::log10, "log10", "", "log base 10", {"x"});
  reg.StaticMethod(&taMath_double::pow, "pow", "", "x to the power p", {"x", "p"});
  reg.StaticMethod(&taMath_double::sqrt, "sqrt", "", "square root", {"x"});
  reg.StaticMethod(&taMath_double::sin, "sin", "", "sine", {"x"});
  reg.StaticMethod(&taMath_double::cos, "cos", "", "cosine", {"x"});
  reg.StaticMethod(&taMath_double::tan, "tan", "", "tangent", {"x"});
  reg.StaticMethod(&taMath_double::atan2, "atan2", "", "angle of (x, y)", {"y", "x"});
  reg.StaticMethod(&taMath_double::hypot, "hypot", "", "length of (x, y)", {"x", "y"});
  reg.StaticMethod(&taMath_double::fabs, "fabs", "", "absolute value", {"x"});
  reg.StaticMethod(&taMath_double::floor, "floor", "", "round down", {"x"});
  reg.StaticMethod(&taMath_double::ceil, "ceil", "", "round up", {"x"});
  reg.StaticMethod(&taMath_double::round, "round", "", "round to nearest", {"x"});
  reg.StaticMethod(&taMath_double::isnan, "isnan", "", "whether x is not a number", {"x"});
  // The default texts belong to the last parameters: gain is 1 and off is 0.
  reg.StaticMethod(&taMath_double::logistic, "logistic", "", "logistic function of x", {"x", "gain", "off"}, {"1", "0"});
  reg.StaticMethod(&taMath_double::gauss_den, "gauss_den", "", "standard normal density", {"z"});
  reg.StaticMethod(&taMath_double::gauss_den_sig, "gauss_den_sig", "", "normal density with standard deviation sig", {"x", "sig"});
  reg.StaticMethod(&taMath_double::gauss_den_nonorm, "gauss_den_nonorm", "", "exp(-x^2 / 2 sig^2)", {"x", "sig"});
  reg.StaticMethod(&taMath_double::gauss_dev, "gauss_dev", "", "a standard normal deviate", {"thr_no"}, {"-1"});
  reg.StaticMethod(&taMath_double::euc_dist, "euc_dist", "", "distance between two points", {"x1", "y1", "x2", "y2"});
  reg.StaticMethod(&taMath_double::euc_dist_sq, "euc_dist_sq", "", "squared distance between two points", {"x1", "y1", "x2", "y2"});
  // The cast picks one overload, since the bare name stands for several functions and its type
  // could not be deduced. The array form is registered here; the casts below choose the matrix
  // forms.
  reg.StaticMethod(static_cast<void (*)(double_Array*, const int_Array*)>(&taMath_double::vec_fm_ints), "vec_fm_ints", "", "copy ints into the array", {"dst", "src"});
  reg.StaticMethod(static_cast<double (*)(const double_Matrix*)>(&taMath_double::vec_sum), "vec_sum", "", "sum of the values", {"m"});
  reg.StaticMethod(static_cast<double (*)(const double_Matrix*)>(&taMath_double::vec_mean), "vec_mean", "", "mean of the values", {"m"});
  reg.StaticMethod(static_cast<double (*)(const double_Matrix*)>(&taMath_double::vec_max), "vec_max", "", "largest value", {"m"});
  reg.StaticMethod(static_cast<double (*)(const double_Matrix*)>(&taMath_double::vec_min), "vec_min", "", "smallest value", {"m"});
  reg.StaticMethod(static_cast<double (*)(const double_Matrix*)>(&taMath_double::vec_abs_max), "vec_abs_max", "", "largest absolute value", {"m"});
  reg.StaticMethod(&taMath_double::vec_norm, "vec_norm", "", "Euclidean length of the values", {"m"});
  reg.StaticMethod(static_cast<bool (*)(double_Matrix*, double, double)>(&taMath_double::vec_norm_sum), "vec_norm_sum", "", "scale so the values sum to sum", {"m", "sum", "min_val"}, {"1", "0"});
  reg.StaticMethod(static_cast<bool (*)(double_Matrix*, double)>(&taMath_double::vec_norm_max), "vec_norm_max", "", "scale so the largest value is max", {"m", "max"}, {"1"});
  reg.StaticMethod(static_cast<bool (*)(double_Matrix*, double)>(&taMath_double::vec_norm_abs_max), "vec_norm_abs_max", "", "scale so the largest absolute value is max", {"m", "max"}, {"1"});
  reg.StaticMethod(static_cast<void (*)(double_Matrix*, double, double)>(&taMath_double::vec_threshold_low), "vec_threshold_low", "", "values below thresh become low", {"m", "thresh", "low"});
  reg.StaticMethod(static_cast<void (*)(double_Matrix*, double)>(&taMath_double::vec_mult_scalar), "vec_mult_scalar", "", "multiply every value by s", {"m", "s"});
  reg.StaticMethod(&taMath_double::mat_mult, "mat_mult", "", "dst = a * b", {"dst", "a", "b"});
  reg.StaticMethod(&taMath_double::mat_transpose, "mat_transpose", "", "dst = the transpose of src", {"dst", "src"});
  reg.StaticMethod(&taMath_double::vec_kern2d_gauss, "vec_kern2d_gauss", "", "fill with a 2-d Gaussian kernel", {"m", "sx", "sy", "sig_x", "sig_y"});
}

// Splits x into a power of two and a small remainder, so that a short series is enough. The result
// is good to about eight digits, not to full double precision.
double taMath_double::exp_fast(double x) {
  // NaN is returned before the range tests, which it would pass, and before the conversion of k to
  // int, which is undefined for it.
  if (x != x) return x;
  // The limit is 1024 * ln2, about 709.78, beyond which e^x exceeds the largest double.
  if (x > (double)std::numeric_limits<double>::max_exponent * ln2) return std::numeric_limits<double>::infinity();
  // The limit is (-1021 - 53) * ln2, about -744.4, where the result has shrunk to the smallest
  // subnormal numbers.
  if (x < (double)(std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits) * ln2) return 0;
  // e^x = 2^k e^r, |r| <= ln2 / 2; the series is evaluated in double
  double k = std::nearbyint((double)x * 1.4426950408889634074);
  double r = (double)x - k * 0.69314718055994530942;
  // The Taylor series up to r^7 in nested form. With |r| at most 0.347 the first term left out,
  // r^8 / 40320, is below 6e-9.
  double p = 1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720 + r * (1.0 / 5040)))))));
  // Scaling goes through the exponent in one step. Near the upper limit k can be 1024, where 2^k
  // alone would overflow although p * 2^k still fits. For x = 1 this gives 1.35914 * 2 = 2.71828.
  return (double)std::ldexp(p, (int)k);
}

// Returns the natural log of the absolute value of the gamma function. Working in logs keeps large
// arguments finite: gamma(200) does not fit in a double, but its log is about 857.9.
double taMath_double::lgamma(double xx) {
  // Lanczos approximation, g = 7, n = 9
  static const double c[9] = {0.99999999999980993, 676.5203681218851, -1259.1392167224028,
                              771.32342877765313, -176.61502916214059, 12.507343278686905,
                              -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
  double x = xx;
  // The series is meant for arguments from 0.5 up, so smaller ones use the reflection formula
  // gamma(x) * gamma(1 - x) = pi / sin(pi x). As 1 - x is then above 0.5, the recursion goes one
  // level deep: 0.25 is computed from 0.75.
  if (x < 0.5) return (double)(std::log(3.14159265358979323846 / std::fabs(std::sin(3.14159265358979323846 * x))) - lgamma((double)(1.0 - x)));
  // The series yields gamma(x + 1), so the argument is shifted down by one first.
  x -= 1.0;
  double a = c[0];
  // This is x + g + 0.5 with g = 7; it has to match the coefficient table, which holds for that g
  // only.
  double t = x + 7.5;
  for (int i = 1; i < 9; ++i) a += c[i] / (x + i);
  // The first constant is half the log of 2 pi. The power and the exponential of the formula
  // appear here as a product with log(t) and a subtraction of t.
  return (double)(0.91893853320467274178 + (x + 0.5) * std::log(t) - t + std::log(a));
}

double taMath_double::gauss_dev(int thr_no) { return (double)Random::Gauss(1.0, thr_no); }

// The raw pointer forms pass their arguments on unchecked, so v must point to at least n values,
// and what an empty vector yields is decided in ta_math_t.
double taMath_double::vec_sum(const double* v, int n) { return ta_math_t::sum(v, n); }
double taMath_double::vec_prod(const double* v, int n) { return ta_math_t::prod(v, n); }
double taMath_double::vec_mean(const double* v, int n) { return ta_math_t::mean(v, n); }
double taMath_double::vec_var(const double* v, int n) { return ta_math_t::var(v, n); }
double taMath_double::vec_std_dev(const double* v, int n) { return ta_math_t::std_dev(v, n); }
double taMath_double::vec_sem(const double* v, int n) { return ta_math_t::sem(v, n); }
double taMath_double::vec_ss_mean(const double* v, int n) { return ta_math_t::ss_mean(v, n); }
double taMath_double::vec_ss_len(const double* v, int n) { return ta_math_t::ss_len(v, n); }
// idx is a reference, so callers of this form must supply a variable even when they want just the
// value.
double taMath_double::vec_max(const double* v, int n, int& idx) { return ta_math_t::max(v, n, idx); }
double taMath_double::vec_min(const double* v, int n, int& idx) { return ta_math_t::min(v, n, idx); }
double taMath_double::vec_abs_max(const double* v, int n, int& idx) { return ta_math_t::abs_max(v, n, idx); }
double taMath_double::vec_abs_min(const double* v, int n, int& idx) { return ta_math_t::abs_min(v, n, idx); }
double taMath_double::vec_median(const double* v, int n) { return ta_math_t::median(v, n); }
double taMath_double::vec_mode(const double* v, int n) { return ta_math_t::mode(v, n); }
double taMath_double::vec_quantile(const double* v, int n, double prop) { return ta_math_t::quantile(v, n, prop); }
int taMath_double::vec_count(const double* v, int n, const Relation& rel) { return ta_math_t::count(v, n, rel); }
double taMath_double::vec_kwta(const double* v, int n, int k, bool descending) { return ta_math_t::kwta(v, n, k, descending); }
double taMath_double::vec_aggregate(const double* v, int n, const Aggregate& agg) { return ta_math_t::aggregate(v, n, agg); }

// The array and matrix forms of vec_dist below end here, so a change to the metric handling
// reaches all three.
double taMath_double::vec_dist(const double* a, const double* b, int n, DistMetric metric, bool norm, double tolerance) {
  return ta_math_t::dist(a, b, n, metric, norm, tolerance);
}
// These fix the metric by name and go straight to its template function, without passing through
// vec_dist.
double taMath_double::vec_sum_squares(const double* a, const double* b, int n, bool norm, double tol) { return ta_math_t::sum_squares(a, b, n, norm, tol); }
double taMath_double::vec_euc_dist(const double* a, const double* b, int n, bool norm, double tol) { return ta_math_t::euc_dist(a, b, n, norm, tol); }
double taMath_double::vec_hamming_dist(const double* a, const double* b, int n, bool norm, double tol) { return ta_math_t::hamming(a, b, n, norm, tol); }
double taMath_double::vec_covar(const double* a, const double* b, int n) { return ta_math_t::covar(a, b, n); }
double taMath_double::vec_correl(const double* a, const double* b, int n) { return ta_math_t::correl(a, b, n); }
double taMath_double::vec_inner_prod(const double* a, const double* b, int n, bool norm) { return ta_math_t::inner_prod(a, b, n, norm); }
double taMath_double::vec_cross_entropy(const double* a, const double* b, int n, bool norm) { return ta_math_t::cross_entropy(a, b, n, norm); }

// The normalisers rewrite v in place and return the template's bool unchanged.
bool taMath_double::vec_norm_len(double* v, int n, double len) { return ta_math_t::norm_len(v, n, len); }
bool taMath_double::vec_norm_sum(double* v, int n, double sum, double min_val) { return ta_math_t::norm_sum(v, n, sum, min_val); }
bool taMath_double::vec_norm_max(double* v, int n, double max) { return ta_math_t::norm_max(v, n, max); }
bool taMath_double::vec_norm_abs_max(double* v, int n, double max) { return ta_math_t::norm_abs_max(v, n, max); }
void taMath_double::vec_threshold(double* v, int n, double thresh, double low, double high) { ta_math_t::threshold(v, n, thresh, low, high); }
void taMath_double::vec_threshold_low(double* v, int n, double thresh, double low) { ta_math_t::threshold_low(v, n, thresh, low); }
void taMath_double::vec_threshold_high(double* v, int n, double thresh, double high) { ta_math_t::threshold_high(v, n, thresh, high); }
void taMath_double::vec_simple_math(double* v, int n, const SimpleMathSpec& sm) { ta_math_t::simple_math(v, n, sm); }
void taMath_double::vec_add_scalar(double* v, int n, double s) { for (int i = 0; i < n; ++i) v[i] += s; }
void taMath_double::vec_mult_scalar(double* v, int n, double s) { for (int i = 0; i < n; ++i) v[i] *= s; }
void taMath_double::vec_div_scalar(double* v, int n, double s) {
  // A zero divisor leaves the whole vector as it was, unlike vec_div_els, which writes 0 for the
  // elements concerned.
  if (s == 0) return;
  for (int i = 0; i < n; ++i) v[i] /= s;
}
// The element-wise forms write their result into a and only read b; both must hold at least n
// values.
void taMath_double::vec_add(double* a, const double* b, int n) { for (int i = 0; i < n; ++i) a[i] += b[i]; }
void taMath_double::vec_sub(double* a, const double* b, int n) { for (int i = 0; i < n; ++i) a[i] -= b[i]; }
void taMath_double::vec_mult_els(double* a, const double* b, int n) { for (int i = 0; i < n; ++i) a[i] *= b[i]; }
void taMath_double::vec_div_els(double* a, const double* b, int n) {
  // Dividing {6, 5} by {3, 0} gives {2, 0}: the zero divisor affects its own element only.
  for (int i = 0; i < n; ++i) a[i] = b[i] != 0 ? a[i] / b[i] : 0;
}

double taMath_double::vec_aggregate(const double_Array* v, const Aggregate& agg) {
  // A missing vector gives -1 for the two FIND operations, where 0 could be taken for the first
  // position, and 0 for the other operations.
  if (!v) return agg.op == Aggregate::FIND_FIRST || agg.op == Aggregate::FIND_LAST ? -1 : 0;
  return vec_aggregate(v->el(), v->size, agg);
}

double taMath_double::vec_dist(const double_Array* a, const double_Array* b, DistMetric metric, bool norm, double tolerance) {
  // A missing vector gives 0, which a distance metric also gives for equal vectors, so a caller
  // that must tell them apart has to test for null itself.
  if (!a || !b) return 0;
  // Different lengths are reported but do not stop the call: with 5 and 3 values, the first 3 of
  // each are compared.
  if (a->size != b->size)
    taMisc::Warning("taMath_double::vec_dist: vectors differ in length:", taString(a->size), "and",
                    taString(b->size), "- using the first", taString(std::min(a->size, b->size)));
  return vec_dist(a->el(), b->el(), std::min(a->size, b->size), metric, norm, tolerance);
}

void taMath_double::vec_fm_ints(double_Array* dst, const int_Array* src) {
  if (!dst) return;
  // A missing source empties the destination, so no old values are left to be mistaken for copied
  // ones.
  if (!src) { dst->SetSize(0); return; }
  // Sized before the loop, because FastEl is used to write into elements that must already exist.
  dst->SetSize(src->size);
  for (int i = 0; i < src->size; ++i) dst->FastEl(i) = (double)src->FastEl(i);
}

double taMath_double::vec_aggregate(const double_Matrix* m, const Aggregate& agg) {
  if (!m) return agg.op == Aggregate::FIND_FIRST || agg.op == Aggregate::FIND_LAST ? -1 : 0;
  // Treats the matrix as one flat vector of all its values, whatever its dimensions.
  return vec_aggregate(m->el, m->size, agg);
}

double taMath_double::vec_dist(const double_Matrix* a, const double_Matrix* b, DistMetric metric, bool norm, double tolerance) {
  if (!a || !b) return 0;
  // Only the total sizes are compared, so a 2 by 3 and a 3 by 2 matrix are matched in storage
  // order without a warning.
  if (a->size != b->size)
    taMisc::Warning("taMath_double::vec_dist: matrices differ in size:", taString(a->size), "and",
                    taString(b->size), "- using the first", taString(std::min(a->size, b->size)));
  return vec_dist(a->el, b->el, std::min(a->size, b->size), metric, norm, tolerance);
}

void taMath_double::vec_fm_ints(double_Matrix* dst, const int_Matrix* src) {
  if (!dst) return;
  // One dimension of length 0, the matrix counterpart of an emptied array.
  if (!src) { dst->SetGeom(1, 0); return; }
  // The copy must not run if the destination could not take the source's shape, since el would
  // then not be known to hold src->size values.
  if (!dst->SetGeomN(src->geom)) return;
  // Both matrices now have the same geometry, so one flat index addresses the same cell in each.
  for (int i = 0; i < src->size; ++i) dst->el[i] = (double)src->el[i];
}

// The text names this class's function, so that the shared template can tell which caller a
// message concerns.
bool taMath_double::mat_mult(double_Matrix* dst, const double_Matrix* a, const double_Matrix* b) { return ta_math_t::mat_mult(dst, a, b, "taMath_double::mat_mult:"); }
bool taMath_double::mat_transpose(double_Matrix* dst, const double_Matrix* src) { return ta_math_t::mat_transpose(dst, src, "taMath_double::mat_transpose:"); }
bool taMath_double::mat_frame_aggregate(double_Matrix* dst, const double_Matrix* src, const Aggregate& agg) {
  return ta_math_t::mat_frame_aggregate(dst, src, agg, "taMath_double::mat_frame_aggregate:");
}

// Fills m with the product of two one-dimensional Gaussians, one for each axis. The values are not
// scaled to sum to 1: with odd sizes the centre cell is exactly 1.
void taMath_double::vec_kern2d_gauss(double_Matrix* m, int sx, int sy, double sig_x, double sig_y) {
  if (!m) return;
  // Negative sizes count as 0 and give an empty kernel.
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  if (!m->SetGeom(2, sx, sy)) return;
  // The centre lies midway between the first and last cell: at index 2 for a size of 5, and at
  // 1.5, between two cells, for a size of 4.
  const double cx = 0.5 * (sx - 1), cy = 0.5 * (sy - 1);
  // x varies fastest in storage, so cell (x, y) is at y * sx + x. In a 3 by 3 kernel with both
  // sigmas 1, a corner is exp(-0.5) * exp(-0.5), about 0.368.
  for (int y = 0; y < sy; ++y)
    for (int x = 0; x < sx; ++x)
      m->el[y * sx + x] = (double)((double)gauss_den_nonorm((double)(x - cx), sig_x) * (double)gauss_den_nonorm((double)(y - cy), sig_y));
}
