// The network objects' tables: ConVarsToTable (one row per connection) on connection groups,
// units, layers, projections and networks; VarToTable (one row through a temporary monitor)
// and MonitorVar; the network's reach to its monitors and its structure generation.
#include <gtest/gtest.h>

#include <functional>

#include "CalvetraRoot.h"
#include "Connection.h"
#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
#include "NetMonitor.h"
#include "ProjectBase.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "UnitSpec.h"
#include "taMsgSink.h"
#include "test_weights_fixture.h"

namespace {

// A project holding "net": In (4 units) -> Out (2 units), fully connected, with bias
// connections. Activations and weights are set to values that tell every cell apart.
struct TablesNet : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  Network* net = nullptr;
  Layer* in = nullptr;
  Layer* out = nullptr;
  Projection* prjn = nullptr;

  void SetUp() override {
    root = new CalvetraRoot;
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
    net = prj->GetNewNetwork();
    net->SetName("net");
    in = AddLayer("In", 4);
    out = AddLayer("Out", 2);
    prjn = AddPrjn(out, in);
    BuildWithBias();
    SetValues();
  }
  void TearDown() override { taBase::unRefDone(root); }

  Layer* AddLayer(const char* nm, int x) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = 1;
    lay->UpdateAfterEdit();
    return lay;
  }
  Projection* AddPrjn(Layer* to, Layer* from) {
    Projection* p = to->projections.New(1, Projection::StatTypeDef());
    if (from == to) {
      p->from_type = Projection::SELF;
    } else {
      p->from_type = Projection::CUSTOM;
      p->from = from;
    }
    p->UpdateAfterEdit();
    return p;
  }
  void BuildWithBias() {
    net->Build();
    FOREACH_LEAF(Layer, lay, net->layers) {
      if (UnitSpec* us = lay->GetUnitSpec()) us->bias_con_type = Connection::StatTypeDef();
    }
    net->Build();
  }
  Unit* InU(int i) const { return in->units.Leaf(i); }
  Unit* OutU(int i) const { return out->units.Leaf(i); }
  // In unit i: act 0.1 (i+1); Out unit r: act 0.5 + 0.25 r, weight of connection i
  // r + 0.1 i, bias weight 2 + r
  void SetValues() {
    for (int i = 0; i < in->units.leaves; ++i) InU(i)->act = 0.1f * (float)(i + 1);
    for (int r = 0; r < out->units.leaves; ++r) {
      Unit* u = OutU(r);
      u->act = 0.5f + 0.25f * (float)r;
      RecvCons* cg = u->recv.FastEl(0);
      for (int i = 0; i < cg->size; ++i) cg->OwnCn(i, BaseCons::WT) = (float)r + 0.1f * (float)i;
      u->bias.OwnCn(0, BaseCons::WT) = 2.0f + (float)r;
    }
  }
  int NTables() const { return prj->data.leaves; }
};

// ---------------------------------------------------------------- ConVarsToTable

TEST_F(TablesNet, ConVarsToTableGroupMakesOneRowPerConnectionWithUnitAndBiasColumns) {
  Unit* ru = OutU(1);
  RecvCons* cg = ru->recv.FastEl(0);
  ASSERT_EQ(cg->size, 4);
  const int n_before = NTables();
  taMsgCapture cap;
  DataTable* dt = cg->ConVarsToTable(nullptr, ru, net, "wt", "r.act", "s.act", "r.bias.wt", "s.bias.wt");
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(cap.warnings(), 0);
  EXPECT_EQ(NTables(), n_before + 1);
  EXPECT_EQ(dt->name, "ConVars");
  EXPECT_EQ(dt->GetOwner(taProject::StatTypeDef()), prj);
  ASSERT_EQ(dt->rows, 4);
  ASSERT_EQ(dt->cols(), 5);
  const char* cols[] = {"wt", "r_act", "s_act", "r_bias_wt", "s_bias_wt"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(dt->data.FastEl(c)->name, cols[c]);
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(dt->GetValAsFloat("wt", j), 1.0f + 0.1f * (float)j);
    EXPECT_FLOAT_EQ(dt->GetValAsFloat("r_act", j), 0.75f);          // the same in every row
    EXPECT_FLOAT_EQ(dt->GetValAsFloat("s_act", j), 0.1f * (float)(j + 1));
    EXPECT_FLOAT_EQ(dt->GetValAsFloat("r_bias_wt", j), 3.0f);
    EXPECT_FLOAT_EQ(dt->GetValAsFloat("s_bias_wt", j), InU(j)->bias.OwnCn(0, BaseCons::WT));
  }
}

