// A layer that asks for no units -- a side of 0 or less, a count of 0 -- is refused at Build
// with the layer and what to set, and the network stays as it was (it was rounded up to one
// unit, or built as an empty layer that then trained).

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "taMsgSink.h"

TEST(LayerSize, ASizeOfZeroOrLessIsAnErrorAtBuildAndNothingIsBuilt) {
  struct Case {
    const char* what;
    int x, y;
    bool n_not_xy;
    int n;
    int gx, gy;   // unit groups when gx or gy is not 1
    const char* said;
  } cases[] = {
      {"no columns", 0, 5, false, 0, 1, 1, "has a size of 0 x 5 -- a layer needs at least one unit: set its un_geom"},
      {"rows below zero", 5, -3, false, 0, 1, 1, "has a size of 5 x -3"},
      {"a count of none", 5, 5, true, 0, 1, 1, "has a size of 5 x 5 (n 0)"},
      {"no unit groups", 2, 2, false, 4, 0, 3, "has a unit-group layout of 0 x 3 -- a layer needs at least one unit: set its gp_geom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    f.AddLayer("In", 3);
    Layer* hid = f.AddLayer("Hid", 4);
    f.net->Build();
    ASSERT_EQ(hid->units.leaves, 4);
    // as a script or a file sets it: no after-edit update in between
    hid->un_geom.x = c.x;
    hid->un_geom.y = c.y;
    hid->un_geom.n_not_xy = c.n_not_xy;
    hid->un_geom.n = c.n_not_xy ? c.n : c.x * c.y;
    if (c.gx != 1 || c.gy != 1) {
      hid->unit_groups = true;
      hid->gp_geom.x = c.gx;
      hid->gp_geom.y = c.gy;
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
