// Layer groups: grid layouts in 2-D and 3-D (of layers and of sub-groups), the operations
// on all layers, the companions Layer_PtrList and Layer_GroupRef, view notification and the
// script forms.

#include <gtest/gtest.h>

#include <vector>

#include "Layer_PtrList.h"
#include "net_fixture.h"
#include "taMsgSink.h"

namespace {

// records the order of the context updates and counts view rebuilds
std::vector<Layer*>* g_ctx_order = nullptr;

class LayoutCtxLayer : public Layer {
 public:
  void TriggerContextUpdate() override {
    // The pointer is null except while a test is recording, so updates triggered during setup or
    // teardown leave no entry.
    if (g_ctx_order) g_ctx_order->push_back(this);
  }
  TA_BASEFUNS_NOCOPY(LayoutCtxLayer, Layer);
 private:
  void Initialize() {}
  void Destroy() {}
};

class LayoutViewsNetwork : public Network {
 public:
  int rebuilds = 0;
  // Only counts the call and does not pass it on to Network, so a test can read how often a
  // rebuild was asked for.
  void RebuildAllViews() override { ++rebuilds; }
  TA_BASEFUNS_NOCOPY(LayoutViewsNetwork, Network);
 private:
  void Initialize() {}
  void Destroy() {}
};

// layers of the given widths and heights (units of one row of w by h), all at the origin,
// with the automatic cleanup off so that only the layout under test moves them
std::vector<Layer*> MakeLayers(NetFixture& f, Layer_Group* g, const std::vector<std::pair<int, int>>& sizes) {
  f.net->SetNetFlag(Network::MANUAL_POS);
  std::vector<Layer*> out;
  for (size_t i = 0; i < sizes.size(); ++i) {
    Layer* lay = g->New(1, Layer::StatTypeDef());
    // The group name is part of the layer name, which keeps names distinct when several groups are
    // filled: layer 0 of group g1 becomes Lg10.
    lay->SetName(taString("L") + taString(g->GetName()) + taString((int)i));
    lay->un_geom.x = sizes[i].first;
    lay->un_geom.y = sizes[i].second;
    lay->UpdateAfterEdit();
    // Zeroed after the update, so a position given by the steps before does not remain. The units
    // are not built; the layouts tested here work from the geometry alone.
    lay->pos.SetXYZ(0, 0, 0);
    lay->pos2d.x = lay->pos2d.y = 0;
    out.push_back(lay);
  }
  return out;
}

struct P3 { int x, y, z; };

}  // namespace

TA_TYPE_REG(LayoutCtxLayer, Layer, "a layer that records its context updates", "") {}
TA_TYPE_REG(LayoutViewsNetwork, Network, "a network that counts view rebuilds", "") {}

TEST(LayerLayout, Grid2dFillsRowsAndStartsARowAboveItsFirstLayer) {
  NetFixture f;
  std::vector<Layer*> l = MakeLayers(f, &f.net->layers, {{4, 2}, {3, 5}, {2, 1}, {6, 1}, {1, 1}});
  // The arguments are the x and y spacing, the number of groups per row (-1 leaves it open) and
  // the number of layers per row.
  f.net->LayerPos_GridLayout_2d(2, 3, -1, 3);
  // row 1: x steps by the previous width + 2; row 2 starts at the first layer's x, above
  // the first layer only (height 2 + 3)
  const int want[5][2] = {{0, 0}, {6, 0}, {11, 0}, {0, 5}, {8, 5}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l[i]->pos2d.x, want[i][0]) << i;
    EXPECT_EQ(l[i]->pos2d.y, want[i][1]) << i;
  }
  // The extent is the farthest edge, not the sum of a row: the third layer ends at 11 + 2 = 13,
  // and the second row ends at 5 + 1 = 6, just above the 5-high second layer.
  EXPECT_EQ(f.net->max_disp_size2d.x, 13);
  EXPECT_EQ(f.net->max_disp_size2d.y, 6);
}

TEST(LayerLayout, Grid2dWithoutAColumnCountFitsASquare) {
  NetFixture f;
  std::vector<Layer*> l = MakeLayers(f, &f.net->layers, {{2, 2}, {2, 2}, {2, 2}, {2, 2}});
  // Four layers with no column count give 2 columns. The default spacing shows in the steps: 2 + 2
  // = 4 across and 2 + 3 = 5 up.
  f.net->layers.LayerPos_GridLayout_2d();
  const int want[4][2] = {{0, 0}, {4, 0}, {0, 5}, {4, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l[i]->pos2d.x, want[i][0]) << i;
    EXPECT_EQ(l[i]->pos2d.y, want[i][1]) << i;
  }
}