TEST_F(TablesNet, ConVarsToTableUnresolvedNamesKeepEmptyColumnsAndWarn) {
  struct Case {
    const char* var;
    const char* col;
    const char* method;
    const char* msg;
  } cases[] = {
      {"nope", "nope", "ConVarsToTable", "connection variable named: nope not found in type: Connection"},
      {"r.nope", "r_nope", "ConVarsToTable", "recv unit variable named: nope not found in type: Unit"},
      {"s.nope", "s_nope", "ConVarsToTable", "send unit variable named: nope not found in type: Unit"},
      {"r.bias.nope", "r_bias_nope", "ConVarsToTable",
       "recv unit bias variable named: nope not found in type: Connection"},
      {"s.bias.nope", "s_bias_nope", "ConVarsToTable",
       "send unit bias variable named: nope not found in type: Connection"},
  };
  Unit* ru = OutU(0);
  RecvCons* cg = ru->recv.FastEl(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.var);
    DataTable dt;
    taMsgCapture cap;
    ASSERT_EQ(cg->ConVarsToTable(&dt, ru, net, "wt", c.var), &dt);
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.msg)) << cap.Last();
    EXPECT_TRUE(cap.Last().contains(c.method)) << cap.Last();
    ASSERT_EQ(dt.rows, 4);
    ASSERT_NE(dt.FindColName(c.col), nullptr);
    for (int j = 0; j < 4; ++j) {
      EXPECT_FLOAT_EQ(dt.GetValAsFloat(c.col, j), 0.0f);
      EXPECT_FLOAT_EQ(dt.GetValAsFloat("wt", j), 0.1f * (float)j);   // the good name still fills
    }
  }
}

TEST_F(TablesNet, ConVarsToTableRefusesNullUnitAndMakesNoTableForAnEmptyGroup) {
  RecvCons* cg = OutU(0)->recv.FastEl(0);
  const int n_before = NTables();
  {
    taMsgCapture cap;
    EXPECT_EQ(cg->ConVarsToTable(nullptr, nullptr, net, "wt"), nullptr);
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("recv unit is NULL -- bailing"));
  }
  // the bias group of an In unit has one connection; a receiving group of In has none
  RecvCons empty;
  taMsgCapture cap;
  EXPECT_EQ(empty.ConVarsToTable(nullptr, InU(0), net, "wt"), nullptr);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(NTables(), n_before);
}

TEST_F(TablesNet, ConVarsToTableBiasNamesWithoutBiasConnections) {
  // a sender without a bias connection: its row's cell stays empty, the others are read
  InU(2)->bias.Reset();
  Unit* ru = OutU(0);
  RecvCons* cg = ru->recv.FastEl(0);
  DataTable dt;
  {
    taMsgCapture cap;
    cg->ConVarsToTable(&dt, ru, net, "s.bias.wt");
    EXPECT_EQ(cap.warnings(), 0);
  }
  ASSERT_EQ(dt.rows, 4);
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const float expect = j == 2 ? 0.0f : InU(j)->bias.OwnCn(0, BaseCons::WT);
    EXPECT_FLOAT_EQ(dt.GetValAsFloat("s_bias_wt", j), expect);
  }
  // a receiver without one: the bias type is unknown, which is a warning
  ru->bias.Reset();
  DataTable dt2;
  taMsgCapture cap;
  cg->ConVarsToTable(&dt2, ru, net, "r.bias.wt");
  ASSERT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last().contains("recv bias type or con not set")) << cap.Last();
  EXPECT_TRUE(cap.Last().contains("ConVarstoTable")) << cap.Last();
  EXPECT_EQ(dt2.rows, 4);
}

