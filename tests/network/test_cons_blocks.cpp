// How a connected projection is stored: the owning side's rows in one shared block, the
// pointing side of a full projection as runs with no arrays of their own; and that every
// change a run cannot take gives the group arrays while both sides stay consistent.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProjectionSpec.h"
#include "cons_fixture.h"

namespace {

class ConsBlocks : public ::testing::TestWithParam<bool> {
 protected:
  ConsNet cn{GetParam(), 4, 3};
  void SetUp() override {
    cn.net->Build();
    cn.net->Connect();
    // a weight per pair, to see that values stay with their connections
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 4; ++s) *Wt(r, s) = 10.0f * r + s;
  }
  Network* net() { return cn.net; }
  BaseCons* Rg(int r) { return cn.Out(r)->recv.FastEl(0); }
  BaseCons* Sg(int s) { return cn.In(s)->send.FastEl(0); }
  BaseCons* Owner(int k) { return GetParam() ? Sg(k) : Rg(k); }
  BaseCons* Pointer(int k) { return GetParam() ? Rg(k) : Sg(k); }
  int NOwners() { return GetParam() ? 4 : 3; }
  int NPointers() { return GetParam() ? 3 : 4; }
  // the weight of out r <- in s, or null when they are not connected
  float* Wt(int r, int s) {
    BaseCons* rg = Rg(r);
    const int i = rg->FindConFromIdx(cn.In(s));
    return i < 0 ? nullptr : &rg->SafeFastCn(i, BaseCons::WT, net());
  }
  void ExpectPairWeights() {
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 4; ++s)
        if (float* w = Wt(r, s)) { EXPECT_EQ(*w, 10.0f * r + s) << r << " <- " << s; }
  }
};

TEST_P(ConsBlocks, AFullProjectionKeepsRowsInOneBlockAndPointersAsRuns) {
  ASSERT_TRUE(ConsConsistent(net()));
  const int n = Owner(0)->alloc_size;
  for (int k = 0; k < NOwners(); ++k) {
    SCOPED_TRACE(testing::Message() << "owner " << k);
    BaseCons* og = Owner(k);
    EXPECT_TRUE(og->InBlock());
    // each variable's rows one after another, the next variable's rows after all of them
    EXPECT_EQ(og->OwnCnVar(BaseCons::WT), Owner(0)->OwnCnVar(BaseCons::WT) + k * n);
    EXPECT_EQ(og->OwnCnVar(BaseCons::DWT), Owner(0)->OwnCnVar(BaseCons::WT) + (NOwners() + k) * n);
  }
  for (int k = 0; k < NPointers(); ++k) {
    SCOPED_TRACE(testing::Message() << "pointer " << k);
    BaseCons* pg = Pointer(k);
    EXPECT_TRUE(pg->IsRun());
    ASSERT_EQ(pg->size, NOwners());
    const int* idx = pg->UnIdxArray();
    for (int i = 0; i < pg->size; ++i) {
      EXPECT_EQ(idx[i], Owner(0)->GetMyOwner<Unit>()->flat_idx + i);
      EXPECT_EQ(pg->UnIdx(i), idx[i]);
      EXPECT_EQ(pg->PtrCnIdx(i), k);
    }
    EXPECT_EQ(pg->ContigUnStart(), idx[0]);
  }
  ExpectPairWeights();
  // a copied group reads the same run
  RecvCons copy(*static_cast<RecvCons*>(Rg(1)));
  for (int i = 0; i < Rg(1)->size; ++i) {
    EXPECT_EQ(copy.UnIdx(i), Rg(1)->UnIdx(i));
    if (copy.PtrCons()) { EXPECT_EQ(copy.PtrCnIdx(i), Rg(1)->PtrCnIdx(i)); }
  }
}

