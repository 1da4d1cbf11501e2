/*
 * Checks scalar math, vector operations and the small specification objects that select an
 * operation or a comparison, with expected values worked out by hand or taken from the standard
 * library. Vectors are filled from text and used again further down, so the order of steps counts:
 * normalizing v in place comes after the reads of its original values.
 */
#include <gtest/gtest.h>

#include "Aggregate.h"
#include "Relation.h"
#include "SimpleMathSpec.h"
#include "float_Array.h"
#include "taMath_double.h"
#include "taMath_float.h"
#include "taMsgSink.h"

#include <cmath>

TEST(MathScalar, ExpFastWithinFloatPrecision) {
  // The error is taken relative to the true value, since the results run from about 1e-35 to 5e34.
  // Both ends still fit a normal float; the checks at -200 and 200 cover what lies beyond, 0 and
  // infinity.
  for (float x = -80.0f; x <= 80.0f; x += 0.37f) {
    double ref = std::exp((double)x);
    ASSERT_NEAR(taMath_float::exp_fast(x) / ref, 1.0, 3e-7) << x;
  }
  EXPECT_EQ(taMath_float::exp_fast(0.0f), 1.0f);
  EXPECT_EQ(taMath_float::exp_fast(-200.0f), 0.0f);
  EXPECT_TRUE(std::isinf(taMath_float::exp_fast(200.0f)));
  EXPECT_NEAR(taMath_double::exp_fast(1.0) / M_E, 1.0, 1e-8);   // the documented accuracy
}

TEST(MathScalar, GaussiansAndDistances) {
  EXPECT_NEAR(taMath_float::gauss_den_nonorm(1.0f, 2.0f), std::exp(-1.0 / 8.0), 1e-7);
  EXPECT_EQ(taMath_float::gauss_den_nonorm(0.0f, 0.3f), 1.0f);
  EXPECT_NEAR(taMath_float::gauss_den_sig(0.0f, 2.0f), 1.0 / (2.0 * std::sqrt(2 * M_PI)), 1e-7);
  EXPECT_NEAR(taMath_double::gauss_den(1.0), std::exp(-0.5) / std::sqrt(2 * M_PI), 1e-15);
  EXPECT_FLOAT_EQ(taMath_float::euc_dist(1, 1, 4, 5), 5.0f);
  EXPECT_FLOAT_EQ(taMath_float::logistic(0.0f), 0.5f);
  // Gamma(5) is 4! = 24 and gamma(0.5) is the root of pi.
  EXPECT_NEAR(taMath_double::lgamma(5.0), std::log(24.0), 1e-12);
  EXPECT_NEAR(taMath_double::lgamma(0.5), 0.5 * std::log(M_PI), 1e-12);
}

TEST(MathVecFloat, KwtaDistAndNorms) {
  float_Array v;
  v.FmDelimString("3 -7 1 5 2");
  EXPECT_EQ(taMath_float::vec_kwta(&v, 1), 5.0f);
  // In falling order the values are 5 3 2 1 -7, so k = 2 gives 3; with false the order rises from
  // -7 and the second is 1.
  EXPECT_EQ(taMath_float::vec_kwta(&v, 2), 3.0f);
  EXPECT_EQ(taMath_float::vec_kwta(&v, 2, false), 1.0f);
  EXPECT_EQ(taMath_float::vec_kwta(&v, 99), -7.0f);   // k clipped to n
  EXPECT_EQ(v[0], 3.0f);                               // the input keeps its order
  int idx;
  EXPECT_EQ(taMath_float::vec_abs_max(&v, idx), 7.0f);
  EXPECT_EQ(idx, 1);

  float_Array a, b;
  a.FmDelimString("0 0 0");
  b.FmDelimString("1 2 2");
  // The differences are 1, 2 and 2: the root of 9, then 9, then the plain sum 5. With a tolerance
  // of 1 the first drops out but the others count in full, so 2 + 2 = 4.
  EXPECT_FLOAT_EQ(taMath_float::vec_dist(&a, &b, taMath::EUCLIDIAN), 3.0f);
  EXPECT_FLOAT_EQ(taMath_float::vec_dist(&a, &b, taMath::SUM_SQUARES), 9.0f);
  EXPECT_FLOAT_EQ(taMath_float::vec_dist(&a, &b, taMath::HAMMING), 5.0f);
  EXPECT_FLOAT_EQ(taMath_float::vec_dist(&a, &b, taMath::HAMMING, false, 1.0f), 4.0f);   // |1| within tolerance
  EXPECT_FLOAT_EQ(taMath_float::vec_dist(&b, &b, taMath::CORREL), 1.0f);

  taMsgCapture cap;
  float_Array shortv;
  shortv.FmDelimString("1");
  EXPECT_FLOAT_EQ(taMath_float::vec_dist(&a, &shortv, taMath::EUCLIDIAN), 1.0f);
  EXPECT_EQ(cap.Count(1), 1);   // the length mismatch is reported

  EXPECT_TRUE(taMath_float::vec_norm_abs_max(&v, 1.0f));
  // The sign stays: -7 is divided by the largest magnitude, 7. An all-zero vector has nothing to
  // scale by and gets false.
  EXPECT_FLOAT_EQ(v[1], -1.0f);
  EXPECT_FLOAT_EQ(v[3], 5.0f / 7.0f);
  float_Array s;
  s.FmDelimString("1 3");
  EXPECT_TRUE(taMath_float::vec_norm_sum(&s));
  EXPECT_FLOAT_EQ(s[0], 0.25f);
  float_Array z;
  z.FmDelimString("0 0");
  EXPECT_FALSE(taMath_float::vec_norm_abs_max(&z));
  EXPECT_EQ(taMath_float::vec_kwta((float_Array*)nullptr, 1), 0.0f);
}

