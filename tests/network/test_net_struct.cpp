// The network's structure tables, rebuilding the structure from a layer table, the view
// flags of its VIEW members and the view settings without a GUI.

#include <gtest/gtest.h>

#include "ConSpec.h"
#include "DataTable.h"
#include "Layer_Group.h"
#include "UserDataItem.h"
#include "taMsgSink.h"
#include "net_fixture.h"

namespace {

// The constructor takes a reference and the destructor gives it back through unRefDone, so the
// table lives as long as this object, even when a failed ASSERT returns early from a test. Don't
// copy a TableRef: the copy would hold the same pointer without a reference of its own, and both
// destructors would release it.
struct TableRef {
  DataTable* dt = new DataTable;
  TableRef() { taBase::Ref(dt); }
  ~TableRef() { taBase::unRefDone(dt); }
};

// Input (4x1), Hidden (2x2 units in 2x1 groups, in group "Core"), Output <- Hidden
struct StructNet {
  NetFixture f;
  Layer *in, *hid, *out;
  StructNet() {
    in = f.AddLayer("Input", 4, 1);
    // Hidden is made inside a named group instead of through AddLayer, which gives the tests one
    // layer with a non-empty Group cell beside two at the top level.
    Layer_Group* core = f.net->layers.FindMakeLayerGroup("Core");
    hid = core->New(1, Layer::StatTypeDef());
    hid->SetName("Hidden");
    hid->un_geom.x = 2;
    hid->un_geom.y = 2;
    hid->unit_groups = true;
    hid->gp_geom.x = 2;
    hid->gp_geom.y = 1;
    hid->UpdateAfterEdit();
    out = f.AddLayer("Output", 3, 1);
    f.AddPrjn(out, hid);
    // This constructor does not build the network, so the sending side is synced explicitly; the
    // SendPrjns cell of Hidden is checked below.
    f.net->SyncSendPrjns();
  }
};

// Scans the Name column and returns the first matching row, or -1 when there is none. Callers use
// the result directly as a row number, so the name has to be in the table.
int RowOf(DataTable* dt, const char* nm) {
  for (int r = 0; r < dt->rows; ++r)
    if (dt->GetValAsString("Name", r) == nm) return r;
  return -1;
}

}  // namespace

