// PRerrVals: measures derived from graded counts, worked by hand.

#include "PRerrVals.h"

#include <gtest/gtest.h>

namespace {

// Sets the counts only; the derived measures keep their old values until ComputePR runs.
void SetCounts(PRerrVals& pr, float tp, float fp, float fn, float tn) {
  pr.true_pos = tp;
  pr.false_pos = fp;
  pr.false_neg = fn;
  pr.true_neg = tn;
}

// In the mixed case precision is 3/4, recall 3/5, specificity 4/5, fallout 1/5, fdr 1/4 and
// fmeasure 2*3 / (2*3 + 1 + 2). A measure whose denominator is 0 has to come out as 0, not as NaN,
// which the cases with empty counts check.
TEST(RecordsPRerr, ComputePRFromCounts) {
  struct Case {
    const char* name;
    float tp, fp, fn, tn;
    float precision, recall, specificity, fallout, fdr, fmeasure, mcc;
  } cases[] = {
      // mcc = (12 - 2) / sqrt(4 * 5 * 5 * 6)
      {"mixed", 3, 1, 2, 4, 0.75f, 0.6f, 0.8f, 0.2f, 0.25f, 6.0f / 9.0f, 0.40824829f},
      // mcc = (0.5 - 0.0625) / sqrt(0.75 * 0.75 * 1.25 * 1.25)
      {"graded", 0.5f, 0.25f, 0.25f, 1.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.8f, 0.2f, 1.0f / 3.0f,
       2.0f / 3.0f, 0.4375f / 0.9375f},
      // no errors: precision, recall and fmeasure 1; no negatives leaves the rest 0
      {"perfect", 2, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0},
      {"all zero", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      // mcc = (0 - 2) / sqrt(2 * 1 * 2 * 1)
      {"all wrong", 0, 2, 1, 0, 0, 0, 0, 1, 1, 0, -1},
      {"negatives only", 0, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PRerrVals pr;
    SetCounts(pr, c.tp, c.fp, c.fn, c.tn);
    // stale measures from an earlier call must not survive
    pr.precision = pr.recall = pr.specificity = pr.fallout = pr.fdr = pr.fmeasure = pr.mcc = 9.0f;
    pr.ComputePR();
    EXPECT_FLOAT_EQ(pr.precision, c.precision);
    EXPECT_FLOAT_EQ(pr.recall, c.recall);
    EXPECT_FLOAT_EQ(pr.specificity, c.specificity);
    EXPECT_FLOAT_EQ(pr.fallout, c.fallout);
    EXPECT_FLOAT_EQ(pr.fdr, c.fdr);
    EXPECT_FLOAT_EQ(pr.fmeasure, c.fmeasure);
    EXPECT_FLOAT_EQ(pr.mcc, c.mcc);
    EXPECT_FLOAT_EQ(pr.true_pos, c.tp);   // counts untouched
    EXPECT_FLOAT_EQ(pr.true_neg, c.tn);
  }
}

// Ratios cannot be added, so a keeps its own precision of 0.3 and does not take b's recall of 0.7.
// They are out of step with the summed counts until ComputePR runs.
TEST(RecordsPRerr, IncrValsSumsCountsOnlyAndInitValsZeroesAll) {
  PRerrVals a, b;
  SetCounts(a, 1.0f, 0.5f, 0.25f, 2.0f);
  a.precision = 0.3f;
  SetCounts(b, 0.5f, 0.25f, 1.0f, 3.0f);
  b.recall = 0.7f;
  a.IncrVals(b);
  EXPECT_FLOAT_EQ(a.true_pos, 1.5f);
  EXPECT_FLOAT_EQ(a.false_pos, 0.75f);
  EXPECT_FLOAT_EQ(a.false_neg, 1.25f);
  EXPECT_FLOAT_EQ(a.true_neg, 5.0f);
  EXPECT_FLOAT_EQ(a.precision, 0.3f);
  EXPECT_FLOAT_EQ(a.recall, 0.0f);

  // Fills all the measures with nonzero values first, so that the zeros found below are the work
  // of InitVals.
  a.ComputePR();
  a.InitVals();
  for (const char* m : {"true_pos", "false_pos", "false_neg", "true_neg", "precision", "recall",
                        "specificity", "fallout", "fdr", "fmeasure", "mcc"}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(a.GetMemberStrVal(m), "0");
  }
}

TEST(RecordsPRerr, ScriptCallComputesAndCopyCarriesValues) {
  PRerrVals pr;
  SetCounts(pr, 3, 1, 2, 4);
  MethodDef* md = pr.GetTypeDef()->FindMethodName("ComputePR");
  ASSERT_NE(md, nullptr);
  // The method is found by name in the type information and called with an empty argument list,
  // the way a script reaches it.
  md->Call(&pr, {});
  EXPECT_FLOAT_EQ(pr.precision, 0.75f);
  // Copied after the computation, so the derived measures have to come across as well as the
  // counts.
  PRerrVals cp(pr);
  EXPECT_FLOAT_EQ(cp.false_neg, 2.0f);
  EXPECT_FLOAT_EQ(cp.mcc, pr.mcc);
}

}  // namespace