TEST(MathVecDouble, AggregateOperators) {
  double_Array v;
  v.FmDelimString("4 1 3 1 6");
  Aggregate agg;
  EXPECT_EQ(agg.op, Aggregate::NONE);
  EXPECT_EQ((int)Aggregate::NONE, 22);
  // COUNT, FIND_FIRST and FIND_LAST use this relation, > 2: it holds for 4, 3 and 6, at indexes 0,
  // 2 and 4. VAR divides the squared deviations 1 + 4 + 0 + 4 + 9 = 18 by n, not n - 1, giving
  // 3.6.
  agg.rel.rel = Relation::GREATERTHAN;
  agg.rel.val = Variant(2.0);
  struct { Aggregate::Operator op; double expect; } cases[] = {
      {Aggregate::FIRST, 4}, {Aggregate::LAST, 6}, {Aggregate::MIN, 1}, {Aggregate::MAX, 6},
      {Aggregate::SUM, 15}, {Aggregate::PROD, 72}, {Aggregate::MEAN, 3}, {Aggregate::VAR, 3.6},
      {Aggregate::SS, 18}, {Aggregate::STDEV, std::sqrt(3.6)}, {Aggregate::N, 5},
      {Aggregate::COUNT, 3}, {Aggregate::FIND_FIRST, 0}, {Aggregate::FIND_LAST, 4},
      {Aggregate::MEDIAN, 3}, {Aggregate::MODE, 1}, {Aggregate::ABS_SUM, 15}};
  for (auto& c : cases) {
    agg.op = c.op;
    SCOPED_TRACE(agg.GetAggName().chars());
    EXPECT_NEAR(taMath_double::vec_aggregate(&v, agg), c.expect, 1e-12);
  }
  double_Array empty;
  agg.op = Aggregate::MEAN;
  EXPECT_EQ(taMath_double::vec_aggregate(&empty, agg), 0.0);
  // -1 means no match, since 0 would be a valid index.
  agg.op = Aggregate::FIND_FIRST;
  EXPECT_EQ(taMath_double::vec_aggregate(&empty, agg), -1.0);
}

TEST(MathSpecs, SimpleMathOperationCodes) {
  SimpleMathSpec sm;
  struct { int op; double arg, in, out; } cases[] = {
      {0, 0.0, 0.7, 0.7},   // none
      {1, 0.5, 0.7, 1.0},   // threshold: above -> hi (1)
      {1, 0.5, 0.5, 0.0},   // not above -> lw (0)
      {13, 0.4, 0.2, 0.4},  // max with arg
      {14, 0.4, 0.2, 0.2},  // min with arg
      {11, 0.0, 3.0, 0.0},  // division by 0 gives 0
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.op);
    // The plain number is cast so that the codes themselves are pinned, whatever the enumerators
    // are called.
    sm.opr = (SimpleMathSpec::MathOpr)c.op;
    sm.arg = c.arg;
    EXPECT_DOUBLE_EQ(sm.Evaluate(c.in), c.out);
  }
  SimpleMathSpec def;
  Variant v(0.25f);
  def.EvaluateVar(v);
  EXPECT_EQ(v.toFloat(), 0.25f);
  Variant s("text");
  sm.opr = SimpleMathSpec::ADD;
  // Adding a number does not apply to text, so the variant must come back unchanged.
  sm.EvaluateVar(s);
  EXPECT_EQ(s.toString(), taString("text"));
}

TEST(MathSpecs, RelationsAndLabels) {
  struct { Relation::Relations rel; double x; bool holds; } cases[] = {
      {Relation::EQUAL, 2, true}, {Relation::NOTEQUAL, 2, false}, {Relation::LESSTHAN, 1, true},
      {Relation::GREATERTHAN, 1, false}, {Relation::LESSTHANOREQUAL, 2, true},
      {Relation::GREATERTHANOREQUAL, 1.5, false}};
  for (auto& c : cases) {
    SCOPED_TRACE((int)c.rel);
    // x stands on the left: LESSTHAN with 1 asks whether 1 < 2.
    EXPECT_EQ(Relation::Evaluate(c.x, c.rel, 2.0), c.holds);
  }
  Relation r;
  r.rel = Relation::CONTAINS;
  r.val = Variant("ab");
  EXPECT_TRUE(r.EvaluateVar(Variant("xaby")));
  r.rel = Relation::NOT_CONTAINS;
  EXPECT_FALSE(r.EvaluateVar(Variant("xaby")));
  EXPECT_EQ(Relation::RelationLabel(Relation::GREATERTHANOREQUAL), taString(">="));
  EXPECT_EQ(Relation::RelationLabel(Relation::NOT_CONTAINS), taString("not contains"));
}
