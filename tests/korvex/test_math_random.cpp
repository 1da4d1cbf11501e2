/*
 * Checks a Mersenne Twister generator and the distributions drawn from it against known outputs,
 * closed formulas and sample statistics. Static calls such as InitSeeds and GenRandInt32 work on
 * generators shared by the whole process, and -1 picks the one for the current thread number, so a
 * test that depends on a sequence seeds first and seeds again to replay it. Block draws are
 * compared with single draws from the same state, and one further draw shows whether both used up
 * equally many numbers.
 */
#include <gtest/gtest.h>

#include "MTRnd.h"
#include "Random.h"
#include "RandomSpec.h"
#include "RndSeed.h"
#include "int_Array.h"
#include "taMsgSink.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The expected numbers are the opening outputs of the standard 32-bit MT19937 for seed 5489 and
// for the four-word key, so a change to seeding or tempering shows at once.
TEST(MathMTRnd, KnownAnswersFromPublishedSequences) {
  MTRnd a(5489u);
  const uint32_t seeded[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
  for (uint32_t v : seeded) EXPECT_EQ(a.genrand_int32(), v);

  MTRnd b;
  const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  b.seed_array(key, 4);
  const uint32_t by_array[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  for (uint32_t v : by_array) EXPECT_EQ(b.genrand_int32(), v);
}

TEST(MathMTRnd, Res53InUnitIntervalAndStateRoundTrip) {
  MTRnd r(11u);
  for (int i = 0; i < 1000; ++i) {
    double u = r.genrand_res53();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  // The state is saved before the draw kept in next, so a generator restored from it must give
  // that same number. A vector one word short must be refused.
  std::vector<uint32_t> st;
  r.GetState(st);
  uint32_t next = r.genrand_int32();
  MTRnd s;
  ASSERT_TRUE(s.SetState(st));
  EXPECT_EQ(s.genrand_int32(), next);
  st.pop_back();
  EXPECT_FALSE(s.SetState(st));
}

// The block forms hand out the very numbers of one call per draw, wherever a block starts in
// the state (an odd offset splits a res53 pair over a refill of the state) and however long.
TEST(MathMTRnd, BlockDrawsEqualOneCallPerDraw) {
  // The state holds 624 words and a res53 draw takes two. After 623 words the first pair takes the
  // last word of one state and the first of the next. From skip 0, 312 doubles use exactly 624
  // words, 311 and 313 fall just short and just past, and 1300 need several refills.
  for (int skip : {0, 1, 623, 624, 625}) {
    for (int n : {1, 2, 311, 312, 313, 1300}) {
      SCOPED_TRACE(testing::Message() << "skip " << skip << " n " << n);
      MTRnd a(9u), b(9u);
      for (int i = 0; i < skip; ++i) (void)a.genrand_int32(), (void)b.genrand_int32();
      std::vector<double> got(n);
      a.fill_res53(got.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], b.genrand_res53()) << i;
      std::vector<uint32_t> ints(n);
      a.fill_int32(ints.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(ints[i], b.genrand_int32()) << i;
      EXPECT_EQ(a.genrand_int32(), b.genrand_int32());   // both stopped at the same place
    }
  }
}

// GenArray against one Gen per element: bit for bit, for the batched type, the one with no
// draw and those drawn one at a time; the generator ends where the single draws leave it.
TEST(MathRandom, GenArrayDrawsWhatGenDraws) {
  struct Case { Random::Type type; double mean, var, par; } cases[] = {
      {Random::UNIFORM, 0.5, 0.25, 0.0}, {Random::UNIFORM, -3.0, 1e-3, 0.0}, {Random::GAUSSIAN, 0.0, 1.0, 0.0},
      {Random::BINOMIAL, 0.0, 0.3, 10.0}, {Random::NONE, 0.7, 5.0, 0.0}};
  Random rnd;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    rnd.type = c.type;
    rnd.mean = c.mean;
    rnd.var = c.var;
    rnd.par = c.par;
    const int n = 1500;   // past the block and chunk sizes
    MTRnd::InitSeeds(41u);
    std::vector<float> got(n);
    rnd.GenArray(got.data(), n, -1);
    // One more draw marks where GenArray left the generator. It must be taken before the reseed
    // below, which rewinds the sequence for the single draws.
    const uint32_t after = MTRnd::GenRandInt32(-1);
    MTRnd::InitSeeds(41u);
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], (float)rnd.Gen(-1)) << i;
    EXPECT_EQ(after, MTRnd::GenRandInt32(-1));
  }
}