TEST(NetStruct, ToTableOneRowPerLayer) {
  StructNet s;
  TableRef t;
  // The call hands back the very table it was given, filled in place.
  ASSERT_EQ(s.f.net->NetStructToTable(t.dt), t.dt);
  ASSERT_EQ(t.dt->rows, 3);
  const char* cols[] = {"Group", "Name", "Type", "Size_X", "Size_Y", "UnitGps_X", "UnitGps_Y", "RecvPrjns", "SendPrjns"};
  ASSERT_EQ(t.dt->cols(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.dt->data.FastEl(i)->name, cols[i]);
  EXPECT_EQ(t.dt->FindColName("Size_X")->desc, "size of layer (number of units) in the horizontal (X) axis");
  const int h = RowOf(t.dt, "Hidden");
  EXPECT_EQ(t.dt->GetValAsString("Group", h), "Core");
  EXPECT_EQ(t.dt->GetValAsInt("UnitGps_X", h), 2);
  EXPECT_EQ(t.dt->GetValAsInt("Size_Y", h), 2);
  // Each name in a projection list is followed by a space, the last one too, so a single entry
  // reads "Output " and not "Output".
  EXPECT_EQ(t.dt->GetValAsString("SendPrjns", h), "Output ");
  EXPECT_EQ(t.dt->GetValAsString("Type", h), "HIDDEN");
  const int o = RowOf(t.dt, "Output");
  EXPECT_EQ(t.dt->GetValAsString("Group", o), "");
  EXPECT_EQ(t.dt->GetValAsString("RecvPrjns", o), "Hidden ");
  // A layer without unit groups reports 0 for its group counts, whereas Hidden reports its real 2.
  EXPECT_EQ(t.dt->GetValAsInt("UnitGps_X", RowOf(t.dt, "Input")), 0);

  // again with specs: the rows are replaced, two columns added
  s.f.net->NetStructToTable(t.dt, true);
  EXPECT_EQ(t.dt->rows, 3);
  ASSERT_EQ(t.dt->cols(), 11);
  EXPECT_EQ(t.dt->GetValAsString("LayerSpec", o), "NULL");
  UnitSpec* us = s.out->GetUnitSpec();
  // The expected text is worked out from the layer itself, so the check holds whether or not the
  // fixture gives the layer a unit spec.
  EXPECT_EQ(t.dt->GetValAsString("UnitSpec", o), us ? us->name : taString("NULL"));
}

TEST(NetStruct, FromTableRebuildsTheStructure) {
  StructNet s;
  TableRef t;
  s.f.net->NetStructToTable(t.dt);
  NetFixture g;
  // g has had no layers added, so the three layers, the group and the projection checked below
  // come from the table alone.
  g.net->NetStructFmTable(t.dt);
  Network* n = g.net;
  ASSERT_EQ(n->layers.leaves, 3);
  Layer* hid = n->FindLayer("Hidden");
  ASSERT_TRUE(hid);
  EXPECT_EQ(hid->GetOwner()->GetName(), "Core");
  EXPECT_TRUE(hid->unit_groups);
  EXPECT_EQ(hid->gp_geom.x, 2);
  // 2 x 2 units per group gives 4.
  EXPECT_EQ(hid->un_geom.n, 4);
  Layer* out = n->FindLayer("Output");
  ASSERT_EQ(out->projections.leaves, 1);
  EXPECT_EQ(out->projections.Leaf(0)->from.ptr(), hid);
  EXPECT_EQ(n->FindLayer("Input")->projections.leaves, 0);
}

TEST(NetStruct, FromTableRemovesWhatItDoesNotNameAndMovesLayers) {
  StructNet s;
  TableRef t;
  s.f.net->NetStructToTable(t.dt);
  // the network grows a layer and a projection the table does not know
  Layer* extra = s.f.AddLayer("Extra", 2);
  s.f.AddPrjn(s.out, s.in);
  s.f.AddPrjn(extra, s.out);
  // Hidden goes to the top, Input into a new group, Output loses its unit groups never
  const int h = RowOf(t.dt, "Hidden");
  // The value comes first, then the column and the row. An empty group name means the top level of
  // the network.
  t.dt->SetValAsString("", "Group", h);
  t.dt->SetValAsString("Sensory", "Group", RowOf(t.dt, "Input"));
  // "Nowhere" matches no layer. The entry is passed over without an error, so only the projection
  // from Hidden is left.
  t.dt->SetValAsString("Hidden Nowhere ", "RecvPrjns", RowOf(t.dt, "Output"));
  t.dt->SetValAsString("TARGET", "Type", RowOf(t.dt, "Output"));
  t.dt->SetValAsInt(0, "UnitGps_X", h);
  taMsgCapture cap;
  s.f.net->NetStructFmTable(t.dt);
  Network* n = s.f.net;
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_FALSE(n->FindLayer("Extra"));
  ASSERT_EQ(n->layers.leaves, 3);
  // s.hid, s.in and s.out were taken before the table was applied, so these checks also show that
  // existing layers are moved and changed in place, not replaced by new ones.
  EXPECT_EQ(s.hid->GetOwner(), &n->layers);
  EXPECT_TRUE(s.hid->unit_groups);   // a zero group count leaves unit groups as they were
  EXPECT_EQ(s.in->GetOwner()->GetName(), "Sensory");
  EXPECT_EQ(s.in->un_geom.x, 4);
  EXPECT_EQ(s.out->layer_type, Layer::TARGET);
  ASSERT_EQ(s.out->projections.leaves, 1);   // the one from Input is gone
  EXPECT_EQ(s.out->projections.Leaf(0)->from.ptr(), s.hid);

  // A null table is reported and leaves the structure as it was.
  s.f.net->NetStructFmTable(nullptr);
  EXPECT_TRUE(cap.Contains("must pass the data table argument"));
  EXPECT_EQ(n->layers.leaves, 3);
}

TEST(NetStruct, PrjnsToTable) {
  StructNet s;
  Projection* p2 = s.f.AddPrjn(s.out, s.in);
  p2->con_spec.SetSpec(nullptr);
  TableRef t;
  s.f.net->NetPrjnsToTable(t.dt);
  ASSERT_EQ(t.dt->rows, 2);
  ASSERT_EQ(t.dt->cols(), 4);
  EXPECT_EQ(t.dt->GetValAsString("LayerName", 0), "Output");
  EXPECT_EQ(t.dt->GetValAsString("PrjnFrom", 0), "Hidden");
  EXPECT_EQ(t.dt->GetValAsString("PrjnFrom", 1), "Input");
  EXPECT_EQ(t.dt->GetValAsString("ConSpec", 1), "NULL");
  ProjectionSpec* ps = s.out->projections.Leaf(0)->GetPrjnSpec();
  EXPECT_EQ(t.dt->GetValAsString("PrjnSpec", 0), ps ? ps->name : taString("NULL"));
  // outside a project there is nowhere to make a table
  EXPECT_EQ(s.f.net->NetPrjnsToTable(nullptr), nullptr);
  EXPECT_EQ(s.f.net->WeightsToTable(t.dt, nullptr, s.in), nullptr);
}

TEST(NetStruct, TextUserDataOnePerViewMemberKeepingValues) {
  NetFixture f;
  Network* n = f.net;
  // Counted from the type information, so that adding a VIEW member needs no change here; the
  // lower bound after the loop keeps the test from passing when no member has the option.
  int n_view = 0;
  for (MemberDef* md : n->GetTypeDef()->members()) {
    if (!md->HasOption("VIEW")) continue;
    ++n_view;
    EXPECT_TRUE(n->GetUserDataItem(md->name)) << md->name;   // made by InitLinks
    EXPECT_TRUE(n->GetUserDataAsBool(md->name)) << md->name;
  }
  EXPECT_GE(n_view, 11);
  n->SetUserData("sse", Variant(false));
  // A second run must neither reset the value just set to false nor add duplicate items, so the
  // list size still equals the member count.
  n->NetTextUserData();
  EXPECT_FALSE(n->GetUserDataAsBool("sse"));
  EXPECT_EQ(n->GetUserDataList()->size, n_view);
  EXPECT_FALSE(n->GetUserDataItem("sum_sse"));   // not a VIEW member
}

// The unit passed to SetViewSrcU is a real one from a built network, so the false answer does not
// come from a null unit.
TEST(NetStruct, ViewsAbsentWithoutGui) {
  NetFixture f;
  Layer* l = f.AddLayer("a", 2);
  f.net->Build();
  EXPECT_EQ(f.net->FindView(), nullptr);
  EXPECT_EQ(f.net->FindMakeView(), nullptr);
  EXPECT_EQ(f.net->NewBrainView(), nullptr);
  EXPECT_FALSE(f.net->SetViewVar("act"));
  EXPECT_FALSE(f.net->SetViewSrcU(l->units.Leaf(0)));
}