TEST_F(TablesNet, ConVarsToTableOverUnitsLayersProjectionsAndTheNetwork) {
  // a second projection into Out (self), so that the projection filter has work to do
  Projection* self = AddPrjn(out, out);
  BuildWithBias();
  SetValues();
  ASSERT_EQ(OutU(0)->recv.size, 2);
  ASSERT_EQ(OutU(0)->recv.FastEl(1)->size, 1);   // a full self projection leaves out the unit itself
  const int n_out_cons = 2 * (4 + 1);

  DataTable* u_dt = OutU(0)->ConVarsToTable(nullptr, "wt", "s.act");
  ASSERT_NE(u_dt, nullptr);
  EXPECT_EQ(u_dt->name, "ConVars");
  EXPECT_EQ(u_dt->rows, 5);   // both receiving groups, in list order
  EXPECT_FLOAT_EQ(u_dt->GetValAsFloat("s_act", 0), InU(0)->act);
  EXPECT_FLOAT_EQ(u_dt->GetValAsFloat("s_act", 4), OutU(1)->act);

  DataTable lay_all, lay_self, prj_dt, ug_dt;
  EXPECT_EQ(out->ConVarsToTable(&lay_all, "wt"), &lay_all);
  EXPECT_EQ(lay_all.rows, n_out_cons);
  out->ConVarsToTable(&lay_self, "wt", "", "", "", "", "", "", "", "", "", "", "", "", "", self);
  EXPECT_EQ(lay_self.rows, 2);
  EXPECT_EQ(prjn->ConVarsToTable(&prj_dt, "wt", "r.act"), &prj_dt);
  ASSERT_EQ(prj_dt.rows, 2 * 4);
  EXPECT_FLOAT_EQ(prj_dt.GetValAsFloat("r_act", 5), OutU(1)->act);
  out->units.ConVarsToTable(&ug_dt, "wt");
  EXPECT_EQ(ug_dt.rows, n_out_cons);

  // a projection without a receiving layer writes nothing
  Projection loose;
  EXPECT_EQ(loose.ConVarsToTable(&prj_dt, "wt"), nullptr);

  // the network: every layer that is not lesioned; a table it makes is "ConVars"
  DataTable* n_dt = net->ConVarsToTable(nullptr, "wt");
  ASSERT_NE(n_dt, nullptr);
  EXPECT_EQ(n_dt->name, "ConVars");
  EXPECT_EQ(n_dt->rows, net->n_cons);
  EXPECT_EQ(n_dt->rows, n_out_cons);
  out->Lesion();
  DataTable les;
  net->ConVarsToTable(&les, "wt");
  EXPECT_EQ(les.rows, 0);
  EXPECT_EQ(les.cols(), 0);
}

TEST_F(TablesNet, TableOperationsAreScriptCallableWithTheirDefaults) {
  // scripts give only the names they use: the other names are empty, prjn is null
  DataTable dt;
  MethodDef* md = Unit::StatTypeDef()->FindMethodName("ConVarsToTable");
  ASSERT_NE(md, nullptr);
  taString err;
  md->Call(OutU(0), {Variant((taBase*)&dt), Variant("wt"), Variant("s.act")}, &err);
  EXPECT_TRUE(err.empty()) << err;
  EXPECT_EQ(dt.rows, 4);
  EXPECT_EQ(dt.cols(), 2);
  DataTable vt;
  MethodDef* vmd = Layer::StatTypeDef()->FindMethodName("VarToTable");
  ASSERT_NE(vmd, nullptr);
  vmd->Call(in, {Variant((taBase*)&vt), Variant("act")}, &err);
  EXPECT_TRUE(err.empty()) << err;
  EXPECT_EQ(vt.rows, 1);
  for (TypeDef* td : {BaseCons::StatTypeDef(), Unit::StatTypeDef(), Unit_Group::StatTypeDef(),
                      Layer::StatTypeDef(), Projection::StatTypeDef(), Network::StatTypeDef()}) {
    SCOPED_TRACE(td->name);
    EXPECT_NE(td->FindMethodName("MonitorVar"), nullptr);
    EXPECT_NE(td->FindMethodName("ConVarsToTable"), nullptr);
    if (td != BaseCons::StatTypeDef()) {
      EXPECT_NE(td->FindMethodName("VarToTable"), nullptr);
    }
  }
  EXPECT_NE(Network::StatTypeDef()->FindMethodName("UpdateMonitors"), nullptr);
  EXPECT_NE(Network::StatTypeDef()->FindMethodName("RemoveMonitors"), nullptr);
}