TEST(MathMTRnd, DefaultSequenceDoesNotDependOnThreadCount) {
  MTRnd::InitSeeds(777u);
  std::vector<uint32_t> first;
  for (int i = 0; i < 8; ++i) first.push_back(MTRnd::GenRandInt32(-1));

  MTRnd::InitSeeds(777u);
  MTRnd::EnsureThreads(6);
  // drawing on thread generators must not move the default one
  for (int t = 0; t < 6; ++t) MTRnd::GenRandInt32(t);
  std::vector<uint32_t> again;
  for (int i = 0; i < 8; ++i) again.push_back(MTRnd::GenRandInt32(-1));
  EXPECT_EQ(first, again);

  // thread generators are distinct from the default and from each other
  MTRnd::InitSeeds(777u);
  uint32_t d = MTRnd::GenRandInt32(-1), t0 = MTRnd::GenRandInt32(0), t1 = MTRnd::GenRandInt32(1);
  EXPECT_NE(d, t0);
  EXPECT_NE(t0, t1);
  EXPECT_NE(MTRnd::GetRnd(0), MTRnd::GetRnd(-1));
}

TEST(MathMTRnd, WorkerThreadNumberSelectsItsOwnGenerator) {
  MTRnd::SetCurThreadNo(2);
  // -1 means the generator of the current thread number, so here it resolves to number 2. Setting
  // the number back to -1 brings back the default, which later tests in this process count on.
  EXPECT_EQ(MTRnd::GetRnd(-1), MTRnd::GetRnd(2));
  MTRnd::SetCurThreadNo(-1);
  EXPECT_NE(MTRnd::GetRnd(-1), MTRnd::GetRnd(2));
}

TEST(MathMTRnd, PermuteIsAPermutationThatASeedReproduces) {
  auto permuted = [](uint32_t seed) {
    MTRnd::InitSeeds(seed);
    int_Array a;
    a.FillSeqN(30);
    a.Permute();
    return a.vec();
  };
  std::vector<int> p1 = permuted(42u), p2 = permuted(42u), p3 = permuted(43u);
  EXPECT_EQ(p1, p2);
  EXPECT_NE(p1, p3);
  std::vector<int> sorted = p1, ident(30);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 30; ++i) ident[i] = i;
  // Sorting must give back 0 to 29, so no value was lost or repeated. That p1 differs from p3 and
  // from the identity holds for these fixed seeds, not for shuffles in general.
  EXPECT_EQ(sorted, ident);
  EXPECT_NE(p1, ident);
}

