// Layer groups: the overlap cleanup, the display size and the normalisation of a
// sub-group's position, find-or-make of layers and groups, and the network's layout entry.

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "taMsgSink.h"

namespace {

// Adds nothing to Layer but a type of its own, which is all that the replacement test needs.
class LayerGroupTestLayer : public Layer {
  TA_BASEFUNS_NOCOPY(LayerGroupTestLayer, Layer);
 private:
  void Initialize() {}
  void Destroy() {}
};

// Puts a layer of x by y units at px, py, at the top level when g is null and inside g otherwise.
// The 2D and the 3D position get the same values, so either cleanup starts from the same layout.
Layer* PlaceLayer(NetFixture& f, Layer_Group* g, const char* nm, int x, int y, int px, int py) {
  Layer* lay = g ? g->New(1, Layer::StatTypeDef()) : f.AddLayer(nm, x, y);
  if (g) {
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = y;
    // The new size takes effect through this call. The positions are written after it, so it can't
    // change them.
    lay->UpdateAfterEdit();
  }
  lay->pos2d.x = px;
  lay->pos2d.y = py;
  lay->pos.x = px;
  lay->pos.y = py;
  lay->pos.z = 0;
  return lay;
}

}  // namespace

TA_TYPE_REG(LayerGroupTestLayer, Layer, "a layer type for the find-or-make tests", "") {}

TEST(NetLayerGroup, Cleanup2dMovesOverlappingLayerOut) {
  // bx, by is where b starts, w and h are the size of both layers, and ex, ey is where b should
  // end up.
  struct Case { int bx, by, w, h; int ex, ey; };
  const Case cases[] = {
      {3, 1, 4, 2, 6, 1},   // overlaps x 1, y 1: right by 1 + 2
      {0, 0, 4, 2, 0, 4},   // same place, width 4 > height 2: up by 2 + 2
      {0, 0, 2, 4, 4, 0},   // same place, width 2 <= height 4: right by 2 + 2
      {4, 0, 4, 2, 4, 0},   // touching only: no overlap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bx << "," << c.by << " " << c.w << "x" << c.h);
    NetFixture f;
    Layer* a = PlaceLayer(f, nullptr, "a", c.w, c.h, 0, 0);
    Layer* b = PlaceLayer(f, nullptr, "b", c.w, c.h, c.bx, c.by);
    // The earlier layer stays and the later one moves, by the overlap plus a gap of 2. In the
    // first case a ends at 4 and b starts at 3, so b goes to 3 + 1 + 2 = 6; the overlap is 1 in
    // both directions and the tie goes to the right.
    f.net->layers.LayerPos_Cleanup_2d();
    EXPECT_EQ(a->pos2d.x, 0);
    EXPECT_EQ(a->pos2d.y, 0);
    EXPECT_EQ(b->pos2d.x, c.ex);
    EXPECT_EQ(b->pos2d.y, c.ey);
  }
}

TEST(NetLayerGroup, Cleanup3dComparesOnlyTheSamePlane) {
  NetFixture f;
  PlaceLayer(f, nullptr, "a", 4, 2, 0, 0);
  Layer* b = PlaceLayer(f, nullptr, "b", 4, 2, 3, 1);
  // In another plane b may lie over a without being moved. Back in the same plane it goes from 3
  // to 6.
  b->pos.z = 1;
  f.net->layers.LayerPos_Cleanup_3d();
  EXPECT_EQ(b->pos.x, 3);
  b->pos.z = 0;
  f.net->layers.LayerPos_Cleanup_3d();
  EXPECT_EQ(b->pos.x, 6);
  EXPECT_EQ(b->pos.y, 1);
}

TEST(NetLayerGroup, MaxDispSize) {
  NetFixture f;
  f.net->UpdateMaxDispSize();
  // An empty network still has a size of 1 in each direction, not 0.
  EXPECT_EQ(f.net->max_disp_size.x, 1);
  EXPECT_EQ(f.net->max_disp_size.y, 1);
  EXPECT_EQ(f.net->max_disp_size.z, 1);
  EXPECT_EQ(f.net->max_disp_size2d.x, 1);
  EXPECT_EQ(f.net->max_disp_size2d.y, 1);
  Layer* a = PlaceLayer(f, nullptr, "a", 3, 2, 1, 0);
  a->pos.z = 2;
  Layer* icon = PlaceLayer(f, nullptr, "i", 5, 5, 8, 0);
  icon->SetLayerFlag(Layer::ICONIFIED);   // counts as one cell
  f.net->UpdateMaxDispSize();
  // Layer a reaches 1 + 3 = 4, the iconified one 8 + 1 = 9. The height 2 comes from a, and its z
  // of 2 makes three planes.
  EXPECT_EQ(f.net->max_disp_size.x, 9);
  EXPECT_EQ(f.net->max_disp_size.y, 2);
  EXPECT_EQ(f.net->max_disp_size.z, 3);
  EXPECT_EQ(f.net->max_disp_size2d.x, 9);
  EXPECT_EQ(f.net->max_disp_size2d.y, 2);
}

