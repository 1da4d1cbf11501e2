// SigmoidSpec: clipped evaluation, derivative and inverse, against values worked by hand.

#include "SigmoidSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kLn3 = 1.0986123f;

SigmoidSpec MakeSig(float off, float gain) {
  SigmoidSpec s;
  s.off = off;
  s.gain = gain;
  return s;
}

TEST(RecordsSigmoid, DefaultsAreOffZeroGainOne) {
  SigmoidSpec s;
  EXPECT_EQ(s.off, 0.0f);
  EXPECT_EQ(s.gain, 1.0f);
}

TEST(RecordsSigmoid, ClipAndClipNetHoldTheBounds) {
  struct Case { float in, clip, clip_net; } cases[] = {
      {0.5f, 0.5f, 0.5f},
      {0.0f, 0.000001f, 0.0f},
      {1.0f, 0.999999f, 1.0f},
      {-3.0f, 0.000001f, -3.0f},
      {0.9999995f, 0.999999f, 0.9999995f},
      {13.9f, 0.999999f, 13.81551f},
      {-20.0f, 0.000001f, -13.81551f},
      {13.81551f, 0.999999f, 13.81551f},   // at a bound gives the bound
      {kNaN, 0.000001f, -13.81551f},       // NaN goes to the low side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SigmoidSpec::Clip(c.in), c.clip);
    EXPECT_EQ(SigmoidSpec::ClipNet(c.in), c.clip_net);
  }
}

TEST(RecordsSigmoid, EvalMatchesTheLogisticAndNeverReachesZeroOrOne) {
  struct Case { float off, gain, x, y; } cases[] = {
      {0.0f, 1.0f, 0.0f, 0.5f},
      {2.0f, 1.0f, 2.0f, 0.5f},                  // Eval(off) = 0.5
      {-1.5f, 4.0f, -1.5f, 0.5f},
      {0.0f, 1.0f, kLn3, 0.75f},                 // 1 / (1 + 1/3)
      {0.0f, 1.0f, -kLn3, 0.25f},
      {1.0f, 2.0f, 1.0f + kLn3 / 2.0f, 0.75f},   // net = (x - off) * gain = ln 3
      {0.0f, -1.0f, kLn3, 0.25f},                // negative gain mirrors
      {0.0f, 1.0f, 100.0f, 0.999999f},
      {0.0f, 1.0f, -100.0f, 0.000001f},
      {0.0f, 1000.0f, 0.1f, 0.999999f},          // net clipped before exp
      {0.0f, 1.0f, kNaN, 0.000001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "off " << c.off << " gain " << c.gain << " x " << c.x);
    SigmoidSpec s = MakeSig(c.off, c.gain);
    float y = s.Eval(c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 1.0f);
  }
}

TEST(RecordsSigmoid, DerivUsesTheClippedOutput) {
  // the upper bound as a float is 0.99999899, so 1 - y there is 1.0133e-6, not 1e-6
  const float top = (1.0f - 0.999999f) * 0.999999f;
  struct Case { float gain, y, d; } cases[] = {
      {1.0f, 0.5f, 0.25f},
      {2.0f, 0.25f, 0.375f},                         // 0.75 * 0.25 * 2
      {1.0f, 0.0f, 0.000001f * 0.999999f},
      {3.0f, 0.0f, 0.000001f * 0.999999f * 3.0f},
      {3.0f, 1.0f, top * 3.0f},
      {1.0f, 2.0f, top},                             // out of range clips too
      {1.0f, -2.0f, 0.000001f * 0.999999f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gain " << c.gain << " y " << c.y);
    EXPECT_FLOAT_EQ(MakeSig(0.0f, c.gain).Deriv(c.y), c.d);
  }
}

// Inverse(0) and Inverse(1) used to be ln(0) and ln(1/0): -inf and +inf. They now give the
// ends of the clipped range: ln(1e-6 / 0.999999) = -13.81551 at the bottom and, with the
// upper bound's float value 0.99999899, ln(0.99999899 / 1.0133e-6) = 13.80232 at the top.
TEST(RecordsSigmoid, InverseIsFiniteAtZeroAndOne) {
  const double end = std::log(0.000001 / 0.999999);
  const double top = std::log((double)0.999999f / (1.0 - (double)0.999999f));
  struct Case { float off, gain, y; double x; } cases[] = {
      {0.0f, 1.0f, 0.75f, std::log(3.0)},
      {0.0f, 1.0f, 0.5f, 0.0},
      {1.0f, 2.0f, 0.25f, 1.0 - std::log(3.0) / 2.0},
      {0.0f, 1.0f, 0.0f, end},
      {0.0f, 1.0f, 1.0f, top},
      {0.0f, 1.0f, 3.0f, top},
      {1.0f, 2.0f, 0.0f, end / 2.0 + 1.0},
      {1.0f, 2.0f, 1.0f, top / 2.0 + 1.0},
      {0.0f, 1.0f, -0.5f, end},
      {0.0f, 1.0f, kNaN, end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "off " << c.off << " gain " << c.gain << " y " << c.y);
    float x = MakeSig(c.off, c.gain).Inverse(c.y);
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_NEAR(x, c.x, 1e-4);
  }
}

TEST(RecordsSigmoid, InverseUndoesEvalWithinTheUnclippedRange) {
  SigmoidSpec s = MakeSig(1.0f, 2.0f);
  for (float x : {-3.0f, -1.0f, 0.3f, 1.0f, 2.0f, 5.0f}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(s.Inverse(s.Eval(x)), x, 1e-3);
  }
}

TEST(RecordsSigmoid, ScriptCallsReachTheMethods) {
  SigmoidSpec s = MakeSig(2.0f, 1.0f);
  TypeDef* td = s.GetTypeDef();
  ASSERT_NE(td->FindMethodName("Eval"), nullptr);
  EXPECT_FLOAT_EQ(td->FindMethodName("Eval")->Call(&s, {Variant(2.0f)}).toFloat(), 0.5f);
  ASSERT_NE(td->FindMethodName("Clip"), nullptr);
  EXPECT_FLOAT_EQ(td->FindMethodName("Clip")->Call(nullptr, {Variant(5.0f)}).toFloat(), 0.999999f);
}

}  // namespace
