// Schedule and SchedItem: point ordering, derived ranges, lookups and the lookup cache,
// against values worked by hand.

#include "Schedule.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace {

void SetPoints(Schedule& s, const std::vector<std::pair<int, float>>& pts) {
  s.Reset();
  for (auto& p : pts) {
    SchedItem* it = s.New();
    it->start_ctr = p.first;
    it->start_val = p.second;
  }
  s.UpdateAfterEdit();
}

struct CtrVal { int ctr; float val; };

void ExpectVals(Schedule& s, const std::vector<CtrVal>& vals) {
  for (auto& v : vals) {
    SCOPED_TRACE(testing::Message() << "ctr " << v.ctr);
    EXPECT_NEAR(s.GetVal(v.ctr), v.val, 1e-6f);   // float steps: 1 + 9 * -0.1f is 0.09999996
  }
}

TEST(RecordsSchedule, EmptyOrNegativeCounterGivesDefault) {
  Schedule s;
  EXPECT_EQ(s.last_ctr, -1);
  EXPECT_TRUE(s.interpolate);
  ExpectVals(s, {{0, 1.0f}, {7, 1.0f}, {-3, 1.0f}});
  s.default_val = 0.3f;
  ExpectVals(s, {{7, 0.3f}});
  SetPoints(s, {{0, 1.0f}, {10, 0.0f}});
  ExpectVals(s, {{-1, 0.3f}, {-100, 0.3f}});
}

TEST(RecordsSchedule, TwoPointsInterpolateOrStep) {
  Schedule s;
  SetPoints(s, {{0, 1.0f}, {10, 0.0f}});
  EXPECT_EQ(s[0]->duration, 10);
  EXPECT_FLOAT_EQ(s[0]->step, -0.1f);
  EXPECT_EQ(s[1]->duration, 1);
  EXPECT_FLOAT_EQ(s[1]->step, 1.0f);
  ExpectVals(s, {{0, 1.0f}, {5, 0.5f}, {9, 0.1f}, {10, 0.0f}, {11, 0.0f}, {500, 0.0f}});

  s.interpolate = false;
  s.UpdateAfterEdit();
  ExpectVals(s, {{0, 1.0f}, {5, 1.0f}, {9, 1.0f}, {10, 0.0f}, {50, 0.0f}});
}

TEST(RecordsSchedule, EditSortsPointsAndStartsTheFirstAtZero) {
  Schedule s;
  SetPoints(s, {{10, 0.0f}, {0, 1.0f}, {30, 2.0f}, {20, 4.0f}});
  std::vector<int> ctrs;
  for (SchedItem* it : s) ctrs.push_back(it->start_ctr);
  EXPECT_EQ(ctrs, (std::vector<int>{0, 10, 20, 30}));
  // 0 + 5 * 0.4; 4 + 5 * -0.2; the last point holds
  ExpectVals(s, {{5, 0.5f}, {15, 2.0f}, {25, 3.0f}, {30, 2.0f}, {31, 2.0f}});

  SetPoints(s, {{5, 2.0f}, {15, 4.0f}});
  EXPECT_EQ(s[0]->start_ctr, 0);
  EXPECT_EQ(s[0]->duration, 15);
  ExpectVals(s, {{0, 2.0f}, {3, 2.4f}, {15, 4.0f}});
}

// Two points at one counter: the first gets a range of 1 and the second takes over one
// counter later. Equal points keep their list order whatever the order of the others.
TEST(RecordsSchedule, EqualCountersKeepTheirOrder) {
  const std::vector<std::vector<std::pair<int, float>>> inputs = {
      {{0, 1.0f}, {4, 2.0f}, {4, 6.0f}, {8, 0.0f}},
      {{8, 0.0f}, {4, 2.0f}, {4, 6.0f}, {0, 1.0f}},
      {{4, 2.0f}, {8, 0.0f}, {0, 1.0f}, {4, 6.0f}},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    Schedule s;
    SetPoints(s, inputs[i]);
    ASSERT_EQ(s.size, 4);
    EXPECT_FLOAT_EQ(s[1]->start_val, 2.0f);
    EXPECT_EQ(s[1]->duration, 1);
    EXPECT_FLOAT_EQ(s[1]->step, 4.0f);
    EXPECT_EQ(s[2]->duration, 4);
    // 1 + 3 * 0.25; the first of the pair; 6 + 1 * -1.5
    ExpectVals(s, {{3, 1.75f}, {4, 2.0f}, {5, 4.5f}, {8, 0.0f}});
  }
}

