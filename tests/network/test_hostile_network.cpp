// Networks made to break the build: unit counts past what an int counts, and networks past
// memory. Each is refused with a report and leaves a network that still works.
#include <gtest/gtest.h>

#include "FullPrjnSpec.h"
#include "DataTable.h"
#include "StdNetWizDlg.h"
#include "Voxel_List.h"
#include "Wizard.h"
#include "net_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

#include <new>

namespace {

// connects its projection fully, then runs out of memory, as a large build would half-way
class OutOfMemoryPrjnSpec : public FullPrjnSpec {
 public:
  void Connect(Projection* prjn) override {
    FullPrjnSpec::Connect(prjn);
    throw std::bad_alloc();
  }
  TA_BASEFUNS_NOCOPY(OutOfMemoryPrjnSpec, FullPrjnSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

}  // namespace

TA_TYPE_REG(OutOfMemoryPrjnSpec, FullPrjnSpec, "full projection that runs out of memory", "") {}

TEST(HostileNetwork, GeometryPastAnIntIsRefusedBeforeAnythingIsSized) {
  struct Case {
    const char* what;
    int x, y, gx, gy;
  } cases[] = {
      {"100,000 x 100,000 units", 100000, 100000, 0, 0},
      {"groups of units", 1000, 1000, 3000, 1000},
      {"group extent past an int", 2, 1, 1100000000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    taMsgCapture cap;
    Layer* lay = f.AddLayer("big", c.x, c.y, c.gx, c.gy);
    EXPECT_TRUE(cap.Contains("holds more units than can be counted")) << cap.Last();
    EXPECT_EQ(lay->un_geom.n, 1);
    EXPECT_EQ(lay->flat_geom.n, 1);
    f.net->Build();
    EXPECT_EQ(f.net->n_units, 1);
  }
}

TEST(HostileNetwork, NetworkPastMemoryIsNotBuiltAndBuildsOnceItFits) {
  int prev = taMisc::max_alloc_mb;
  taMisc::max_alloc_mb = 64;
  NetFixture f;
  Layer* a = f.AddLayer("a", 40000, 40000);   // 1.6e9 units: counted, but not to be made
  f.AddLayer("b", 2, 2);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_TRUE(cap.Contains("not enough memory to build network net")) << cap.Last();
  EXPECT_EQ(f.net->n_units, 0);
  EXPECT_EQ(a->units.leaves, 0);
  a->SetLayerUnitGeom(3, 2);
  cap.Clear();
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(f.net->n_units, 10);
  taMisc::max_alloc_mb = prev;
}

TEST(HostileNetwork, MemoryRunningOutDuringTheBuildClosesEveryBracketAndRemovesTheUnits) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 2);
  Layer* b = f.AddLayer("b", 2, 1, 2, 1);   // unit groups: their brackets open during the build
  Projection* p = f.AddPrjn(b, a);
  ASSERT_TRUE(p->SetPrjnSpec(static_cast<ProjectionSpec*>(f.net->specs.New(1, OutOfMemoryPrjnSpec::StatTypeDef()))));
  const int busy0 = taMisc::busy_count(), expand0 = taMisc::no_auto_expand;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_TRUE(cap.Contains("not enough memory to build network net")) << cap.Last();
  EXPECT_EQ(f.net->n_units, 0);
  EXPECT_EQ(b->units.leaves, 0);
  EXPECT_FALSE(f.net->InStructUpdate());
  for (Layer* lay : {a, b}) {
    SCOPED_TRACE(lay->GetName().chars());
    EXPECT_FALSE(lay->InStructUpdate());
    EXPECT_FALSE(lay->units.InStructUpdate());
    for (int g = 0; g < lay->units.gp.size; ++g) EXPECT_FALSE(lay->units.gp.FastEl(g)->InStructUpdate());
  }
  EXPECT_EQ(taMisc::busy_count(), busy0);
  EXPECT_EQ(taMisc::no_auto_expand, expand0);
  // with a spec that does not fail, the same network builds
  ASSERT_TRUE(p->SetPrjnSpec(static_cast<ProjectionSpec*>(f.net->specs.New(1, FullPrjnSpec::StatTypeDef()))));
  cap.Clear();
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(f.net->n_cons, 16);
}

TEST(HostileNetwork, ScriptConnectionAccessorsCheckTheirIndexes) {
  // a script's index is outside input: the accessors it reaches report and answer 0 / -1
  // instead of reading past a group's arrays or through one that owns nothing
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  f.AddPrjn(b, a);
  f.net->Build();
  f.net->Connect();
  ZscStandaloneHost host;
  host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)f.net));
  const char* src = R"(