TEST_P(ConsBlocks, ChangesARunCannotTakeGiveItArraysAndKeepBothSidesConsistent) {
  struct Case {
    const char* what;
    std::function<void(ConsNet&)> op;
    bool runs_kept;   // the change leaves every pointing group a run
  };
  const Case cases[] = {
      // the last connection of the last group on both sides: nothing after it moves
      {"the last pair removed", [](ConsNet& t) { t.Out(2)->DisConnectFrom(t.In(3), t.prjn); }, true},
      {"a middle pair removed", [](ConsNet& t) { t.Out(1)->DisConnectFrom(t.In(2), t.prjn); }, false},
      {"the first pair removed", [](ConsNet& t) { t.Out(0)->DisConnectFrom(t.In(0), t.prjn); }, false},
      {"half of the projection lesioned", [](ConsNet& t) { t.prjn->LesionCons(0.5f, true); }, false},
      {"a removed pair connected again, out of order", [](ConsNet& t) {
         t.Out(1)->DisConnectFrom(t.In(0), t.prjn);
         t.Out(1)->ConnectFrom(t.In(0), t.prjn, false, false, true, 10.0f);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cn.net->Connect();   // a fresh full projection for each case
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 4; ++s) *Wt(r, s) = 10.0f * r + s;
    c.op(cn);
    EXPECT_TRUE(ConsConsistent(net()));
    ExpectPairWeights();
    int n_runs = 0;
    for (int k = 0; k < NPointers(); ++k) n_runs += Pointer(k)->IsRun();
    EXPECT_EQ(n_runs == NPointers(), c.runs_kept);
  }
}

// A pattern that allocates unit by unit still ends with the owning rows in one block.
TEST_P(ConsBlocks, GroupsAllocatedOneByOneArePackedIntoOneBlock) {
  cn.net->RemoveCons();
  cn.Alloc(cn.prjn, cn.out, cn.in);   // unit by unit, as many pattern specs do
  for (int r = 0; r < 3; ++r)
    for (int s = 3; s >= 0; --s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 10.0f * r + s);
  EXPECT_FALSE(Owner(0)->InBlock());
  ProjectionSpec* ps = cn.prjn->GetPrjnSpec();
  ASSERT_NE(ps, nullptr);
  ps->PackBlocks(cn.prjn);
  for (int k = 0; k < NOwners(); ++k) {
    EXPECT_TRUE(Owner(k)->InBlock()) << k;
    EXPECT_EQ(Owner(k)->OwnCnVar(BaseCons::WT), Owner(0)->OwnCnVar(BaseCons::WT) + k * Owner(0)->alloc_size);
  }
  EXPECT_TRUE(ConsConsistent(net()));
  ExpectPairWeights();
  // senders connected in descending order: a receiver's group lists them backwards (no run),
  // a sender's lists the receivers in order, each at the same index (a run)
  for (int k = 0; k < NPointers(); ++k) EXPECT_EQ(Pointer(k)->IsRun(), !GetParam()) << k;
}

// a block large enough that its variables' arrays are spaced apart (off the same low address
// bits): every variable of every row its own, non-overlapping stretch, the values with their
// connections, both sides consistent -- as connected, and packed from groups made one by one
TEST(ConsBlocksLarge, SpacedVariablesKeepEveryRowApart) {
  for (bool send_owns : {false, true}) {
    for (bool packed : {false, true}) {
      SCOPED_TRACE(std::string(send_owns ? "senders own" : "receivers own") + (packed ? ", packed" : ""));
      ConsNet cn(send_owns, 160, 128);   // 20480 connections
      cn.net->Build();
      cn.net->Connect();
      auto wt_of = [&](int r, int s) { return 1000.0f * r + s; };
      if (packed) {
        cn.net->RemoveCons();
        cn.Alloc(cn.prjn, cn.out, cn.in);
        for (int r = 0; r < 128; ++r)
          for (int s = 0; s < 160; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, wt_of(r, s));
        cn.prjn->GetPrjnSpec()->PackBlocks(cn.prjn);
      } else {
        for (int r = 0; r < 128; ++r) {
          BaseCons* rg = cn.Out(r)->recv.FastEl(0);
          for (int s = 0; s < 160; ++s) rg->SafeFastCn(rg->FindConFromIdx(cn.In(s)), BaseCons::WT, cn.net) = wt_of(r, s);
        }
      }
      std::vector<std::pair<const float*, const float*>> spans;
      for (int i = 0; i < (send_owns ? 160 : 128); ++i) {
        BaseCons* og = send_owns ? static_cast<BaseCons*>(cn.In(i)->send.FastEl(0))
                                 : static_cast<BaseCons*>(cn.Out(i)->recv.FastEl(0));
        ASSERT_TRUE(og->InBlock());
        for (int v = 0; v < og->NConVars(); ++v) spans.emplace_back(og->OwnCnVar(v), og->OwnCnVar(v) + og->size);
      }
      std::sort(spans.begin(), spans.end());
      for (size_t k = 1; k < spans.size(); ++k) ASSERT_LE(spans[k - 1].second, spans[k].first) << k;
      EXPECT_TRUE(ConsConsistent(cn.net));
      for (int r = 0; r < 128; ++r)
        for (int s = 0; s < 160; s += 37) {
          BaseCons* rg = cn.Out(r)->recv.FastEl(0);
          const int i = rg->FindConFromIdx(cn.In(s));
          ASSERT_GE(i, 0);
          EXPECT_EQ(rg->SafeFastCn(i, BaseCons::WT, cn.net), wt_of(r, s)) << r << " <- " << s;
        }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arrangements, ConsBlocks, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "SendOwns" : "RecvOwns"; });

}  // namespace
