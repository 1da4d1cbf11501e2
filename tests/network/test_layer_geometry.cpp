// Layer geometry, coordinates and unit building.

#include <gtest/gtest.h>

#include "Layer.h"
#include "Layer_Group.h"
#include "Network.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "UnitSpec.h"
#include "taMsgSink.h"

#include <cmath>

namespace {

// Builds small layers in an in-memory network and checks sizes, coordinate lookups, rebuilds,
// build checks and positions against hand-worked numbers. NewLayer writes the raw geometry fields,
// lets UpdateAfterEdit derive the rest, has UseSpec attach a unit spec and only then builds the
// units. The tests move between three numberings of the same units: leaf index, logical position
// without gaps, and display position with one empty cell between unit groups. Layers of one test
// share the fixture's network, so the order in which they are made decides their default
// positions.
struct NetFixture : ::testing::Test {
  static void UseSpec(Layer* lay) {
    Network* n = lay->own_net;
    // A layer that already has a spec keeps it. Otherwise the network's existing UnitSpec is
    // reused and one is created only when none is found, so further layers do not add more specs.
    if (!lay->unit_spec.SPtr()) {
      BaseSpec* us = n->specs.FindType(UnitSpec::StatTypeDef());
      if (!us) us = n->specs.NewEl(1, UnitSpec::StatTypeDef());
      lay->unit_spec.spec.set(us);
    }
  }
  Network net;
  Layer* NewLayer(int ux, int uy, bool groups = false, bool virt = true, int gx = 1, int gy = 1) {
    Layer* lay = net.layers.New(1, Layer::StatTypeDef());
    lay->un_geom.x = ux;
    lay->un_geom.y = uy;
    lay->unit_groups = groups;
    lay->virt_groups = virt;
    lay->gp_geom.x = gx;
    lay->gp_geom.y = gy;
    lay->UpdateAfterEdit();
    UseSpec(lay);
    lay->BuildUnits();
    lay->BuildUnits();   // units made by a build get their bias connection at the next one
    return lay;
  }
};

// One row of the table: the configuration given to NewLayer, then the expected flat size, display
// size, leaf count and number of real sub-groups. The rows are filled by position, so a new field
// must go in at the same place in each row.
struct GeomCase {
  const char* name;
  int ux, uy;
  bool groups, virt;
  int gx, gy;
  int flat_x, flat_y, flat_n;
  int disp_x, disp_y;
  int n_leaves, n_subgps;
};

// Display size is the flat size plus one gap between neighbouring groups. For 3x1 units in 2x2
// groups, flat is 6 x 2 = 12 and display is 2*3+1 = 7 by 2*1+1 = 3. Virtual and real groups of
// equal shape share these sizes and differ only in the sub-group count.
TEST_F(NetFixture, GeometryAndBuildFollowTheConfiguration) {
  const GeomCase cases[] = {
      {"flat 0x5 raised to 1x5", 0, 5, false, true, 1, 1, 1, 5, 5, 1, 5, 5, 0},
      {"flat 3x2", 3, 2, false, true, 1, 1, 3, 2, 6, 3, 2, 6, 0},
      {"virtual 2x2 in 3x1", 2, 2, true, true, 3, 1, 6, 2, 12, 8, 2, 12, 0},
      {"real 2x2 in 3x1", 2, 2, true, false, 3, 1, 6, 2, 12, 8, 2, 12, 3},
      {"real 3x1 in 2x2", 3, 1, true, false, 2, 2, 6, 2, 12, 7, 3, 12, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer* lay = NewLayer(c.ux, c.uy, c.groups, c.virt, c.gx, c.gy);
    EXPECT_EQ(lay->flat_geom.x, c.flat_x);
    EXPECT_EQ(lay->flat_geom.y, c.flat_y);
    EXPECT_EQ(lay->flat_geom.n, c.flat_n);
    EXPECT_EQ(lay->disp_geom.x, c.disp_x);
    EXPECT_EQ(lay->disp_geom.y, c.disp_y);
    EXPECT_EQ(lay->units.leaves, c.n_leaves);
    EXPECT_EQ(lay->units.gp.size, c.n_subgps);
    // With real groups the units live in the sub-groups, so the top-level list is empty while
    // leaves still counts them all.
    if (c.n_subgps > 0) {
      EXPECT_EQ(lay->units.size, 0);
    }
    EXPECT_TRUE(lay->CheckBuild(true));
    // every unit is found again at its own logical position, and nowhere else
    for (int i = 0; i < lay->units.leaves; ++i) {
      Unit* u = lay->units.Leaf(i);
      // Starting at -1 makes a position that was never written fail the lookup below, since
      // negative coordinates name no unit.
      int x = -1, y = -1;
      lay->UnitLogPos(u, x, y);
      EXPECT_EQ(lay->UnitAtCoord(x, y), u) << "leaf " << i << " at " << x << "," << y;
      // logical order is group after group: the leaf index follows from the position
      int gpidx = (y / lay->un_geom.y) * lay->gp_geom.x + x / lay->un_geom.x;
      // For 2x2 units in 3x1 groups, leaf 9 is at logical (5, 0): group 5 / 2 = 2, unit 5 % 2 = 1,
      // and 2 * 4 + 1 gives 9 again. On a flat layer the group part is 0.
      int unidx = (y % lay->un_geom.y) * lay->un_geom.x + x % lay->un_geom.x;
      EXPECT_EQ(gpidx * lay->un_geom.n + unidx, i);
      int dx = -1, dy = -1;
      lay->UnitDispPos(u, dx, dy);
      EXPECT_EQ(lay->UnitAtDispCoord(dx, dy), u);
    }
  }
}

TEST_F(NetFixture, VirtualGroupsDisplayAndLogicalCoordinates) {
  // Three 2x2 groups side by side take display columns 0-1, 3-4 and 6-7, with columns 2 and 5
  // empty. Logical columns run 0 to 5 without a gap.
  Layer* lay = NewLayer(2, 2, true, true, 3, 1);
  EXPECT_EQ(lay->UnitAtDispCoord(2, 0), nullptr);       // in the spacing between groups
  EXPECT_EQ(lay->UnitAtDispCoord(3, 0), lay->units.Leaf(4));  // unit 0 of group 1
  int x = -1, y = -1;
  // Leaf 5 is unit 1 of group 1, so its logical x is 1 * 2 + 1 = 3, while its display x is 4.
  lay->UnitLogPos(lay->units.Leaf(5), x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(lay->UnitGpIdx(lay->units.Leaf(5)), 1);
  // Arguments are the unit index, then the group index: 2 * 4 + 1 = 9. A unit index of 4 is
  // already past the four units of a group and gives null.
  EXPECT_EQ(lay->UnitAtUnGpIdx(1, 2), lay->units.Leaf(9));
  EXPECT_EQ(lay->UnitAtUnGpIdx(4, 2), nullptr);
  int unidx = -1, gpidx = -1;
  // The inverse of the lookup above: 9 % 4 = 1 is the unit and 9 / 4 = 2 the group.
  lay->UnGpIdxFmUnitIdx(9, unidx, gpidx);
  EXPECT_EQ(unidx, 1);
  EXPECT_EQ(gpidx, 2);
  // ACC_GP reads the pair as unit and group, ACC_LAY takes the first number as an index over the
  // whole layer. The counts below follow the same split: 4 units in each of 3 groups, or 12 in
  // all.
  EXPECT_EQ(lay->UnitAccess(Layer::ACC_GP, 1, 2), lay->units.Leaf(9));
  EXPECT_EQ(lay->UnitAccess(Layer::ACC_LAY, 9, 0), lay->units.Leaf(9));
  EXPECT_EQ(lay->UnitAccess_NUnits(Layer::ACC_GP), 4);
  EXPECT_EQ(lay->UnitAccess_NUnits(Layer::ACC_LAY), 12);
  EXPECT_EQ(lay->UnitAccess_NGps(Layer::ACC_GP), 3);
  // the display positions carry the spacing: unit 0 of group 1 sits at x = 3
  EXPECT_EQ(lay->units.Leaf(4)->pos.x, 3);
  EXPECT_EQ(lay->gp_output_names.dims(), 2);
  EXPECT_EQ(lay->gp_output_names.dim(0), 3);
}

TEST_F(NetFixture, RealGroupsPlaceSubGroupsAndUnits) {
  Layer* lay = NewLayer(2, 2, true, false, 3, 1);
  // Real groups are objects of their own with an index, a position and a link back to the layer.
  // Group 1 starts at display x = 2 + 1 = 3, so its unit (1, 1), element 3, shows at (4, 1).
  Unit_Group* g1 = lay->UnitGpAtCoord(1, 0);
  ASSERT_NE(g1, nullptr);
  EXPECT_EQ(g1->idx, 1);
  EXPECT_EQ(g1->pos.x, 3);
  EXPECT_EQ(g1->own_lay, lay);
  EXPECT_EQ(lay->UnitAtGpCoord(1, 0, 1, 1), g1->FastEl(3));
  EXPECT_EQ(lay->UnitAtDispCoord(4, 1), g1->FastEl(3));
  EXPECT_EQ(lay->UnitAtDispCoord(2, 1), nullptr);
  EXPECT_EQ(lay->UnitGpIdx(g1->FastEl(0)), 1);
  EXPECT_EQ(lay->UnitGpAtCoord(3, 0), nullptr);
  taVector2i gpos = g1->GpLogPos();
  EXPECT_EQ(gpos.x, 1);
  EXPECT_EQ(gpos.y, 0);
  EXPECT_EQ(g1->UnitAtCoord(1, 1), g1->FastEl(3));
  EXPECT_EQ(g1->UnitAtCoord(2, 0), nullptr);   // x == un_geom.x
}

TEST_F(NetFixture, NegativeCoordinatesNameNoUnit) {
  Layer* flat = NewLayer(3, 2);
  Layer* grp = NewLayer(2, 2, true, true, 2, 1);
  Layer* real = NewLayer(2, 2, true, false, 2, 1);
  // The capture starts after the layers are built, so the final count of 0 covers the lookups
  // alone: a coordinate outside the layer is an ordinary null result, not an error.
  taMsgCapture cap;
  EXPECT_EQ(flat->UnitAtCoord(-1, 0), nullptr);
  EXPECT_EQ(flat->UnitAtCoord(0, -1), nullptr);
  EXPECT_EQ(flat->UnitAtCoord(3, 0), nullptr);   // x past un_geom.x although index 3 exists
  EXPECT_EQ(flat->UnitAtDispCoord(-1, 0), nullptr);
  // Integer division rounds toward zero, so -1 / 2 is 0 and a negative x could pass for a column
  // of group 0. The sign has to be tested before any group index is worked out.
  EXPECT_EQ(grp->UnitAtCoord(-1, 0), nullptr);
  EXPECT_EQ(grp->UnitAtGpCoord(0, 0, -1, 0), nullptr);
  EXPECT_EQ(grp->UnitAtUnGpIdx(-1, 0), nullptr);
  EXPECT_EQ(real->UnitGpAtCoord(-1, 0), nullptr);
  auto* ug = static_cast<Unit_Group*>(real->units.gp.FastEl(0));
  EXPECT_EQ(ug->UnitAtCoord(-1, 0), nullptr);
  EXPECT_EQ(ug->UnitAtCoord(0, -1), nullptr);
  EXPECT_EQ(cap.errors(), 0);
}

// Asking a flat layer for a group by coordinate is a reported misuse, unlike a coordinate that is
// merely out of range. The identical call is made twice to show that a repeated message is not
// suppressed: two unit lookups and one group lookup make 3.
TEST_F(NetFixture, GroupLookupsOnAFlatLayerReportEveryTime) {
  Layer* flat = NewLayer(3, 2);
  taMsgCapture cap;
  EXPECT_EQ(flat->UnitAtGpCoord(0, 0, 0, 0), nullptr);
  EXPECT_EQ(flat->UnitAtGpCoord(0, 0, 0, 0), nullptr);
  EXPECT_EQ(flat->UnitGpAtCoord(0, 0), nullptr);
  EXPECT_EQ(cap.errors(), 3);
  EXPECT_NE(cap.Last().index("Layer is not configured for unit_groups"), -1);
  EXPECT_EQ(flat->UnitGpIdx(flat->units.Leaf(0)), -1);
}

TEST_F(NetFixture, RebuildKeepsUnitsUnlessTheStructureChanges) {
  Layer* lay = NewLayer(2, 2, true, false, 2, 1);
  Projection* prjn = lay->projections.New(1);
  ASSERT_NE(prjn, nullptr);
  // The flag is set by hand as a marker: a build that leaves the structure alone keeps it, one
  // that changes the structure clears it. It has to be set again before each step that should
  // clear it.
  prjn->projected = true;
  Unit* first = lay->units.Leaf(0);
  lay->BuildUnits();   // nothing changed
  EXPECT_EQ(lay->units.Leaf(0), first);
  EXPECT_TRUE(prjn->projected);

  // The count stays at 2 * 4 = 8, so this shows that a change of group kind alone is a structural
  // change: the sub-groups go and the units move to the top-level list.
  lay->virt_groups = true;   // real -> virtual
  lay->BuildUnits();
  EXPECT_EQ(lay->units.gp.size, 0);
  EXPECT_EQ(lay->units.size, 8);
  EXPECT_EQ(lay->units.leaves, 8);
  EXPECT_TRUE(lay->CheckBuild(true));
  EXPECT_FALSE(prjn->projected);

  prjn->projected = true;
  // No UpdateAfterEdit follows the field change; BuildUnits recomputes the geometry itself and
  // brings the group layout back to a single 1-wide group.
  lay->unit_groups = false;   // 2x2 without groups: unit count changes
  lay->BuildUnits();
  EXPECT_EQ(lay->units.size, 4);
  EXPECT_EQ(lay->gp_geom.n, 1);
  EXPECT_EQ(lay->gp_geom.x, 1);
  EXPECT_FALSE(prjn->projected);
}

TEST_F(NetFixture, CheckBuildReportsTheFirstMismatch) {
  Layer* lay = NewLayer(2, 2);
  Layer* real = NewLayer(2, 1, true, false, 2, 1);
  lay->units.RemoveIdx(3);
  taMsgCapture cap;
  // The argument is the quiet switch: false reports the mismatch, true only returns the result,
  // which is why the error count stays at 1 after the second call.
  EXPECT_FALSE(lay->CheckBuild(false));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_NE(cap.Last().index("number of units != target -- is: 3 should be: 4"), -1) << cap.Last().str();
  EXPECT_FALSE(lay->CheckBuild(true));
  EXPECT_EQ(cap.errors(), 1);   // quiet
  // A layer marked as having lesioned units may hold fewer than its geometry asks for, so the same
  // 3 units now pass.
  lay->units_lesioned = true;
  EXPECT_TRUE(lay->CheckBuild(true));

  real->units.gp.FastEl(1)->RemoveIdx(0);
  EXPECT_FALSE(real->CheckBuild(false));
  EXPECT_NE(cap.Last().index("number of units in group: 1 != target -- is: 1 should be: 2"), -1) << cap.Last().str();
  real->BuildUnits();   // the repair
  EXPECT_TRUE(real->CheckBuild(true));
  // The flag is off, so the check above passed because the missing unit was made again and not
  // because a shortfall was excused.
  EXPECT_FALSE(real->units_lesioned);
}

TEST_F(NetFixture, SizesChangeOnlyOnARealChange) {
  Layer* lay = NewLayer(3, 2);
  // Asking for the count already there keeps the 3 x 2 shape, and counts of 0 or less are ignored.
  lay->SetNUnits(6);
  EXPECT_EQ(lay->un_geom.x, 3);
  lay->SetNUnits(0);
  lay->SetNUnits(-4);
  EXPECT_EQ(lay->un_geom.n, 6);
  lay->SetNUnits(9);
  EXPECT_EQ(lay->un_geom.n, 9);
  EXPECT_EQ(lay->un_geom.x * lay->un_geom.y, 9);
  EXPECT_EQ(lay->units.size, 6);   // no build
  // Setting a group count also switches unit_groups on; 9 units in each of 4 groups give a flat
  // count of 36.
  lay->SetNUnitGroups(4);
  EXPECT_TRUE(lay->unit_groups);
  EXPECT_EQ(lay->gp_geom.n, 4);
  EXPECT_EQ(lay->flat_geom.n, 36);
  // Three units in a 2x2 grid leave one cell empty, so 4 groups hold 12 units and the flat
  // geometry is marked as not filling its grid.
  lay->SetLayerUnitGeom(2, 2, true, 3);
  EXPECT_EQ(lay->flat_geom.n, 12);
  EXPECT_TRUE(lay->flat_geom.n_not_xy);
  lay->SetLayerUnitGeom(2, 2);
  EXPECT_EQ(lay->flat_geom.n, 16);
  // derived flag: a geometry that fills its grid again is no longer "n not x*y"
  EXPECT_FALSE(lay->flat_geom.n_not_xy);
  lay->SetDispScale(0.5f);
  EXPECT_EQ(lay->scaled_disp_geom.x, (int)std::ceil(lay->disp_geom.x * 0.5f));
}

TEST_F(NetFixture, FlatIndicesAreContiguousPerLayerInLeafOrder) {
  Layer* a = NewLayer(2, 2);
  Layer* b = NewLayer(2, 1, true, false, 2, 1);
  b->units.Leaf(1)->Lesion();
  // The flat list is rebuilt by hand here. Index 0 must be taken first, and a must be added before
  // b, because each layer appends its units at the current end: a gets 1 to 4, b gets 5 to 8.
  net.units_flat.Reset();
  net.units_flat.Add(nullptr);   // the null unit's place
  a->BuildUnits_Threads(&net);
  b->BuildUnits_Threads(&net);
  EXPECT_EQ(a->units_flat_idx, 1);
  EXPECT_EQ(b->units_flat_idx, 5);
  ASSERT_EQ(net.units_flat.size, 9);
  for (int i = 0; i < b->units.leaves; ++i) {
    Unit* u = b->units.Leaf(i);
    EXPECT_EQ(u->flat_idx, 5 + i);   // lesioned units get an index too
    EXPECT_EQ(net.units_flat.FastEl(5 + i), u);
  }
}

TEST_F(NetFixture, DefaultPositionsStackLayers) {
  Layer* a = NewLayer(3, 2);
  Layer* b = NewLayer(2, 2);
  EXPECT_EQ(a->pos.z, 0);
  EXPECT_EQ(a->pos2d.x, a->pos.x);
  EXPECT_EQ(a->pos2d.y, 0);
  EXPECT_EQ(b->pos.z, 1);
  // the second layer goes above the first one's scaled height plus 2
  EXPECT_EQ(b->pos2d.y, a->pos2d.y + a->scaled_disp_geom.y + 2);
  EXPECT_EQ(b->pos2d.y, 4);
  EXPECT_FALSE(a->InLayerSubGroup());
}

TEST_F(NetFixture, AbsolutePositionsAddEnclosingGroups) {
  auto* sub = static_cast<Layer_Group*>(net.layers.NewGp_(1, Layer_Group::StatTypeDef()));
  ASSERT_NE(sub, nullptr);
  sub->pos.x = 10; sub->pos.y = 20; sub->pos.z = 1;
  sub->pos2d.x = 5; sub->pos2d.y = 7;
  Layer* lay = sub->New(1, Layer::StatTypeDef());
  lay->unit_groups = true;
  lay->virt_groups = false;
  lay->gp_geom.x = 2;
  lay->un_geom.x = 2;
  lay->un_geom.y = 1;
  lay->UpdateAfterEdit();
  lay->BuildUnits();
  // Positions are set after the build, so no default placement made on the way can replace them.
  lay->pos.x = 1; lay->pos.y = 2; lay->pos.z = 3;
  lay->pos2d.x = 1; lay->pos2d.y = 1;
  EXPECT_TRUE(lay->InLayerSubGroup());
  taVector3i ap;
  lay->GetAbsPos(ap);
  // Each coordinate is the sum along the chain: group 10, 20, 1 plus layer 1, 2, 3. A unit group
  // adds its own offset on top, so group 1 at x = 3 comes to 14 in 3-D and 3 + 6 = 9 in 2-D.
  EXPECT_EQ(ap, taVector3i(11, 22, 4));
  taVector2i ap2;
  lay->GetAbsPos2d(ap2);
  EXPECT_EQ(ap2, taVector2i(6, 8));
  auto* g1 = static_cast<Unit_Group*>(lay->units.gp.FastEl(1));   // pos.x = 3
  g1->GetAbsPos(ap);
  EXPECT_EQ(ap, taVector3i(14, 22, 4));
  g1->GetAbsPos2d(ap2);
  EXPECT_EQ(ap2, taVector2i(9, 8));
}

}  // namespace

namespace {

struct ChangeTypeFixture : ::testing::Test {
  Network net;
};

// A type change is refused for two separate reasons, each with its own error: the layer still has
// units, or the target is not a layer type. The units are removed in between so that the second
// refusal cannot come from the first reason.
TEST_F(ChangeTypeFixture, ChangeMyTypeRefusesWhileTheLayerHasUnits) {
  Layer* lay = net.layers.New(1, Layer::StatTypeDef());
  lay->un_geom.x = 2;
  lay->UpdateAfterEdit();
  lay->BuildUnits();
  lay->desc = "keep me";
  taMsgCapture cap;
  EXPECT_FALSE(lay->ChangeMyType(Layer::StatTypeDef()));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_NE(cap.Last().index("You must first remove all units"), -1);
  lay->RemoveUnits();
  EXPECT_EQ(lay->units.leaves, 0);
  EXPECT_FALSE(lay->ChangeMyType(Unit::StatTypeDef()));   // not a layer type
  EXPECT_EQ(cap.errors(), 2);
}

}  // namespace