TEST(RecordsSchedule, CacheHoldsUntilTheNextEdit) {
  Schedule s;
  SetPoints(s, {{0, 1.0f}, {10, 0.0f}});
  EXPECT_FLOAT_EQ(s.GetVal(5), 0.5f);
  EXPECT_EQ(s.last_ctr, 5);
  s[0]->start_val = 3.0f;                  // changed without an edit
  EXPECT_FLOAT_EQ(s.GetVal(5), 0.5f);      // cached
  EXPECT_FLOAT_EQ(s.GetVal(6), 2.4f);      // 3 + 6 * -0.1 with the old step
  s.UpdateAfterEdit();
  EXPECT_EQ(s.last_ctr, -1);
  EXPECT_FLOAT_EQ(s.cur_val, 0.0f);
  EXPECT_FLOAT_EQ(s.GetVal(5), 1.5f);      // 3 + 5 * -0.3
}

// A negative counter puts default_val in cur_val; a later call with the counter cached
// before must compute again instead of returning default_val.
TEST(RecordsSchedule, NegativeCounterDoesNotPoisonTheCache) {
  Schedule s;
  SetPoints(s, {{0, 1.0f}, {10, 0.0f}});
  s.default_val = 7.0f;
  EXPECT_FLOAT_EQ(s.GetVal(5), 0.5f);
  EXPECT_FLOAT_EQ(s.GetVal(-1), 7.0f);
  EXPECT_FLOAT_EQ(s.GetVal(5), 0.5f);
}

TEST(RecordsSchedule, CopyAndSaveLoadKeepThePoints) {
  Schedule s;
  SetPoints(s, {{0, 1.0f}, {10, 0.0f}});
  s.default_val = 0.25f;
  s.interpolate = false;

  Schedule cp(s);
  ASSERT_EQ(cp.size, 2);
  EXPECT_NE(cp[0], s[0]);
  EXPECT_EQ(cp[0]->GetOwner(), &cp);
  EXPECT_FALSE(cp.interpolate);
  EXPECT_FLOAT_EQ(cp.GetVal(5), 1.0f);
  EXPECT_FLOAT_EQ(cp.GetVal(-1), 0.25f);

  std::ostringstream os;
  ASSERT_TRUE(s.Save_strm(os));
  std::istringstream is(os.str());
  Schedule back;
  ASSERT_TRUE(back.Load_strm(is, "sched"));
  ASSERT_EQ(back.size, 2);
  EXPECT_EQ(back[1]->start_ctr, 10);
  EXPECT_FLOAT_EQ(back.default_val, 0.25f);
  EXPECT_FALSE(back.interpolate);
  back.interpolate = true;
  back.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(back.GetVal(5), 0.5f);
}

TEST(RecordsSchedule, ItemValueDescriptionAndScriptCall) {
  SchedItem it;
  EXPECT_FLOAT_EQ(it.step, 0.01f);
  it.start_ctr = 4;
  it.start_val = 2.5f;
  it.step = -0.25f;
  EXPECT_FLOAT_EQ(it.GetVal(10), 1.0f);    // 2.5 + 6 * -0.25
  EXPECT_FLOAT_EQ(it.GetVal(2), 3.0f);     // before the start runs backwards
  EXPECT_EQ(it.GetDesc(), "4: 2.5");
  it.start_val = 0.1f;
  EXPECT_EQ(it.GetDesc(), "4: 0.1");

  Schedule s;
  SetPoints(s, {{0, 1.0f}, {10, 0.0f}});
  MethodDef* md = s.GetTypeDef()->FindMethodName("GetVal");
  ASSERT_NE(md, nullptr);
  EXPECT_FLOAT_EQ(md->Call(&s, {Variant(5)}).toFloat(), 0.5f);
}

}  // namespace
