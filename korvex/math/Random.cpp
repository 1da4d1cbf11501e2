/*
 * Turns uniform 53-bit draws into the supported distributions and computes the matching densities.
 * Gen and Density switch on type and hand the parameters to the static functions, which can also
 * be called alone. Gamma is built on Gauss, and Beta on two Gamma draws, all passing thr_no down
 * so that one generator supplies the whole sequence. Several methods reject candidates, so the
 * number of uniforms used per result varies; changing the order or number of draws changes every
 * later result from the same seed.
 */
#include "Random.h"

#include "MTRnd.h"
#include "taMath_double.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(Random, taOBase, "random number distribution: type, mean, var (spread) and par (second parameter)", "INLINE") {
  // These numbers must equal those of the Type enum in the header.
  reg.Enum<Random::Type>("Type", {
    {"UNIFORM", 0, "uniform over mean +/- var"},
    {"BINOMIAL", 1, "binomial with par trials of probability var, plus mean"},
    {"POISSON", 2, "poisson with rate var, plus mean"},
    {"GAMMA", 3, "gamma with shape par and scale var, plus mean"},
    {"GAUSSIAN", 4, "normal with standard deviation var around mean"},
    {"BETA", 5, "beta with a = var and b = par, plus mean"},
    {"NONE", 6, "no randomness: the mean"}});
  reg.Member(&Random::type, "type", "", "type of random variable to generate");
  reg.Member(&Random::mean, "mean", "", "mean of random distribution");
  reg.Member(&Random::var, "var", "CONDSHOW_OFF_type:NONE", "spread of the distribution: half-range for UNIFORM, standard deviation for GAUSSIAN, the parameter of the others");
  reg.Member(&Random::par, "par", "CONDSHOW_ON_type:GAMMA,BINOMIAL,BETA", "extra parameter: trials (BINOMIAL), shape (GAMMA), b (BETA)");
  reg.Method(&Random::Gen, "Gen", "", "generate a random variable according to the current parameters", {"thr_no"}, {"-1"});
  reg.Method(&Random::Density, "Density", "", "the density (probability) of the distribution at x", {"x"});
  reg.StaticMethod(&Random::ZeroOne, "ZeroOne", "", "uniform number in [0, 1)", {"thr_no"}, {"-1"});
  reg.StaticMethod(&Random::UniformMinMax, "UniformMinMax", "", "uniform number in [min, max)", {"min", "max", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::UniformMeanRange, "UniformMeanRange", "", "uniform number in mean +/- range", {"mean", "range", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::IntZeroN, "IntZeroN", "", "uniform integer in 0 .. n-1 (0 when n <= 0)", {"n", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::IntMinMax, "IntMinMax", "", "uniform integer in min .. max-1", {"min", "max", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::IntMeanRange, "IntMeanRange", "", "uniform integer in mean-range .. mean+range", {"mean", "range", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::BoolProb, "BoolProb", "", "true with probability p", {"p", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::Binom, "Binom", "", "binomial: successes in n trials of probability p", {"n", "p", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::Poisson, "Poisson", "", "poisson count with mean l", {"l", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::Gamma, "Gamma", "", "gamma with shape k and scale theta", {"k", "theta", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::Gauss, "Gauss", "", "normal with mean 0 and standard deviation stdev", {"stdev", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::Beta, "Beta", "", "beta with parameters a and b", {"a", "b", "thr_no"}, {"-1"});
  reg.StaticMethod(&Random::UniformDen, "UniformDen", "", "uniform density at x for 0 +/- range", {"x", "range"});
  reg.StaticMethod(&Random::BinomDen, "BinomDen", "", "binomial probability of j in n trials", {"n", "j", "p"});
  reg.StaticMethod(&Random::PoissonDen, "PoissonDen", "", "poisson probability of j", {"j", "l"});
  reg.StaticMethod(&Random::GammaDen, "GammaDen", "", "gamma density at x", {"x", "k", "theta"});
  reg.StaticMethod(&Random::GaussDen, "GaussDen", "", "normal density at x", {"x", "stdev"});
  reg.StaticMethod(&Random::BetaDen, "BetaDen", "", "beta density at x", {"x", "a", "b"});
}

namespace {
inline double U(int thr_no) { return MTRnd::GetRnd(thr_no)->genrand_res53(); }
}  // namespace

double Random::ZeroOne(int thr_no) { return U(thr_no); }

double Random::UniformMinMax(double min, double max, int thr_no) {
  return min + (max - min) * U(thr_no);
}

// Maps u from [0, 1) to [-1, 1) first: mean 1, range 2 and u = 0.75 give 2.
double Random::UniformMeanRange(double mean, double range, int thr_no) {
  return mean + range * (2.0 * U(thr_no) - 1.0);
}

int Random::IntZeroN(int n, int thr_no) { return n <= 0 ? 0 : (int)MTRnd::IntZeroN(n, thr_no); }

// The upper bound is excluded: 3, 7 gives 3 .. 6. An empty interval gives min.
int Random::IntMinMax(int min, int max, int thr_no) { return min + IntZeroN(max - min, thr_no); }

// Both ends are included, hence the + 1: mean 10, range 2 draws 0 .. 4 and returns 8 .. 12.
int Random::IntMeanRange(int mean, int range, int thr_no) {
  return mean + IntZeroN(2 * range + 1, thr_no) - range;
}

// As u stays below 1, p = 0 is never true and p = 1 always is.
bool Random::BoolProb(double p, int thr_no) { return U(thr_no) < p; }

double Random::Gauss(double stdev, int thr_no) {
  MTRnd* r = MTRnd::GetRnd(thr_no);
  double u, v, s;
  // Picks a point in the square and keeps it only inside the unit circle, about 79% of the time.
  // The centre is refused too, because s = 0 would break both the log and the division below.
  do {
    u = 2.0 * r->genrand_res53() - 1.0;
    v = 2.0 * r->genrand_res53() - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  return stdev * u * std::sqrt(-2.0 * std::log(s) / s);
}

int Random::Poisson(double l, int thr_no) {
  // Written as a negated test so that NaN also returns 0.
  if (!(l > 0.0)) return 0;
  MTRnd* r = MTRnd::GetRnd(thr_no);
  if (l < 12.0) {
    // multiply uniforms until the product falls below e^-l
    const double lim = std::exp(-l);
    // Starts at -1 so that a first uniform at or below the limit counts as 0. For l = 1 the limit
    // is about 0.368; draws 0.8, 0.6, 0.5 give products 0.8, 0.48, 0.24 and the result 2.
    int k = -1;
    double p = 1.0;
    do { ++k; p *= r->genrand_res53(); } while (p > lim);
    return k;
  }
  // rejection from a Lorentzian envelope
  const double sq = std::sqrt(2.0 * l), alxm = std::log(l);
  // The log of the Poisson weight at l, without the e^-l term, which cancels in the ratio taken
  // below.
  const double g = l * alxm - taMath_double::lgamma(l + 1.0);
  double em, t, y;
  do {
    // The tangent of a uniform angle gives a Lorentzian deviate, centred on l and scaled by sq.
    // Its tail reaches below 0, where no count exists, so those are redrawn before the floor.
    do {
      y = std::tan(taMath_double::pi * r->genrand_res53());
      em = sq * y + l;
    } while (em < 0.0);
    em = std::floor(em);
    // The acceptance ratio of the Poisson weight at em to the envelope; the factor 1 + y * y
    // undoes the Lorentzian's own density.
    t = 0.9 * (1.0 + y * y) * std::exp(em * alxm - taMath_double::lgamma(em + 1.0) - g);
  } while (r->genrand_res53() > t);
  return (int)em;
}

int Random::Binom(int n, double p, int thr_no) {
  if (n <= 0 || !(p > 0.0)) return 0;
  if (p >= 1.0) return n;
  // Counts failures instead, so the code below sees p of at most 0.5: n = 10, p = 0.8 becomes 10 -
  // Binom(10, 0.2). The recursion goes one level deep.
  if (p > 0.5) return n - Binom(n, 1.0 - p, thr_no);
  MTRnd* r = MTRnd::GetRnd(thr_no);
  // For small n, one uniform per trial is simple and exact.
  if (n < 25) {
    int k = 0;
    for (int i = 0; i < n; ++i) if (r->genrand_res53() < p) ++k;
    return k;
  }
  const double am = n * p;
  if (am < 1.0) {
    // few successes: count events of a unit-rate process within the expected time
    const double g = std::exp(-am);
    double t = 1.0;
    int j;
    // With am = 0.5 the limit is about 0.607; draws 0.9 and 0.5 give 0.9, then 0.45, so j = 1. If
    // the loop ends without a break, j is n + 1 and the return caps it at n.
    for (j = 0; j <= n; ++j) {
      t *= r->genrand_res53();
      if (t < g) break;
    }
    return j <= n ? j : n;
  }
  // rejection from a Lorentzian envelope
  const double en = n, oldg = taMath_double::lgamma(en + 1.0);
  const double pc = 1.0 - p, plog = std::log(p), pclog = std::log(pc);
  const double sq = std::sqrt(2.0 * am * pc);
  double em, t, y;
  do {
    // Redraws until the floor will lie in 0 .. n, which keeps both lgamma arguments below at 1 or
    // more.
    do {
      y = std::tan(taMath_double::pi * r->genrand_res53());
      em = sq * y + am;
    } while (em < 0.0 || em >= en + 1.0);
    em = std::floor(em);
    // The binomial probability at em, summed in logs so that large factorials cannot overflow,
    // divided by the envelope's density.
    t = 1.2 * sq * (1.0 + y * y) *
        std::exp(oldg - taMath_double::lgamma(em + 1.0) - taMath_double::lgamma(en - em + 1.0) +
                 em * plog + (en - em) * pclog);
  } while (r->genrand_res53() > t);
  return (int)em;
}

double Random::Gamma(double k, double theta, int thr_no) {
  if (!(k > 0.0) || !(theta > 0.0)) return 0.0;
  MTRnd* r = MTRnd::GetRnd(thr_no);
  if (k < 1.0) {
    // boost: Gamma(k) = Gamma(k + 1) * U^(1/k)
    double g = Gamma(k + 1.0, theta, thr_no);
    // The inner draw must come before this uniform to keep the sequence. For k = 0.5 the factor is
    // the uniform squared.
    return g * std::pow(r->genrand_res53(), 1.0 / k);
  }
  // Marsaglia and Tsang's squeeze method
  const double d = k - 1.0 / 3.0, c = 1.0 / std::sqrt(9.0 * d);
  for (;;) {
    double x = Gauss(1.0, thr_no);
    double v = 1.0 + c * x;
    // The cube must be positive, since its log is taken below.
    if (v <= 0.0) continue;
    v = v * v * v;
    double u = r->genrand_res53();
    // A cheap bound that accepts most candidates without a log; the exact test follows for the
    // rest.
    if (u < 1.0 - 0.0331 * x * x * x * x) return d * v * theta;
    if (u > 0.0 && std::log(u) < 0.5 * x * x + d * (1.0 - v + std::log(v))) return d * v * theta;
  }
}

// The share of one gamma draw in the sum of two with equal scale. A non-positive a gives 0, and a
// non-positive b with positive x gives 1.
double Random::Beta(double a, double b, int thr_no) {
  double x = Gamma(a, 1.0, thr_no);
  double y = Gamma(b, 1.0, thr_no);
  return (x + y > 0.0) ? x / (x + y) : 0.0;
}

// Half-open like the draw: range 2 gives 0.25 over [-2, 2).
double Random::UniformDen(double x, double range) {
  if (!(range > 0.0)) return 0.0;
  return (x >= -range && x < range) ? 0.5 / range : 0.0;
}

double Random::BinomDen(int n, int j, double p) {
  if (n < 0 || j < 0 || j > n || p < 0.0 || p > 1.0) return 0.0;
  // The two certain cases are settled first, because 0 * log(0) would give NaN in the formula.
  // Otherwise n = 4, j = 2, p = 0.5 gives 0.375.
  if (p == 0.0) return j == 0 ? 1.0 : 0.0;
  if (p == 1.0) return j == n ? 1.0 : 0.0;
  return std::exp(taMath_double::lgamma(n + 1.0) - taMath_double::lgamma(j + 1.0) -
                  taMath_double::lgamma(n - j + 1.0) + j * std::log(p) + (n - j) * std::log(1.0 - p));
}

double Random::PoissonDen(int j, double l) {
  if (j < 0) return 0.0;
  // A rate that is not positive puts all probability on 0, as Poisson does when drawing.
  if (!(l > 0.0)) return j == 0 ? 1.0 : 0.0;
  return std::exp(j * std::log(l) - l - taMath_double::lgamma(j + 1.0));
}

double Random::GammaDen(double x, double k, double theta) {
  if (!(k > 0.0) || !(theta > 0.0) || x < 0.0) return 0.0;
  // Answered apart to keep log(0) out of the formula.
  if (x == 0.0) return k == 1.0 ? 1.0 / theta : 0.0;
  return std::exp((k - 1.0) * std::log(x) - x / theta - taMath_double::lgamma(k) - k * std::log(theta));
}

double Random::GaussDen(double x, double stdev) {
  if (!(stdev > 0.0)) return 0.0;
  return std::exp(-0.5 * x * x / (stdev * stdev)) / (stdev * std::sqrt(2.0 * taMath_double::pi));
}

double Random::BetaDen(double x, double a, double b) {
  // The end points return 0 before either log can meet 0. Inside, x = 0.5 with a = b = 2 gives
  // 1.5.
  if (!(a > 0.0) || !(b > 0.0) || x <= 0.0 || x >= 1.0) return 0.0;
  return std::exp((a - 1.0) * std::log(x) + (b - 1.0) * std::log(1.0 - x) + taMath_double::lgamma(a + b) -
                  taMath_double::lgamma(a) - taMath_double::lgamma(b));
}

double Random::Gen(int thr_no) const {
  switch (type) {
    case UNIFORM: return UniformMeanRange(mean, var, thr_no);
    // The cast truncates par, so 9.9 means 9 trials.
    case BINOMIAL: return mean + Binom((int)par, var, thr_no);
    case POISSON: return mean + Poisson(var, thr_no);
    case GAMMA: return mean + Gamma(par, var, thr_no);
    case GAUSSIAN: return mean + Gauss(var, thr_no);
    case BETA: return mean + Beta(var, par, thr_no);
    case NONE: return mean;
  }
  return mean;
}

// Only UNIFORM has a block path; other types go through Gen one by one, since their draws per
// value can vary.
void Random::GenArray(float* out, int n, int thr_no) const {
  if (n <= 0) return;
  if (type == NONE) {
    std::fill(out, out + n, (float)mean);
    return;
  }
  if (type != UNIFORM) {
    for (int i = 0; i < n; ++i) out[i] = (float)Gen(thr_no);
    return;
  }
  MTRnd* g = MTRnd::GetRnd(thr_no);
  constexpr int kChunk = 512;
  double u[kChunk];
  const double m = mean, r = var;
  // n = 1000 takes blocks of 512 and 488, so the stack buffer stays fixed in size.
  for (int st = 0; st < n; st += kChunk) {
    const int k = std::min(kChunk, n - st);
    g->fill_res53(u, k);
    // Must keep the same arithmetic as the single draw, in double until the final cast, for the
    // results to match.
    for (int i = 0; i < k; ++i) out[st + i] = (float)(m + r * (2.0 * u[i] - 1.0));   // UniformMeanRange
  }
}

// Since mean is an offset, it is subtracted before the density is taken. Discrete types round the
// difference to the nearest count, so 2.9999 is treated as 3.
double Random::Density(double x) const {
  switch (type) {
    case UNIFORM: return UniformDen(x - mean, var);
    case BINOMIAL: return BinomDen((int)par, (int)std::lround(x - mean), var);
    case POISSON: return PoissonDen((int)std::lround(x - mean), var);
    case GAMMA: return GammaDen(x - mean, par, var);
    case GAUSSIAN: return GaussDen(x - mean, var);
    case BETA: return BetaDen(x - mean, var, par);
    case NONE: return x == mean ? 1.0 : 0.0;
  }
  return 0.0;
}
