// kWTA sort buffers: shaping, filling, resetting and the standard list of four, plus the
// net-input order of the older pointer-list form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KwtaSortBuff.h"
#include "KwtaSortBuff_List.h"
#include "LeabraSort.h"
#include "LeabraUnit.h"
#include "Unit.h"
#include "UnitPtrList.h"

namespace {

// the buffers never look at the units they hold, so distinct addresses stand in for them
LeabraUnit* U(int i) {
  static char pool[64];
  return reinterpret_cast<LeabraUnit*>(&pool[i]);
}

}  // namespace

TEST(KwtaSortBuff, AllocShapesGroupsOfSlots) {
  struct Case { int n; int n_gps; int want_gps; };
  const Case cases[] = {{5, 0, 1}, {5, 1, 1}, {5, -3, 1}, {3, 4, 4}, {0, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Alloc(" << c.n << ", " << c.n_gps << ")");
    KwtaSortBuff b;
    b.Alloc(c.n, c.n_gps);
    ASSERT_EQ(b.kbuff.dims(), 2);
    EXPECT_EQ(b.kbuff.dim(0), c.n);
    EXPECT_EQ(b.kbuff.dim(1), c.want_gps);
    ASSERT_EQ(b.sizes.dims(), 1);
    EXPECT_EQ(b.sizes.dim(0), c.want_gps);
    for (int g = 0; g < c.want_gps; ++g) EXPECT_EQ(b.Size(g), 0);
  }
}

TEST(KwtaSortBuff, NeverShapedHasSizeZero) {
  KwtaSortBuff b;
  EXPECT_EQ(b.Size(0), 0);
  EXPECT_EQ(b.Size(3), 0);
}

TEST(KwtaSortBuff, GroupsFillTheirOwnColumns) {
  KwtaSortBuff b;
  b.Alloc(3, 2);
  b.Add(U(1), 0);
  b.Add(U(2), 0);
  b.Add(U(3), 1);
  EXPECT_EQ(b.Size(0), 2);
  EXPECT_EQ(b.Size(1), 1);
  EXPECT_EQ(b.Un(0, 0), U(1));
  EXPECT_EQ(b.Un(1, 0), U(2));
  EXPECT_EQ(b.Un(0, 1), U(3));
  // cell (i, g) is flat element i + g * slots
  EXPECT_EQ(b.kbuff.FastEl_Flat(0 + 1 * 3), U(3));
  EXPECT_EQ(b.kbuff.FastEl_Flat(1), U(2));

  // Set overwrites without counting, also past the count
  b.Set(U(9), 0, 0);
  b.Set(U(8), 2, 1);
  EXPECT_EQ(b.Un(0, 0), U(9));
  EXPECT_EQ(b.Un(2, 1), U(8));
  EXPECT_EQ(b.Size(0), 2);
  EXPECT_EQ(b.Size(1), 1);

  // one group emptied alone
  b.ResetGp(0);
  EXPECT_EQ(b.Size(0), 0);
  EXPECT_EQ(b.Size(1), 1);

  // after ResetAll every count is 0 and the next Add writes cell 0 again
  b.ResetAll();
  EXPECT_EQ(b.Size(0), 0);
  EXPECT_EQ(b.Size(1), 0);
  b.Add(U(5), 1);
  EXPECT_EQ(b.Size(1), 1);
  EXPECT_EQ(b.Un(0, 1), U(5));

  // a later Alloc starts every group empty
  b.Add(U(6), 0);
  b.Alloc(4, 3);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(b.Size(g), 0);
}

TEST(KwtaSortBuff, CopyTakesShapeAndContents) {
  KwtaSortBuff a;
  a.Alloc(2, 2);
  a.Add(U(4), 1);
  KwtaSortBuff b;
  b.Copy(a);
  EXPECT_EQ(b.kbuff.dim(0), 2);
  EXPECT_EQ(b.kbuff.dim(1), 2);
  EXPECT_EQ(b.Size(1), 1);
  EXPECT_EQ(b.Un(0, 1), U(4));
  // the copy has its own storage
  b.ResetAll();
  EXPECT_EQ(a.Size(1), 1);
}

#ifndef NDEBUG
TEST(KwtaSortBuffDeathTest, OverfilledGroupIsCaughtInDebugBuilds) {
  KwtaSortBuff b;
  b.Alloc(1, 1);
  b.Add(U(1), 0);
  EXPECT_DEATH(b.Add(U(2), 0), "overfilled");
}
#endif

TEST(KwtaSortBuff_List, StdBuffsAreFourSharingOneShape) {
  KwtaSortBuff_List l;
  l.CreateStdBuffs();
  ASSERT_EQ(l.size, KwtaSortBuff_List::N_BUFFS);
  EXPECT_EQ(l.size, 4);
  // more than four shrink to four
  l.SetSize(6);
  l.CreateStdBuffs();
  EXPECT_EQ(l.size, 4);

  l.AllocAllBuffs(3, 2);
  for (int i = 0; i < l.size; ++i) {
    EXPECT_EQ(l.FastEl(i)->kbuff.dim(0), 3);
    EXPECT_EQ(l.FastEl(i)->kbuff.dim(1), 2);
  }
  l.FastEl(KwtaSortBuff_List::ACTIVE)->Add(U(1), 1);
  l.FastEl(KwtaSortBuff_List::INACT_2K)->Add(U(2), 0);
  EXPECT_EQ(l.FastEl(KwtaSortBuff_List::ACTIVE)->Size(1), 1);
  l.ResetAllBuffs();
  for (int i = 0; i < l.size; ++i)
    for (int g = 0; g < 2; ++g) EXPECT_EQ(l.FastEl(i)->Size(g), 0);

  EXPECT_EQ(l.GetTypeDecoKey(), "Layer");
  EXPECT_EQ(l.FastEl(0)->GetTypeDecoKey(), "Layer");
}

TEST(LeabraSort, ComparisonPutsHigherNetInputFirst) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case { float a; float b; int want; };
  const Case cases[] = {{0.2f, 0.9f, 1}, {0.9f, 0.2f, -1}, {0.5f, 0.5f, 0},
                        {nan, 0.5f, -1}, {0.5f, nan, -1}, {nan, nan, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    Unit ua, ub;
    ua.net = c.a;
    ub.net = c.b;
    EXPECT_EQ(LeabraSort::El_Compare_(&ua, &ub), c.want);
  }
}

TEST(LeabraSort, SortOrdersByNetInputDescending) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case { std::vector<float> nets; std::vector<float> want; };
  const Case cases[] = {
      {{0.2f, 0.9f, 0.5f}, {0.9f, 0.5f, 0.2f}},
      {{0.1f, nan, 0.3f, nan, 0.2f}, {0.3f, 0.2f, 0.1f, nan, nan}},   // NaN goes last
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Unit> units(c.nets.size());
    UnitPtrList l;
    for (size_t i = 0; i < units.size(); ++i) {
      units[i].net = c.nets[i];
      l.Link(&units[i]);
    }
    LeabraSort::SortByNet(l);
    ASSERT_EQ(l.size, (int)c.want.size());
    for (int i = 0; i < l.size; ++i) {
      if (std::isnan(c.want[i])) EXPECT_TRUE(std::isnan(l.FastEl(i)->net)) << i;
      else EXPECT_EQ(l.FastEl(i)->net, c.want[i]) << i;
    }
  }
  // equal net inputs keep their order
  Unit a, b, c;
  a.net = b.net = 0.4f;
  c.net = 0.8f;
  UnitPtrList l;
  l.Link(&a);
  l.Link(&b);
  l.Link(&c);
  LeabraSort::SortByNet(l);
  EXPECT_EQ(l.FastEl(0), &c);
  EXPECT_EQ(l.FastEl(1), &a);
  EXPECT_EQ(l.FastEl(2), &b);
}