TEST(ConVarsToTableSendOwned, PointingGroupsReadTheOwnersValues) {
  WtsNet w(true);
  w.Fill(0.5f);
  Unit* ru = w.out->units.Leaf(1);
  RecvCons* cg = ru->recv.FastEl(0);
  ASSERT_TRUE(cg->PtrCons());
  ASSERT_EQ(cg->size, 4);
  DataTable dt;
  cg->ConVarsToTable(&dt, ru, w.net(), "wt", "r.bias.wt");
  ASSERT_EQ(dt.rows, 4);
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(dt.GetValAsFloat("wt", j), cg->SafeFastCn(j, BaseCons::WT, w.net()));
    EXPECT_NE(dt.GetValAsFloat("wt", j), 0.0f);
    EXPECT_FLOAT_EQ(dt.GetValAsFloat("r_bias_wt", j), ru->bias.OwnCn(0, BaseCons::WT));
  }
}

TEST(ConVarsToTableNoProject, NullTableOutsideAProjectGivesNull) {
  Network_Group grp;
  Network* net = grp.New(1, Network::StatTypeDef());
  Layer* a = net->layers.New(1, Layer::StatTypeDef());
  a->un_geom.x = 2;
  a->UpdateAfterEdit();
  Layer* b = net->layers.New(1, Layer::StatTypeDef());
  b->un_geom.x = 2;
  b->UpdateAfterEdit();
  Projection* p = b->projections.New(1, Projection::StatTypeDef());
  p->from_type = Projection::CUSTOM;
  p->from = a;
  p->UpdateAfterEdit();
  net->Build();
  EXPECT_EQ(net->ConVarsToTable(nullptr, "wt"), nullptr);
  EXPECT_EQ(b->units.Leaf(0)->ConVarsToTable(nullptr, "wt"), nullptr);
  DataTable dt;
  EXPECT_EQ(net->ConVarsToTable(&dt, "wt"), &dt);
  EXPECT_EQ(dt.rows, 4);
}

// ---------------------------------------------------------------- structure generation