// Five layers on 2 levels need 3 per level, rounded up. A level takes a whole grid, though: with 2
// columns those 3 need 2 rows, so 4 layers fit on level 0 and only the fifth moves up.
TEST(LayerLayout, Grid3dSpreadsLayersOverLevels) {
  struct Case {
    int z_size, lay_grid_x;
    std::vector<P3> want;
  };
  const Case cases[] = {
      // 3 per level on one row of 3
      {2, 3, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 0, 1}, {4, 0, 1}}},
      // per level 3, but a 2 x 2 grid holds 4
      {2, 2, {{0, 0, 0}, {4, 0, 0}, {0, 5, 0}, {4, 5, 0}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lay_grid_x);
    NetFixture f;
    std::vector<Layer*> l = MakeLayers(f, &f.net->layers, {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}});
    // The other layers start at the origin, where an unplaced layer could pass for a placed one.
    // This one starts elsewhere, so its result shows that all three coordinates are written and
    // not added to.
    l[4]->pos.SetXYZ(9, 9, 9);
    f.net->LayerPos_GridLayout_3d(2, 3, c.z_size, -1, c.lay_grid_x);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(l[i]->pos.x, c.want[i].x) << i;
      EXPECT_EQ(l[i]->pos.y, c.want[i].y) << i;
      EXPECT_EQ(l[i]->pos.z, c.want[i].z) << i;
    }
  }
}

TEST(LayerLayout, Grid3dWithNoLevelsPlacesNothing) {
  NetFixture f;
  std::vector<Layer*> l = MakeLayers(f, &f.net->layers, {{2, 2}, {2, 2}});
  l[1]->pos.SetXYZ(7, 1, 2);
  // A level count of 0 leaves nothing to spread the layers over, so positions stay as they were.
  // The odd starting values make any write visible.
  f.net->layers.LayerPos_GridLayout_3d(2, 3, 0);
  EXPECT_EQ(l[1]->pos.x, 7);
  EXPECT_EQ(l[1]->pos.y, 1);
  EXPECT_EQ(l[1]->pos.z, 2);
}

TEST(LayerLayout, Grid2dOfSubGroupsStepsOverGroupSizes) {
  NetFixture f;
  f.net->SetNetFlag(Network::MANUAL_POS);
  bool nw = false;
  Layer_Group* g[3];
  for (int i = 0; i < 3; ++i) g[i] = f.net->FindMakeLayerGroup(taString("g") + taString(i), nullptr, nw);
  MakeLayers(f, g[0], {{3, 2}, {2, 2}});   // one row: 3 + 2 + 2 wide, 2 high
  MakeLayers(f, g[1], {{2, 6}});
  std::vector<Layer*> l2 = MakeLayers(f, g[2], {{1, 1}, {1, 1}});
  // Two groups per row, with the layers inside each group left to the automatic grid. Group 1
  // starts at 7 + 2 = 9, the width of group 0 plus the spacing.
  f.net->LayerPos_GridLayout_2d(2, 3, 2, -1);
  EXPECT_EQ(g[0]->max_disp_size2d.x, 7);
  EXPECT_EQ(g[0]->pos2d.x, 0);
  EXPECT_EQ(g[1]->pos2d.x, 9);
  EXPECT_EQ(g[1]->pos2d.y, 0);
  // a new row above the tallest group of the row before (g1: 6 high)
  EXPECT_EQ(g[2]->pos2d.x, 0);
  // 6 + 3 = 9. Rows of groups clear the tallest group, whereas rows of layers clear only the first
  // layer of the row before.
  EXPECT_EQ(g[2]->pos2d.y, 9);
  taVector2i abs;
  // The group is placed as a whole and its layers keep positions relative to it: 1 + 2 = 3 inside
  // the group, plus the group's (0, 9).
  l2[1]->GetAbsPos2d(abs);
  EXPECT_EQ(abs.x, 3);
  EXPECT_EQ(abs.y, 9);
}