// with real Leabra units: a layer's units partitioned by net input into the standard buffers
TEST(KwtaSortBuff_List, PartitionsRealLeabraUnitsByNetInput) {
  std::vector<LeabraUnit> units(5);
  const float nets[] = {0.2f, 0.9f, 0.1f, 0.5f, 0.7f};
  LeabraSort sort;
  for (int i = 0; i < 5; ++i) {
    units[i].net = nets[i];
    sort.Link(&units[i]);
  }
  sort.Sort();
  KwtaSortBuff_List bufs;
  bufs.CreateStdBuffs();
  bufs.AllocAllBuffs(5, 1);
  KwtaSortBuff* act = bufs.FastEl(KwtaSortBuff_List::ACTIVE);
  KwtaSortBuff* ina = bufs.FastEl(KwtaSortBuff_List::INACT);
  for (int i = 0; i < 5; ++i) (i < 2 ? act : ina)->Add(sort.FastEl(i), 0);
  ASSERT_EQ(act->Size(0), 2);
  EXPECT_EQ(act->Un(0, 0)->net, 0.9f);
  EXPECT_EQ(act->Un(1, 0)->net, 0.7f);
  EXPECT_EQ(ina->Size(0), 3);
  EXPECT_EQ(ina->Un(2, 0)->net, 0.1f);
  bufs.ResetAllBuffs();
  EXPECT_EQ(act->Size(0), 0);
}
