// The Leabra projection's statistics records and the rate/time constant record: defaults,
// what resetting the statistics keeps, copying, what a project file keeps, and the two
// directions of the time constant.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "DtSpec.h"
#include "DumpFile.h"
#include "LeabraPrjn.h"
#include "net_fixture.h"
#include "taMsgSink.h"

namespace {

// Gives the six float statistics consecutive values from base up to base + 5, so two members
// swapped by a copy or a reset would show. The count is fixed at 7, and trg_netin_rel is left
// alone, so a test that needs a target sets it itself.
void FillStats(LeabraPrjn* p, float base) {
  p->netin_avg = base;
  p->netin_rel = base + 1;
  p->avg_netin_avg = base + 2;
  p->avg_netin_avg_sum = base + 3;
  p->avg_netin_rel = base + 4;
  p->avg_netin_rel_sum = base + 5;
  p->avg_netin_n = 7;
}

// The type argument to New makes the element a LeabraPrjn, which is what the cast relies on. The
// source layer and CUSTOM are set before UpdateAfterEdit, so the edit sees the finished settings.
LeabraPrjn* AddLeabraPrjn(NetFixture& f, Layer* to, Layer* from) {
  LeabraPrjn* p = static_cast<LeabraPrjn*>(to->projections.New(1, LeabraPrjn::StatTypeDef()));
  p->from_type = Projection::CUSTOM;
  p->from = from;
  p->UpdateAfterEdit();
  return p;
}

}  // namespace

TEST(LeabraPrjn, StartsWithZeroStatsAndUnsetTarget) {
  LeabraPrjn p;
  EXPECT_EQ(p.netin_avg, 0.0f);
  EXPECT_EQ(p.netin_rel, 0.0f);
  EXPECT_EQ(p.avg_netin_avg, 0.0f);
  EXPECT_EQ(p.avg_netin_avg_sum, 0.0f);
  EXPECT_EQ(p.avg_netin_rel, 0.0f);
  EXPECT_EQ(p.avg_netin_rel_sum, 0.0f);
  EXPECT_EQ(p.avg_netin_n, 0);
  // The target starts at -1, not 0, so unset differs from a target of zero.
  EXPECT_EQ(p.trg_netin_rel, -1.0f);
  // a projection in every other respect
  EXPECT_TRUE(p.InheritsFrom(Projection::StatTypeDef()));
  EXPECT_EQ(p.direction, Projection::DIR_UNKNOWN);
  // the own members follow those of the base, in order, and the target alone is saved
  TypeDef* td = LeabraPrjn::StatTypeDef();
  // Own members are located relative to the base's count, so adding a member to Projection does
  // not disturb these checks.
  const int first = Projection::StatTypeDef()->MemberCount();
  const char* names[] = {"netin_avg", "netin_rel", "avg_netin_avg", "avg_netin_avg_sum",
                         "avg_netin_rel", "avg_netin_rel_sum", "avg_netin_n", "trg_netin_rel"};
  ASSERT_EQ(td->MemberCount(), first + 8);
  for (int i = 0; i < 8; ++i) {
    MemberDef* md = td->Member(first + i);
    EXPECT_EQ(md->name, names[i]);
    // Indexes 0 to 6 are the statistics and must carry NO_SAVE; index 7 is the target and must
    // not.
    EXPECT_EQ(md->HasOption("NO_SAVE"), i < 7) << names[i];
  }
  ASSERT_NE(td->FindMethodName("Init_Stats"), nullptr);
}

TEST(LeabraPrjn, InitStatsClearsStatsAndKeepsTarget) {
  LeabraPrjn p;
  FillStats(&p, 0.5f);
  // 0.3 differs from both zero and the default of -1, so a reset that cleared the target or
  // restored its default would fail.
  p.trg_netin_rel = 0.3f;
  p.Init_Stats();
  EXPECT_EQ(p.netin_avg, 0.0f);
  EXPECT_EQ(p.netin_rel, 0.0f);
  EXPECT_EQ(p.avg_netin_avg, 0.0f);
  EXPECT_EQ(p.avg_netin_avg_sum, 0.0f);
  EXPECT_EQ(p.avg_netin_rel, 0.0f);
  EXPECT_EQ(p.avg_netin_rel_sum, 0.0f);
  EXPECT_EQ(p.avg_netin_n, 0);
  EXPECT_EQ(p.trg_netin_rel, 0.3f);
  // programs reach it by name
  MethodDef* md = LeabraPrjn::StatTypeDef()->FindMethodName("Init_Stats");
  ASSERT_NE(md, nullptr);
  // Refilled with nonzero values, so the zeros below can only come from the call made by name.
  FillStats(&p, 2.0f);
  md->Call(&p, {});
  EXPECT_EQ(p.netin_rel, 0.0f);
  EXPECT_EQ(p.avg_netin_n, 0);
  EXPECT_EQ(p.trg_netin_rel, 0.3f);
}