TEST(MathRandom, IntZeroNStaysInRangeAndCoversIt) {
  MTRnd::InitSeeds(5u);
  EXPECT_EQ(Random::IntZeroN(0), 0);
  EXPECT_EQ(Random::IntZeroN(-3), 0);
  std::vector<int> hits(7, 0);
  for (int i = 0; i < 7000; ++i) {
    int v = Random::IntZeroN(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    ++hits[v];
  }
  // With 7000 draws over 7 values the spread of one count is about 29 (the root of 7000 * 1/7 *
  // 6/7), so 800 lies nearly seven spreads below 1000.
  for (int h : hits) EXPECT_GT(h, 800);   // about 1000 each
}

TEST(MathRandom, NoneReturnsTheMeanWithoutDrawing) {
  RandomSpec rs;
  rs.type = Random::NONE;
  rs.mean = 0.3;
  rs.var = 5.0;
  MTRnd::InitSeeds(9u);
  std::vector<uint32_t> before, after;
  MTRnd::GetRnd(-1)->GetState(before);
  EXPECT_EQ(rs.Gen(), 0.3);
  MTRnd::GetRnd(-1)->GetState(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ((int)Random::NONE, 6);
  EXPECT_EQ((int)Random::GAUSSIAN, 4);
  EXPECT_EQ((int)Random::UNIFORM, 0);
  RandomSpec def;
  EXPECT_EQ(def.type, Random::UNIFORM);
}

// var and par change their meaning with the type: var is the half-width for UNIFORM, the standard
// deviation for GAUSSIAN, the mean for POISSON, the chance of success for BINOMIAL (par: trials),
// the scale for GAMMA (par: shape) and the first shape for BETA (par: second). GAMMA with 2 and 3
// thus has mean 3 * 2 = 6 and variance 3 * 2 * 2 = 12.
struct MomentCase {
  Random::Type type;
  double mean, var, par;
  double exp_mean, exp_sd, tol_mean, tol_sd;
};

TEST(MathRandom, DrawMomentsWithinStatisticalBounds) {
  const MomentCase cases[] = {
      {Random::UNIFORM, 0.5, 0.5, 1, 0.5, 0.5 / std::sqrt(3.0), 0.01, 0.01},
      {Random::GAUSSIAN, 0.3, 0.5, 1, 0.3, 0.5, 0.015, 0.015},
      {Random::POISSON, 0.0, 3.0, 1, 3.0, std::sqrt(3.0), 0.05, 0.05},
      {Random::POISSON, 0.0, 40.0, 1, 40.0, std::sqrt(40.0), 0.2, 0.2},
      {Random::BINOMIAL, 0.0, 0.3, 10, 3.0, std::sqrt(2.1), 0.05, 0.05},
      {Random::BINOMIAL, 0.0, 0.4, 200, 80.0, std::sqrt(48.0), 0.3, 0.2},
      {Random::GAMMA, 0.0, 2.0, 3, 6.0, std::sqrt(12.0), 0.1, 0.1},
      {Random::BETA, 0.0, 2.0, 3, 0.4, 0.2, 0.01, 0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << (int)c.type << " var " << c.var << " par " << c.par);
    Random r;
    r.type = c.type;
    r.mean = c.mean;
    r.var = c.var;
    r.par = c.par;
    MTRnd::InitSeeds(1234u);
    const int n = 40000;
    double s = 0, ss = 0;
    for (int i = 0; i < n; ++i) {
      double v = r.Gen();
      s += v;
      ss += v * v;
    }
    // The spread is the root of the mean square less m * m. Over 40000 draws the mean's own error
    // is sd / 200, so GAUSSIAN's 0.0025 fits six times into its tolerance of 0.015.
    double m = s / n, sd = std::sqrt(ss / n - m * m);
    EXPECT_NEAR(m, c.exp_mean, c.tol_mean);
    EXPECT_NEAR(sd, c.exp_sd, c.tol_sd);
  }
}

TEST(MathRandom, UniformStaysWithinMeanPlusMinusVar) {
  Random r;
  r.type = Random::UNIFORM;
  r.mean = 0.5;
  r.var = 0.5;
  MTRnd::InitSeeds(3u);
  for (int i = 0; i < 5000; ++i) {
    double v = r.Gen();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

TEST(MathRandom, DensitiesMatchTheirFormulas) {
  Random r;
  r.type = Random::GAUSSIAN;
  r.mean = 1.0;
  r.var = 0.5;
  EXPECT_NEAR(r.Density(1.0), 1.0 / (0.5 * std::sqrt(2 * M_PI)), 1e-12);
  EXPECT_NEAR(r.Density(1.5), std::exp(-0.5) / (0.5 * std::sqrt(2 * M_PI)), 1e-12);
  r.type = Random::UNIFORM;
  EXPECT_DOUBLE_EQ(r.Density(0.6), 1.0);   // 1 / (2 * 0.5)
  EXPECT_DOUBLE_EQ(r.Density(2.0), 0.0);
  // By hand: 3^2 / 2! = 4.5 times e^-3; 6 ways to pick 2 of 4, each with chance 1/16; 6 * 0.5 *
  // 0.5 = 1.5.
  EXPECT_NEAR(Random::PoissonDen(2, 3.0), 4.5 * std::exp(-3.0), 1e-12);
  EXPECT_NEAR(Random::BinomDen(4, 2, 0.5), 6.0 / 16.0, 1e-12);
  EXPECT_NEAR(Random::BetaDen(0.5, 2, 2), 1.5, 1e-9);
  EXPECT_NEAR(Random::GammaDen(2.0, 2.0, 1.0), 2.0 * std::exp(-2.0), 1e-12);
  r.type = Random::NONE;
  EXPECT_EQ(r.Density(1.0), 1.0);
  EXPECT_EQ(r.Density(1.1), 0.0);
}

TEST(MathRandom, DegenerateParametersGiveZeroNotACrash) {
  MTRnd::InitSeeds(1u);
  EXPECT_EQ(Random::Poisson(0.0), 0);
  EXPECT_EQ(Random::Poisson(-2.0), 0);
  EXPECT_EQ(Random::Binom(0, 0.5), 0);
  EXPECT_EQ(Random::Binom(5, 1.0), 5);
  EXPECT_EQ(Random::Gamma(0.0, 1.0), 0.0);
  EXPECT_EQ(Random::Gauss(0.0), 0.0);
  EXPECT_EQ(Random::GaussDen(0.0, 0.0), 0.0);
}

TEST(MathRndSeed, OldSeedReplaysTheDraws) {
  RndSeed rs;
  rs.Init(99);
  std::vector<uint32_t> a, b;
  for (int i = 0; i < 5; ++i) a.push_back(MTRnd::GenRandInt32());
  rs.OldSeed();
  for (int i = 0; i < 5; ++i) b.push_back(MTRnd::GenRandInt32());
  EXPECT_EQ(a, b);

  taMsgCapture cap;
  // Ten words are no full generator state, so OldSeed must report it and change nothing. The
  // capture above is already in place to count that one error.
  rs.seed.SetSize(10);
  std::vector<uint32_t> before, after;
  MTRnd::GetRnd(-1)->GetState(before);
  rs.OldSeed();
  MTRnd::GetRnd(-1)->GetState(after);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(before, after);   // a bad seed leaves the generator alone
}
