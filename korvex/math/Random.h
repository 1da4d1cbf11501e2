#pragma once
// Random: a random distribution (type, mean, var, par) and the static draws and densities
// behind it. Every draw comes from MTRnd: the generator of thread thr_no, -1 for the default
// (or the calling worker's own, see MTRnd). Nothing is cached between draws, so a draw is
// safe from any thread that uses its own generator, and saving a generator's state replays
// its draws exactly.
//
// What the parameters mean per type (var is the spread, never squared):
//   UNIFORM   mean + var * (2u - 1): uniform over [mean - var, mean + var)
//   BINOMIAL  mean + Binom(n = par, p = var)
//   POISSON   mean + Poisson(lambda = var)
//   GAMMA     mean + Gamma(shape = par, scale = var)
//   GAUSSIAN  mean + var * z: normal with standard deviation var
//   BETA      mean + Beta(a = var, b = par)
//   NONE      the mean itself, with no draw
// Gaussian deviates use Marsaglia's polar method on two uniform draws of 53 bits; the pair's
// second deviate is dropped rather than kept, for the reason above.

#include "taOBase.h"

class Random : public taOBase {
 public:
  enum Type {
    UNIFORM = 0,
    BINOMIAL = 1,
    POISSON = 2,
    GAMMA = 3,
    GAUSSIAN = 4,
    BETA = 5,
    NONE = 6,
  };

  Type type;     // the distribution
  double mean;   // added to every draw; NONE returns it alone
  double var;    // spread: half-range (UNIFORM), standard deviation (GAUSSIAN), see above
  double par;    // second parameter: trials (BINOMIAL), shape (GAMMA), b (BETA)

  // one draw from this distribution
  double Gen(int thr_no = -1) const;
  // out[i] = (float)Gen(thr_no) for i = 0 .. n-1: the same draws in the same order, the
  // generator looked up once and uniform draws taken a block at a time
  void GenArray(float* out, int n, int thr_no = -1) const;
  // the density (probability for the discrete types) of this distribution at x
  double Density(double x) const;

  // --- draws
  static double ZeroOne(int thr_no = -1);                        // uniform in [0, 1)
  static double UniformMinMax(double min, double max, int thr_no = -1);
  static double UniformMeanRange(double mean, double range, int thr_no = -1);
  static int IntZeroN(int n, int thr_no = -1);                   // [0, n); 0 when n <= 0
  static int IntMinMax(int min, int max, int thr_no = -1);       // [min, max)
  static int IntMeanRange(int mean, int range, int thr_no = -1); // [mean - range, mean + range]
  static bool BoolProb(double p, int thr_no = -1);               // true with probability p
  static int Binom(int n, double p, int thr_no = -1);
  static int Poisson(double l, int thr_no = -1);
  static double Gamma(double k, double theta, int thr_no = -1);  // shape k, scale theta
  static double Gauss(double stdev, int thr_no = -1);            // mean 0
  static double Beta(double a, double b, int thr_no = -1);

  // --- densities
  static double UniformDen(double x, double range);              // centred on 0
  static double BinomDen(int n, int j, double p);
  static double PoissonDen(int j, double l);
  static double GammaDen(double x, double k, double theta);
  static double GaussDen(double x, double stdev);
  static double BetaDen(double x, double a, double b);

  TA_SIMPLE_BASEFUNS(Random, taOBase);
 private:
  void Initialize() { type = UNIFORM; mean = 0; var = 1; par = 1; }
  void Destroy() {}
};
