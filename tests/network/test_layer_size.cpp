// A layer side below 1 is raised to 1 when the geometry is recomputed, so Build makes a
// layer of 0 x 5 as 1 x 5 without a report; only a count that asks for no units (n below 1,
// where n_not_xy is on) is refused at Build with the layer and what to set, and the network
// stays as it was.

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "taMsgSink.h"

namespace {
// in (3) and hid, hid resized as a script or a file sets it: no after-edit update in between
struct SizeCase {
  const char* what;
  int x, y;
  bool n_not_xy;
  int n;
  int gx, gy;   // unit groups when gx or gy is not 1
};
void Resize(Layer* hid, const SizeCase& c) {
  hid->un_geom.x = c.x;
  hid->un_geom.y = c.y;
  hid->un_geom.n_not_xy = c.n_not_xy;
  hid->un_geom.n = c.n_not_xy ? c.n : c.x * c.y;
  if (c.gx != 1 || c.gy != 1) {
    hid->unit_groups = true;
    hid->gp_geom.x = c.gx;
    hid->gp_geom.y = c.gy;
  }
}
}  // namespace

TEST(LayerSize, SidesBelowOneAreRaisedToOneAtBuild) {
  struct Case {
    SizeCase size;
    int ux, uy, gx, gy, units;   // what is built
  } cases[] = {
      {{"no columns", 0, 5, false, 0, 1, 1}, 1, 5, 1, 1, 5},
      {{"rows below zero", 5, -3, false, 0, 1, 1}, 5, 1, 1, 1, 5},
      {{"no sides at all", 0, 0, false, 0, 1, 1}, 1, 1, 1, 1, 1},
      {{"no unit-group columns", 2, 2, false, 4, 0, 3}, 2, 2, 1, 3, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.what);
    NetFixture f;
    f.AddLayer("In", 3);
    Layer* hid = f.AddLayer("Hid", 4);
    f.net->Build();
    ASSERT_EQ(hid->units.leaves, 4);
    Resize(hid, c.size);
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    EXPECT_EQ(hid->un_geom.x, c.ux);
    EXPECT_EQ(hid->un_geom.y, c.uy);
    EXPECT_EQ(hid->gp_geom.x, c.gx);
    EXPECT_EQ(hid->gp_geom.y, c.gy);
    EXPECT_EQ(hid->units.leaves, c.units);
    EXPECT_EQ(f.net->n_units, 3 + c.units);
  }
}

TEST(LayerSize, ACountOfNoUnitsIsAnErrorAtBuildAndNothingIsBuilt) {
  struct Case {
    SizeCase size;
    const char* said;
  } cases[] = {
      {{"a count of none", 5, 5, true, 0, 1, 1}, "has a size of 5 x 5 (n 0) -- a layer needs at least one unit: set the n of its un_geom"},
      {{"a group count of none", 2, 2, false, 4, 2, 2}, "has a unit-group layout of 2 x 2 (n 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.what);
    NetFixture f;
    f.AddLayer("In", 3);
    Layer* hid = f.AddLayer("Hid", 4);
    f.net->Build();
    Resize(hid, c.size);
    if (c.size.gx != 1) {
      hid->gp_geom.n_not_xy = true;
      hid->gp_geom.n = 0;
    }
    taMsgCapture cap;
    f.net->Build();
    ASSERT_EQ(cap.errors(), 1) << cap.Last();
    EXPECT_TRUE(cap.Last(2).contains("the layer Hid " + taString(c.said))) << cap.Last(2);
    EXPECT_TRUE(cap.Last(2).contains("nothing was built")) << cap.Last(2);
    EXPECT_EQ(hid->units.leaves, 4);
    EXPECT_EQ(f.net->n_units, 7);
  }
}