TEST_F(TablesNet, StructGenMovesOnEveryUnitOrConnectionRebuild) {
  struct Step {
    const char* what;
    std::function<void()> run;
  } steps[] = {
      {"Build", [&] { net->Build(); }},
      {"Connect", [&] { net->Connect(); }},
      {"RemoveCons", [&] { net->RemoveCons(); }},
      {"BuildUnits", [&] { net->BuildUnits(); }},
      {"UpdtAfterNetMod", [&] { net->UpdtAfterNetMod(); }},
      {"ConnectUnits", [&] { net->ConnectUnits(OutU(0), InU(1), false); }},
      // a unit's own structure calls, as a script makes them, free or shift bound values too
      {"Unit RemoveConIdx", [&] { OutU(0)->recv.FastEl(0)->RemoveConIdx(0, OutU(0), net); }},
      {"Unit RemoveCons", [&] { OutU(1)->RemoveCons(); }},
      {"Lesion", [&] { in->Lesion(); }},
      {"RemoveUnits", [&] { net->RemoveUnits(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int g = net->struct_gen;
    s.run();
    EXPECT_GT(net->struct_gen, g);
  }
  // reading values changes no structure
  const int g = net->struct_gen;
  net->Init_Acts();
  DataTable dt;
  net->ConVarsToTable(&dt, "wt");
  EXPECT_EQ(net->struct_gen, g);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- VarToTable

// the values of a one-row table, in column then cell order
std::vector<float> RowVals(const DataTable* dt) {
  std::vector<float> v;
  for (int c = 0; c < dt->cols(); ++c) {
    DataCol* dc = dt->data.FastEl(c);
    const int n = dc->cell_size();
    for (int k = 0; k < n; ++k) v.push_back(dt->GetValAsFloatM(c, 0, k));
  }
  return v;
}

TEST_F(TablesNet, VarToTableOnALayerMakesANamedOneRowTable) {
  const int n_before = NTables();
  const int n_mons = NetMonitor::Instances().size;
  taMsgCapture cap;
  DataTable* dt = in->VarToTable(nullptr, "act");
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(dt->name, "In_Var_act");
  EXPECT_EQ(NTables(), n_before + 1);
  EXPECT_EQ(dt->rows, 1);
  ASSERT_EQ(dt->cols(), 1);
  EXPECT_EQ(dt->data.FastEl(0)->name, "In_act");
  EXPECT_EQ(RowVals(dt), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  // the temporary monitor is gone, and the layer does not keep it
  EXPECT_EQ(NetMonitor::Instances().size, n_mons);
}

TEST_F(TablesNet, VarToTableOnAUnitAndTheNetworkAndIntoAGivenTable) {
  DataTable* u_dt = OutU(1)->VarToTable(nullptr, "act");
  ASSERT_NE(u_dt, nullptr);
  EXPECT_EQ(u_dt->name, "Unit_Var_act");
  ASSERT_EQ(u_dt->rows, 1);
  EXPECT_EQ(RowVals(u_dt), (std::vector<float>{0.75f}));

  DataTable* n_dt = net->VarToTable(nullptr, "act");
  ASSERT_NE(n_dt, nullptr);
  EXPECT_EQ(n_dt->name, "net_Var_act");
  ASSERT_EQ(n_dt->rows, 1);
  EXPECT_EQ(RowVals(n_dt), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.75f}));

  // a given table keeps its columns and gains one row per call
  DataTable dt;
  EXPECT_EQ(in->VarToTable(&dt, "act"), &dt);
  InU(0)->act = 0.9f;
  EXPECT_EQ(in->VarToTable(&dt, "act"), &dt);
  ASSERT_EQ(dt.rows, 2);
  ASSERT_EQ(dt.cols(), 1);
  EXPECT_FLOAT_EQ(dt.GetValAsFloatM(0, 0, 0), 0.1f);
  EXPECT_FLOAT_EQ(dt.GetValAsFloatM(0, 1, 0), 0.9f);
}

TEST_F(TablesNet, VarToTableReleasesItsMonitorOnEveryPath) {
  const int n_mons = NetMonitor::Instances().size;
  const int lay_refs = in->GetRefn();
  {
    // a variable the layer does not have: no values, but the monitor goes all the same
    DataTable dt;
    taMsgCapture cap;
    EXPECT_EQ(in->VarToTable(&dt, "no_such_var"), &dt);
    EXPECT_EQ(NetMonitor::Instances().size, n_mons);
  }
  EXPECT_EQ(in->GetRefn(), lay_refs);
  // objects outside a network record nothing and give null; no monitor is left behind
  Unit loose_u;
  Projection loose_p;
  Unit_Group loose_g;
  DataTable dt;
  EXPECT_EQ(loose_u.VarToTable(&dt, "act"), nullptr);
  EXPECT_EQ(loose_p.VarToTable(&dt, "act"), nullptr);
  EXPECT_EQ(loose_g.VarToTable(&dt, "act"), nullptr);
  EXPECT_EQ(dt.rows, 0);
  EXPECT_EQ(dt.cols(), 0);
  EXPECT_EQ(NetMonitor::Instances().size, n_mons);
}

// ---------------------------------------------------------------- MonitorVar

TEST_F(TablesNet, MonitorVarAddsTheObjectOnceToTheMonitor) {
  NetMonitor* mon = new NetMonitor;
  taBase::Ref(mon);
  RecvCons* cg = OutU(0)->recv.FastEl(0);
  struct Case {
    const char* what;
    taBase* obj;
    std::function<void(NetMonitor*)> add;
  } cases[] = {
      {"group", cg, [&](NetMonitor* m) { cg->MonitorVar(m, "wt"); }},
      {"unit", OutU(0), [&](NetMonitor* m) { OutU(0)->MonitorVar(m, "act"); }},
      {"unit group", &out->units, [&](NetMonitor* m) { out->units.MonitorVar(m, "act"); }},
      {"layer", in, [&](NetMonitor* m) { in->MonitorVar(m, "act"); }},
      {"projection", prjn, [&](NetMonitor* m) { prjn->MonitorVar(m, "r.wt"); }},
      {"network", net, [&](NetMonitor* m) { net->MonitorVar(m, "act"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = mon->items.size;
    c.add(mon);
    ASSERT_EQ(mon->items.size, n + 1);
    EXPECT_EQ(mon->items.FastEl(n)->object.ptr(), c.obj);
    c.add(mon);   // the same object and variable again: the item already there
    EXPECT_EQ(mon->items.size, n + 1);
    c.add(nullptr);   // no monitor: nothing
  }
  taBase::unRefDone(mon);
}

// ---------------------------------------------------------------- the network's monitors

TEST_F(TablesNet, UpdateAndRemoveMonitorsReachOnlyThisNetworksMonitors) {
  Network* other = prj->GetNewNetwork();
  NetMonitor* mine = new NetMonitor;
  NetMonitor* theirs = new NetMonitor;
  taBase::Ref(mine);
  taBase::Ref(theirs);
  DataTable dt_mine, dt_theirs;
  mine->SetDataNetwork(&dt_mine, net);
  theirs->SetDataNetwork(&dt_theirs, other);
  mine->AddLayer(in, "act");
  theirs->AddLayer(in, "act");   // watches In, but through another network

  dt_mine.Reset();
  dt_theirs.Reset();
  net->UpdateMonitors();
  EXPECT_NE(dt_mine.FindColName("In_act"), nullptr);
  EXPECT_EQ(dt_theirs.cols(), 0);

  ASSERT_GT(mine->items.FastEl(0)->ptrs.size, 0);
  net->RemoveMonitors();
  EXPECT_EQ(mine->items.FastEl(0)->ptrs.size, 0);

  taBase::unRefDone(theirs);
  taBase::unRefDone(mine);
}

TEST(NetworkMonitorsNoProject, UpdateAndRemoveMonitorsNeedAProject) {
  Network_Group grp;
  Network* net = grp.New(1, Network::StatTypeDef());
  Layer* a = net->layers.New(1, Layer::StatTypeDef());
  a->SetName("A");
  a->un_geom.x = 2;
  a->UpdateAfterEdit();
  net->Build();
  ASSERT_EQ(net->proj, nullptr);
  NetMonitor* mon = new NetMonitor;
  taBase::Ref(mon);
  DataTable dt;
  mon->SetDataNetwork(&dt, net);
  mon->AddLayer(a, "act");
  mon->UpdateDataTable(false);
  ASSERT_GT(mon->items.FastEl(0)->ptrs.size, 0);
  dt.Reset();
  net->UpdateMonitors();
  EXPECT_EQ(dt.cols(), 0);
  net->RemoveMonitors();
  EXPECT_GT(mon->items.FastEl(0)->ptrs.size, 0);
  taBase::unRefDone(mon);
}

TEST_F(TablesNet, MonitorReadsTheRebuiltUnitsAfterTheNetworkIsRebuilt) {
  // the units the monitor bound are freed and made again (one more of them): the
  // generation tells the monitor to rescan before it reads
  NetMonitor* mon = new NetMonitor;
  taBase::Ref(mon);
  DataTable dt;
  mon->SetDataNetwork(&dt, net);
  mon->AddLayer(in, "act");
  mon->UpdateDataTable(false);
  // units only, no connections: the network's end-of-update notice does not refresh the
  // monitor then, so only the generation can tell it
  net->RemoveUnits();
  in->un_geom.x = 5;
  in->UpdateAfterEdit();
  net->BuildUnits();
  ASSERT_EQ(in->units.leaves, 5);
  for (int i = 0; i < 5; ++i) InU(i)->act = 0.125f * (float)(i + 1);
  dt.AddBlankRow();
  mon->GetMonVals();
  ASSERT_EQ(dt.rows, 1);
  EXPECT_EQ(RowVals(&dt), (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f}));
  taBase::unRefDone(mon);
}

}  // namespace