TEST(LayerLayout, Grid3dOfSubGroupsPutsGroupsOnLevels) {
  NetFixture f;
  f.net->SetNetFlag(Network::MANUAL_POS);
  bool nw = false;
  Layer_Group* g[3];
  for (int i = 0; i < 3; ++i) {
    g[i] = f.net->FindMakeLayerGroup(taString("g") + taString(i), nullptr, nw);
    std::vector<Layer*> l = MakeLayers(f, g[i], {{2, 2}});
    l[0]->pos.z = 4;   // the groups' own layouts bring their layers to z 0
  }
  // Three groups on 2 levels give 2 per level. The level is stored in the group's z, and the
  // layers inside go back to z 0, since a leftover 4 would be added to the group's own level.
  f.net->LayerPos_GridLayout_3d(2, 3, 2, -1, -1);
  // 2 per level: a 2 x 1 grid each
  const P3 want[] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g[i]->pos.x, want[i].x) << i;
    EXPECT_EQ(g[i]->pos.y, want[i].y) << i;
    EXPECT_EQ(g[i]->pos.z, want[i].z) << i;
    EXPECT_EQ(g[i]->Leaf(0)->pos.z, 0) << i;
  }
}

TEST(LayerLayout, OperationsOnAllLayersReachSubGroups) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 2);
  bool nw = false;
  Layer_Group* sub = f.net->FindMakeLayerGroup("sub", nullptr, nw);
  Layer* b = sub->FindMakeLayer("b", nullptr, nw);
  b->un_geom.x = 3;
  b->un_geom.y = 2;
  b->UpdateAfterEdit();
  // Built once so that the flat unit list exists before the lesions; the two layers have 4 and 6
  // units.
  f.net->Build();

  f.net->layers.LesionLayers();
  EXPECT_TRUE(a->lesioned());
  EXPECT_TRUE(b->lesioned());
  // The flat list is made anew by the lesion call itself, with no further Build. Undoing the
  // lesion brings it back to 1 + 4 + 6 = 11.
  EXPECT_EQ(f.net->units_flat.size, 1) << "only the null unit is left";
  f.net->layers.UnLesionLayers();
  EXPECT_FALSE(b->lesioned());
  EXPECT_EQ(f.net->units_flat.size, 11);

  f.net->layers.IconifyLayers();
  EXPECT_TRUE(a->Iconified());
  EXPECT_TRUE(b->Iconified());
  EXPECT_EQ(sub->max_disp_size2d.x, 1) << "an iconified layer counts as one cell";
  f.net->layers.DeIconifyLayers();
  EXPECT_FALSE(b->Iconified());
  EXPECT_EQ(sub->max_disp_size2d.x, 3);

  f.net->layers.DispScaleLayers(2.0f);
  EXPECT_FLOAT_EQ(a->disp_scale, 2.0f);
  EXPECT_FLOAT_EQ(b->disp_scale, 2.0f);
  EXPECT_EQ(b->scaled_disp_geom.x, 6);
  // The group's extent follows its layers: 3 columns at scale 2 give 6. The size is refreshed by
  // the operation itself, also for a sub-group.
  EXPECT_EQ(sub->max_disp_size2d.x, 6);
}

TEST(LayerLayout, ContextUpdatesRunLastToFirst) {
  NetFixture f;
  std::vector<Layer*> made;
  for (int i = 0; i < 3; ++i) made.push_back(f.net->layers.New(1, LayoutCtxLayer::StatTypeDef()));
  std::vector<Layer*> order;
  g_ctx_order = &order;
  f.net->layers.TriggerContextUpdate();
  // The vector is local to this test, so the global pointer must be cleared before it goes out of
  // scope, or a later update would write to a dead object.
  g_ctx_order = nullptr;
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], made[2]);
  EXPECT_EQ(order[2], made[0]);
}

TEST(LayerLayout, EndOfStructureUpdateRebuildsTheNetworksViews) {
  NetFixture f(LayoutViewsNetwork::StatTypeDef());
  auto* net = static_cast<LayoutViewsNetwork*>(f.net);
  // Clears whatever was counted while the network was set up, so the checks below start from 0.
  net->rebuilds = 0;
  // Begin and end calls nest: two begins need two ends, and the views are rebuilt when the depth
  // returns to 0. A plain updated signal outside such a block does not rebuild them.
  net->layers.StructUpdate(true);
  net->layers.StructUpdate(true);
  net->layers.StructUpdate(false);
  EXPECT_EQ(net->rebuilds, 0) << "only the outermost end counts";
  net->layers.StructUpdate(false);
  EXPECT_EQ(net->rebuilds, 1);
  net->layers.SigEmitUpdated();
  EXPECT_EQ(net->rebuilds, 1);
}