TEST(NetLayerGroup, SubGroupPositionIsNormalised) {
  NetFixture f;
  auto* sub = static_cast<Layer_Group*>(f.net->layers.NewGp(1));
  Layer* a = PlaceLayer(f, sub, "a", 2, 2, 2, 3);
  Layer* b = PlaceLayer(f, sub, "b", 2, 2, 6, 5);
  // The absolute positions are kept from before the update, because the normalisation may change
  // only how they are split between group and layer.
  taVector2i before_a, before_b;
  a->GetAbsPos2d(before_a);
  b->GetAbsPos2d(before_b);
  f.net->UpdateMaxDispSize();
  // The smallest x and y among the layers, 2 and 3, move into the group. That leaves a at 0, 0 and
  // b at 6 - 2 = 4 and 5 - 3 = 2.
  EXPECT_EQ(sub->pos2d.x, 2);
  EXPECT_EQ(sub->pos2d.y, 3);
  EXPECT_EQ(a->pos2d.x, 0);
  EXPECT_EQ(a->pos2d.y, 0);
  EXPECT_EQ(b->pos2d.x, 4);
  EXPECT_EQ(b->pos2d.y, 2);
  // Measured from the group's new position, b ends at 4 + 2 = 6 and 2 + 2 = 4.
  EXPECT_EQ(sub->max_disp_size2d.x, 6);
  EXPECT_EQ(sub->max_disp_size2d.y, 4);
  taVector2i after_a, after_b;
  a->GetAbsPos2d(after_a);
  b->GetAbsPos2d(after_b);
  EXPECT_EQ(after_a.x, before_a.x);
  EXPECT_EQ(after_a.y, before_a.y);
  EXPECT_EQ(after_b.x, before_b.x);
  EXPECT_EQ(after_b.y, before_b.y);
}

TEST(NetLayerGroup, NestedSubGroupsWarnAndGoOn) {
  NetFixture f;
  auto* sub = static_cast<Layer_Group*>(f.net->layers.NewGp(1));
  sub->NewGp(1);
  taMsgCapture cap;
  f.net->UpdateMaxDispSize();
  EXPECT_TRUE(cap.Contains("layout of layer groups within layer groups is NOT supported"));
}

TEST(NetLayerGroup, FindMakeLayerReusesRenamesOrReplaces) {
  NetFixture f;
  Layer_Group& g = f.net->layers;
  bool nw = false;
  Layer* a = g.FindMakeLayer("a", nullptr, nw);
  EXPECT_TRUE(nw);
  EXPECT_EQ(g.FindMakeLayer("a", nullptr, nw), a);
  EXPECT_FALSE(nw);
  EXPECT_EQ(g.FindMakeLayer("b", nullptr, nw, "a"), a);   // found by its old name, renamed
  EXPECT_FALSE(nw);
  // The last argument is a former name. The layer found under it takes the new name, so the group
  // doesn't grow.
  EXPECT_EQ(a->GetName(), "b");
  EXPECT_EQ(g.size, 1);

  Layer_Group* sub = g.FindMakeLayerGroup("s", nullptr, nw);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(nw);
  EXPECT_EQ(g.FindMakeLayerGroup("s", nullptr, nw), sub);
  EXPECT_FALSE(nw);
  EXPECT_EQ(g.gp.size, 1);
}

TEST(NetLayerGroup, FindMakeLayerOfAnotherTypeReplacesIt) {
  NetFixture f;
  Layer_Group& g = f.net->layers;
  bool nw = false;
  Layer* a = g.FindMakeLayer("a", nullptr, nw);
  ASSERT_EQ(a->GetTypeDef(), Layer::StatTypeDef());
  // A plain Layer does not satisfy a request for the derived type, so a new one takes its place
  // and its name. The pointer a must not be used after this.
  Layer* sa = g.FindMakeLayer("a", LayerGroupTestLayer::StatTypeDef(), nw);
  EXPECT_TRUE(nw);
  EXPECT_EQ(sa->GetTypeDef(), LayerGroupTestLayer::StatTypeDef());
  EXPECT_EQ(sa->GetName(), "a");
  EXPECT_EQ(g.size, 1);
  // a layer of a derived type suits a request for the base type
  EXPECT_EQ(g.FindMakeLayer("a", Layer::StatTypeDef(), nw), sa);
  EXPECT_FALSE(nw);
}

TEST(NetLayerGroup, BuildCleansLayoutUnlessManual) {
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    NetFixture f;
    PlaceLayer(f, nullptr, "a", 4, 2, 0, 0);
    Layer* b = PlaceLayer(f, nullptr, "b", 4, 2, 3, 1);
    f.net->SetNetFlagState(Network::MANUAL_POS, manual);
    f.net->Build();
    // These are the positions of the first overlap case, so the cleanup moves b from 3 to 6 unless
    // the positions are marked as manual.
    EXPECT_EQ(b->pos2d.x, manual ? 3 : 6);
  }
}