Unit* u = net.layers.Leaf(1).units.Leaf(0);
float ok = u.recv.SafeEl(0).OwnCn(0, 0);
float past = u.recv.SafeEl(0).OwnCn(1000000, 0);
float badvar = u.recv.SafeEl(0).OwnCn(0, 99);
int idx = u.recv.SafeEl(0).UnIdx(-5);
int pidx = u.recv.SafeEl(0).PtrCnIdx(3);
return past + badvar + idx + pidx;
)";
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile(src, &host)) << cap.Last();
  script.Run();
  EXPECT_TRUE(cap.Contains("out of range")) << cap.Last();
  EXPECT_GE(cap.errors(), 3);
}

// a file may name any type as a layer's unit type: one that is no unit builds no units and says
// why; a name that is no type at all is not taken
TEST(HostileNetwork, SavedUnitTypeThatIsNoUnitBuildsNothingAndSaysWhy) {
  for (const char* tn : {"DataTable", "taString", "Layer"}) {
    SCOPED_TRACE(tn);
    NetFixture f;
    Layer* a = f.AddLayer("a", 2, 2);
    MemberDef* md = a->units.GetTypeDef()->FindMemberName("el_typ");
    ASSERT_NE(md, nullptr);
    taMsgCapture cap;
    ASSERT_TRUE(md->SetValStr(tn, &a->units));
    f.net->Build();
    f.net->Init_Weights();
    f.net->Compute_Netin();
    EXPECT_TRUE(cap.Contains(taString("type ") + tn + " does not fit a list of Unit")) << cap.Last();
    EXPECT_EQ(a->units.leaves, 0);
  }
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 2);
  EXPECT_FALSE(a->units.GetTypeDef()->FindMemberName("el_typ")->SetValStr("NoSuchType", &a->units));
  f.net->Build();
  EXPECT_EQ(f.net->n_units, 4);
}

// objects a network, a unit or a wizard makes for itself and frees with itself: a script that
// points one of them elsewhere would leave the first leaked and the second freed twice
TEST(HostileNetwork, MembersOwningTheirObjectsCannotBeSetFromAScript) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  f.net->Build();
  Unit* u0 = a->units.Leaf(0);
  Unit* u1 = a->units.Leaf(1);
  u0->MakeVoxelsList();
  u1->MakeVoxelsList();
  Wizard wiz;
  taBase::OwnPointer(&wiz.std_net_dlg, new StdNetWizDlg, &wiz);
  taBase* const before[] = {u0->voxels, f.net->null_unit, wiz.std_net_dlg, wiz.std_net_dlg->net_config};
  struct Case {
    const char* text;
    const char* member;
  } cases[] = {
      {"u0.voxels = u1.voxels;", "voxels"},
      {"u0.voxels = null;", "voxels"},
      {"net.null_unit = u1;", "null_unit"},
      {"wiz.std_net_dlg = null;", "std_net_dlg"},
      {"wiz.std_net_dlg.net_config = null;", "net_config"},
      {"wiz.std_net_dlg.Dlg1 = null;", "Dlg1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZscStandaloneHost host;
    host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)f.net));
    host.AddVar("u0", Unit::StatTypeDef(), Variant((taBase*)u0));
    host.AddVar("u1", Unit::StatTypeDef(), Variant((taBase*)u1));
    host.AddVar("wiz", Wizard::StatTypeDef(), Variant((taBase*)&wiz));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    script.Run();
    EXPECT_TRUE(cap.Contains(taString("member '") + c.member + "'")) << cap.Last();
    EXPECT_TRUE(cap.Contains("owns the object it points to")) << cap.Last();
  }
  const taBase* const after[] = {u0->voxels, f.net->null_unit, wiz.std_net_dlg, wiz.std_net_dlg->net_config};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_NE(u0->voxels, u1->voxels);
}