TEST(LayerLayout, PtrListAndGroupRefOwnNothing) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  {
    // The lists live in their own scope so that they are destroyed before the layer is looked up
    // again; the lookup then shows that their destructors did not delete it.
    Layer_PtrList l1;
    l1.Link(a);
    Layer_PtrList l2(l1);
    EXPECT_EQ(l2.size, 1);
    EXPECT_EQ(l2.FastEl(0), a);
    Layer_PtrList l3;
    l3.Link(b);
    l3.Link(b);
    l3 = l1;
    ASSERT_EQ(l3.size, 1) << "assignment empties the list first";
    EXPECT_EQ(l3.FastEl(0), a);
  }
  EXPECT_EQ(f.net->FindLayer("a"), a) << "the lists left the layers alone";

  bool nw = false;
  Layer_Group* sub = f.net->FindMakeLayerGroup("sub", nullptr, nw);
  Layer_GroupRef ref;
  EXPECT_EQ(ref.GetDataTypeDef(), Layer_Group::StatTypeDef());
  ref = sub;
  EXPECT_EQ(ref.ptr(), sub);
  EXPECT_EQ(ref.GetBaseType(), Layer_Group::StatTypeDef());
  // Removing the group from its owner clears the reference, so a holder must be ready for a null
  // pointer at any later use.
  f.net->layers.RemoveGpIdx(0);
  EXPECT_EQ(ref.ptr(), nullptr);
}

// The requested type is checked even when the name matches: layer a exists, yet asking for it as a
// Layer_Group gives null and an error. nw starts as true so that the written false can be seen.
TEST(LayerLayout, FindMakeOfAForeignTypeIsRefused) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  taMsgCapture cap;
  bool nw = true;
  EXPECT_EQ(f.net->layers.FindMakeLayer("a", Layer_Group::StatTypeDef(), nw), nullptr);
  EXPECT_FALSE(nw);
  EXPECT_EQ(f.net->FindLayer("a"), a) << "the layer of that name stays";
  EXPECT_EQ(f.net->layers.FindMakeLayerGroup("g", Layer::StatTypeDef(), nw), nullptr);
  EXPECT_EQ(f.net->layers.gp.size, 0);
  EXPECT_EQ(cap.errors(), 2);
}

TEST(LayerLayout, ScriptFormsOfTheGroup) {
  NetFixture f;
  TypeDef* td = Layer_Group::StatTypeDef();
  bool nw = false;
  Layer_Group* sub = f.net->FindMakeLayerGroup("sub", nullptr, nw);
  sub->pos.SetXYZ(1, 2, 3);
  Layer_Group* inner = sub->FindMakeLayerGroup("inner", nullptr, nw);
  inner->pos.SetXYZ(10, 20, 30);
  taVector3i v;
  // The address of v travels inside a Variant, so the method writes straight into it. The sum
  // covers both levels: 1 + 10, 2 + 20 and 3 + 30.
  td->FindMethodName("GetAbsPos")->Call(inner, {Variant((taBase*)&v)});
  EXPECT_EQ(v.x, 11);
  EXPECT_EQ(v.y, 22);
  EXPECT_EQ(v.z, 33);

  Variant fm[3] = {Variant(taString("x")), Variant(), Variant(false)};   // nm, td, nw_itm
  // This form takes an argument array, so an output parameter can be read from its slot
  // afterwards. The empty second slot names no type.
  Variant r = td->FindMethodName("FindMakeLayer")->Call(sub, fm, 3);
  EXPECT_EQ(r.toBase(), sub->FindName("x"));
  EXPECT_NE(r.toBase(), nullptr);
  EXPECT_TRUE(fm[2].toBool()) << "the made flag comes back in nw_itm";
  // fm[2] still holds true from the call before, so the false read below was written by this call.
  r = td->FindMethodName("FindMakeLayer")->Call(sub, fm, 3);
  EXPECT_EQ(r.toBase(), sub->FindName("x"));
  EXPECT_FALSE(fm[2].toBool()) << "found, not made";
  MethodDef* grid = td->FindMethodName("LayerPos_GridLayout_3d");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->ArgCount(), 5);
  EXPECT_EQ(grid->MinArgs(), 0);
}