TEST(LeabraPrjn, CopyTakesBasePartAndAllEightMembers) {
  LeabraPrjn src;
  FillStats(&src, 1.0f);
  src.trg_netin_rel = 0.25f;
  src.off = true;
  src.direction = Projection::LATERAL;
  LeabraPrjn dst;
  dst.Copy(src);
  // Copy and the copy constructor are separate paths, so the loop runs the same checks on both
  // results.
  LeabraPrjn cons(src);
  for (LeabraPrjn* p : {&dst, &cons}) {
    EXPECT_EQ(p->netin_avg, 1.0f);
    EXPECT_EQ(p->netin_rel, 2.0f);
    EXPECT_EQ(p->avg_netin_avg, 3.0f);
    EXPECT_EQ(p->avg_netin_avg_sum, 4.0f);
    EXPECT_EQ(p->avg_netin_rel, 5.0f);
    EXPECT_EQ(p->avg_netin_rel_sum, 6.0f);
    EXPECT_EQ(p->avg_netin_n, 7);
    EXPECT_EQ(p->trg_netin_rel, 0.25f);
    EXPECT_TRUE(p->off);
    EXPECT_EQ(p->direction, Projection::LATERAL);
  }
}

TEST(LeabraPrjn, ProjectFileKeepsTargetButNotStats) {
  NetFixture a;
  Layer* in = a.AddLayer("in", 2);
  Layer* out = a.AddLayer("out", 2);
  LeabraPrjn* p = AddLeabraPrjn(a, out, in);
  // Nonzero statistics go in before saving; otherwise the zeros found after loading would prove
  // nothing.
  FillStats(p, 0.5f);
  p->trg_netin_rel = 0.4f;
  std::ostringstream os;
  ASSERT_TRUE(a.net->Save_strm(os));
  const std::string text = os.str();
  EXPECT_NE(text.find("trg_netin_rel"), std::string::npos);
  // This one search also covers avg_netin_avg and avg_netin_avg_sum, which contain the same text.
  // The same search for netin_rel would match the saved trg_netin_rel.
  EXPECT_EQ(text.find("netin_avg"), std::string::npos);

  NetFixture b;
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, b.net));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  Layer* lout = b.net->FindLayer("out");
  ASSERT_NE(lout, nullptr);
  ASSERT_EQ(lout->projections.size, 1);
  Projection* lp = lout->projections.FastEl(0);
  // Must hold before the cast below, since the element type comes from the file.
  ASSERT_TRUE(lp->InheritsFrom(LeabraPrjn::StatTypeDef()));
  LeabraPrjn* q = static_cast<LeabraPrjn*>(lp);
  EXPECT_EQ(q->trg_netin_rel, 0.4f);
  EXPECT_EQ(q->netin_avg, 0.0f);
  EXPECT_EQ(q->avg_netin_n, 0);
}

// set_time picks the entered member; the other follows on every edit
TEST(DtSpec, DerivesTheMemberNotEntered) {
  struct Case { bool set_time; float rate; float time; float want_rate; float want_time; };
  const Case cases[] = {
      {true, 1.0f, 20.0f, 0.05f, 20.0f},
      {false, 0.25f, 1.0f, 0.25f, 4.0f},
      {true, 0.7f, 2.0f, 0.5f, 2.0f},      // a stale rate is overwritten
      {false, 0.5f, 99.0f, 0.5f, 2.0f},    // a stale time is overwritten
  };
  // In the first case time 20 is the entered value, so the rate becomes 1 / 20 = 0.05. In the
  // second, rate 0.25 gives time 1 / 0.25 = 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set_time " << c.set_time << " rate " << c.rate << " time " << c.time);
    DtSpec dt;
    dt.set_time = c.set_time;
    dt.rate = c.rate;
    dt.time = c.time;
    // Both members are plain fields, so assigning one leaves the other stale until this call
    // recomputes it.
    dt.UpdateAfterEdit();
    EXPECT_FLOAT_EQ(dt.rate, c.want_rate);
    EXPECT_FLOAT_EQ(dt.time, c.want_time);
  }
}

TEST(DtSpec, DefaultsZeroEntriesAndDecoration) {
  DtSpec dt;
  EXPECT_FALSE(dt.set_time);
  EXPECT_EQ(dt.rate, 1.0f);
  EXPECT_EQ(dt.time, 1.0f);
  EXPECT_EQ(dt.GetTypeDecoKey(), "UnitSpec");
  EXPECT_TRUE(dt.InheritsFrom(SpecMemberBase::StatTypeDef()));
  // a zero entry derives infinity, silently
  taMsgCapture cap;
  dt.rate = 0.0f;
  dt.UpdateAfterEdit();
  EXPECT_TRUE(std::isinf(dt.time));
  // Switching direction makes time the source, so its zero now drives the rate to infinity and
  // replaces the 0 entered above.
  dt.set_time = true;
  dt.time = 0.0f;
  dt.UpdateAfterEdit();
  EXPECT_TRUE(std::isinf(dt.rate));
  EXPECT_EQ(cap.errors() + cap.warnings(), 0);
  // copies take all three members
  DtSpec src;
  src.set_time = true;
  src.time = 8.0f;
  // Derives rate 1 / 8 = 0.125 before the copy. Both 8 and 0.125 are exact in binary, so the
  // checks below can use plain equality.
  src.UpdateAfterEdit();
  DtSpec cp;
  cp.Copy(src);
  EXPECT_TRUE(cp.set_time);
  EXPECT_EQ(cp.time, 8.0f);
  EXPECT_EQ(cp.rate, 0.125f);
}
