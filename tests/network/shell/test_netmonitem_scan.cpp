// Monitor items: the variable forms and the columns they lay out (names, types, shapes),
// which value each cell is bound to, the naming rules with their clash handling, and the
// item's lifecycle (edit update, copy, configuration check).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "NetMonItem.h"
#include "NetMonitor.h"
#include "NetMonItem_List.h"
#include "Connection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit_Group.h"
#include "Projection_Group.h"
#include "net_fixture.h"
#include "taMsgSink.h"
#include "taMisc.h"

namespace {

// "name:f[5,5]" per spec, space-separated (f float, i int, d double, v variant, s string)
std::string SpecsText(const DataColSpec_List& specs) {
  std::string r;
  for (DataColSpec* cs : specs) {
    if (!r.empty()) r += " ";
    r += cs->name.chars();
    r += ":";
    r += "sifdvbp"[cs->val_type];
    if (cs->is_matrix) r += cs->cell_geom.ToString().chars();
  }
  return r;
}

int Cells(const DataColSpec_List& specs) {
  int n = 0;
  for (DataColSpec* cs : specs) n += cs->CellSize();
  return n;
}

// Input and Output 5x5, Hidden 2x2 groups of 5x5 (kept by index, or as sub-groups when
// virt is off), Hidden fully connected from Input; every unit has a bias connection
struct MonNet : NetFixture {
  Layer* input;
  Layer* hidden;
  Layer* output;
  Projection* fm_input;
  NetMonItem_List* items;

  explicit MonNet(bool virt = true) {
    input = AddLayer("Input", 5, 5);
    hidden = AddLayer("Hidden", 5, 5, 2, 2);
    hidden->virt_groups = virt;
    output = AddLayer("Output", 5, 5);
    fm_input = AddPrjn(hidden, input);
    net->Build();
    for (Layer* l : {input, hidden, output}) l->GetUnitSpec()->bias_con_type = Connection::StatTypeDef();
    net->Build();
    items = new NetMonItem_List;
    taBase::Ref(items);
  }
  ~MonNet() { taBase::unRefDone(items); }

  NetMonItem* Item(taBase* obj, const char* var) {
    NetMonItem* it = items->New(1);
    it->SetMonVals(obj, var);
    return it;
  }
};

// the cell of connection i of cg in a [x, y] block starting at blk: the sender's position
int ConCell(BaseCons* cg, int i, Network* net, int con_x) {
  taVector2i p;
  cg->Un(i, net)->LayerLogPos(p);
  return p.x + p.y * con_x;
}

}  // namespace

TEST(NetMonItemScan, ExamplesTable) {
 for (bool virt : {true, false}) {
  SCOPED_TRACE(virt ? "groups by index" : "sub-groups");
  MonNet f(virt);
  ASSERT_EQ(f.fm_input->name, "Fm_Input");
  Unit* in3 = f.input->units.Leaf(3);
  struct Case {
    taBase* obj;
    const char* var;
    const char* specs;
  } cases[] = {
      {f.net, "act", "Input_act:f[5,5] Hidden_act:f[5,5,2,2] Output_act:f[5,5]"},
      {f.hidden, "net", "Hidden_net:f[5,5,2,2]"},
      {f.hidden, "sse", "Hidden_sse:f"},
      {f.hidden, "units[0-9].act", "Hidden_units_0_9__act:f[10]"},
      {f.hidden, "units[1][3].act", "Hidden_units_1__3__act:f"},
      {f.hidden, "units[0-3][0].act", "Hidden_units_0_3__0__act:f[4]"},
      {f.hidden, "r.wt", "Hidden_Fm_Input_r_wt:f[5,5,10,10]"},
      {in3, "act", "Input_3__act:f"},
      {in3, "bias.wt", "Input_3__bias_wt:f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.var);
    taMsgCapture cap;
    NetMonItem* it = f.Item(c.obj, c.var);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    EXPECT_EQ(SpecsText(it->val_specs), c.specs);
    EXPECT_EQ(it->agg_specs.size, 0);
    EXPECT_EQ(it->ptrs.size, Cells(it->val_specs));
    EXPECT_EQ(it->val_members.size, it->ptrs.size);
    EXPECT_EQ(it->scan_gen, f.net->struct_gen);
  }
  EXPECT_EQ(f.items->FastEl(0)->name, "act");   // a network item is named by its variable

  // MY_NAME: the item's name, then _1, _2 ...
  NetMonItem* my = f.items->New(1);
  my->name = "acts";
  my->name_style = NetMonItem::MY_NAME;
  my->SetMonVals(f.net, "act");
  EXPECT_EQ(SpecsText(my->val_specs), "acts:f[5,5] acts_1:f[5,5,2,2] acts_2:f[5,5]");
  EXPECT_EQ(my->name, "acts");

  // aggregation: every column scalar, the raw shapes in agg_specs
  NetMonItem* ag = f.items->New(1);
  ag->agg.op = Aggregate::MEAN;
  ag->SetMonVals(f.net, "act");
  EXPECT_EQ(SpecsText(ag->val_specs), "mean_Input_act:f mean_Hidden_act:f mean_Output_act:f");
  EXPECT_EQ(SpecsText(ag->agg_specs), "mean_Input_act:f[5,5] mean_Hidden_act:f[5,5,2,2] mean_Output_act:f[5,5]");
  EXPECT_EQ(ag->ptrs.size, Cells(ag->agg_specs));
 }
}

TEST(NetMonItemScan, CellsBindTheRightValues) {
  MonNet f;
  NetMonItem* it = f.Item(f.net, "act");
  MemberDef* act = Unit::StatTypeDef()->FindMemberName("act");
  // Input 2-d: cell x + 5y; Hidden 4-d: ux + 5uy + 25gx + 50gy, after Input's 25 cells
  EXPECT_EQ(it->ptrs[3 + 5 * 2], f.input->UnitAtCoord(3, 2));
  EXPECT_EQ(it->ptrs[25 + 1 + 5 * 2 + 25 * 1 + 50 * 0], f.hidden->UnitAtGpCoord(1, 0, 1, 2));
  EXPECT_EQ(it->ptrs[25 + 4 + 5 * 4 + 25 * 1 + 50 * 1], f.hidden->UnitAtGpCoord(1, 1, 4, 4));
  EXPECT_EQ(it->ptrs[125 + 24], f.output->UnitAtCoord(4, 4));
  for (int i = 0; i < it->val_members.size; ++i) ASSERT_EQ(it->val_members.FastEl(i), act) << i;

  NetMonItem* one = f.Item(f.hidden, "units[1][3].act");
  EXPECT_EQ(one->ptrs[0], f.hidden->units.Leaf(25 + 3));
  NetMonItem* col = f.Item(f.hidden, "units[0-3][0].act");
  for (int g = 0; g < 4; ++g) EXPECT_EQ(col->ptrs[g], f.hidden->units.Leaf(25 * g)) << g;
  NetMonItem* rng = f.Item(f.hidden, "units[0-9].act");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rng->ptrs[i], f.hidden->units.Leaf(i)) << i;

  // a network variable that is a member of nothing still gives layer-shaped empty columns
  NetMonItem* none = f.Item(f.net, "no_such_var");
  EXPECT_EQ(SpecsText(none->val_specs),
            "Input_no_such_var:f[5,5] Hidden_no_such_var:f[5,5,2,2] Output_no_such_var:f[5,5]");
  for (int i = 0; i < none->ptrs.size; ++i) ASSERT_EQ(none->ptrs[i], nullptr);

  // bias: the address of the bias connection's weight; r.wt: each sender at its position
  Unit* in3 = f.input->units.Leaf(3);
  NetMonItem* bias = f.Item(in3, "bias.wt");
  EXPECT_EQ(bias->ptrs[0], &in3->bias.OwnCn(0, BaseCons::WT));
  NetMonItem* rw = f.Item(f.hidden, "r.wt");
  for (int leaf : {0, 37, 99}) {
    Unit* hu = f.hidden->units.Leaf(leaf);
    RecvCons* cg = hu->recv.FastEl(f.fm_input->recv_idx);
    ASSERT_EQ(cg->size, 25);
    for (int i = 0; i < cg->size; ++i)
      ASSERT_EQ(rw->ptrs[leaf * 25 + ConCell(cg, i, f.net, 5)], &cg->Cn(i, BaseCons::WT, f.net)) << leaf << " " << i;
  }
  // the same from the sending side
  NetMonItem* sw = f.Item(f.fm_input, "s.wt");
  EXPECT_EQ(SpecsText(sw->val_specs), "Hidden_Fm_Input_s_wt:f[10,10,5,5]");
  EXPECT_EQ(sw->ptrs.size, 2500);
}

TEST(NetMonItemScan, LayerShapesAndLesions) {
  NetFixture f;
  f.AddLayer("A", 3, 2);
  f.AddLayer("B", 4, 1, 3, 1);
  Layer* c = f.AddLayer("C", 2, 2);
  Layer* d = f.AddLayer("D", 2, 2);
  d->un_geom.n = 3;               // 3 units in a 2x2 layout
  d->un_geom.n_not_xy = true;
  d->UpdateAfterEdit();
  c->SetLayerFlag(Layer::LESIONED);
  f.net->Build();
  NetMonItem_List items;
  NetMonItem* it = items.New(1);
  it->SetMonVals(f.net, "act");
  EXPECT_EQ(SpecsText(it->val_specs), "A_act:f[3,2] B_act:f[4,1,3,1] D_act:f[3]");
  EXPECT_EQ(it->ptrs.size, 6 + 12 + 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(it->ptrs[18 + i], d->units.Leaf(i));
}

TEST(NetMonItemScan, UnitIndexFormsKeepEveryCell) {
 for (bool virt : {true, false}) {
  SCOPED_TRACE(virt);
  NetFixture f;
  Layer* a = f.AddLayer("A", 4);
  Layer* b = f.AddLayer("B", 4);
  Layer* g = f.AddLayer("G", 3, 1, 2, 1);   // two groups of 3
  g->virt_groups = virt;
  f.net->Build();
  NetMonItem_List items;
  auto scan = [&](taBase* obj, const char* var) {
    NetMonItem* it = items.New(1);
    it->SetMonVals(obj, var);
    return it;
  };
  // cells past the unit count stay empty and never shift the next column
  NetMonItem* it = scan(f.net, "units[2-5].act");
  ASSERT_EQ(it->val_specs.size, 3);
  EXPECT_EQ(it->ptrs[0], a->units.Leaf(2));
  EXPECT_EQ(it->ptrs[1], a->units.Leaf(3));
  EXPECT_EQ(it->ptrs[2], nullptr);
  EXPECT_EQ(it->ptrs[3], nullptr);
  EXPECT_EQ(it->ptrs[4], b->units.Leaf(2));

  struct Case {
    const char* var;
    const char* geom;   // "" = scalar, "-" = no column
    std::vector<int> leaves;   // leaf per cell, -1 = empty
  } cases[] = {
      {"units[-1].act", "[2]", {0, 1}},      // "-" anywhere splits: 0 to 1
      {"units[010].act", "", {-1}},          // octal 8: past the layer, scalar column kept empty
      {"units[05].act", "", {5}},
      {"units[0x4].act", "", {4}},
      {"units[x].act", "", {0}},             // not a number reads 0
      {"units[1][1-4].act", "[4]", {4, 5, -1, -1}},
      {"units[0-2][2].act", "[3]", {2, 5, -1}},
      {"units[0-1][1-2].act", "[2,2]", {1, 2, 4, 5}},
      {"units[7][0].act", "-", {}},
      {"units[7][0-1].act", "-", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.var);
    taMsgCapture cap;
    NetMonItem* ci = scan(g, c.var);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    if (std::string(c.geom) == "-") {
      EXPECT_EQ(ci->val_specs.size, 0);
      EXPECT_EQ(ci->ptrs.size, 0);
      continue;
    }
    ASSERT_EQ(ci->val_specs.size, 1);
    DataColSpec* cs = ci->val_specs[0];
    EXPECT_EQ(cs->is_matrix ? std::string(cs->cell_geom.ToString().chars()) : std::string(), c.geom);
    ASSERT_EQ(ci->ptrs.size, (int)c.leaves.size());
    for (size_t k = 0; k < c.leaves.size(); ++k)
      EXPECT_EQ(ci->ptrs[(int)k], c.leaves[k] < 0 ? nullptr : g->units.Leaf(c.leaves[k])) << k;
  }

  // an inverted range is refused with a report and makes no column
  for (const char* var : {"units[5-2].act", "units[0][3-1].act", "units[1-0][0].act"}) {
    SCOPED_TRACE(var);
    taMsgCapture cap;
    NetMonItem* bad = scan(g, var);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("ScanObject_LayerUnits")) << cap.Last();
    EXPECT_EQ(bad->val_specs.size, 0);
    EXPECT_EQ(bad->ptrs.size, 0);
  }
  {
    taMsgCapture cap;
    NetMonItem* bad = scan(g, "units[2.act");
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_EQ(bad->val_specs.size, 0);
  }

  // with aggregation every value column is scalar, also for the single-unit forms
  for (const char* var : {"units[1].act", "units[1][2].act", "units[0-3].act", "units[0-1][0-2].act"}) {
    SCOPED_TRACE(var);
    NetMonItem* ag = items.New(1);
    ag->agg.op = Aggregate::SUM;
    ag->SetMonVals(g, var);
    ASSERT_EQ(ag->val_specs.size, 1);
    ASSERT_EQ(ag->agg_specs.size, 1);
    EXPECT_FALSE(ag->val_specs[0]->is_matrix);
    EXPECT_EQ(ag->val_specs[0]->name, ag->agg_specs[0]->name);
    EXPECT_EQ(ag->ptrs.size, ag->agg_specs[0]->CellSize());
  }
 }
}

TEST(NetMonItemScan, UnitConnectionGroups) {
  NetFixture f;
  Layer* a = f.AddLayer("A", 3);
  Layer* b = f.AddLayer("B", 2, 2);
  Layer* r = f.AddLayer("R", 1);
  f.AddPrjn(r, a);
  f.AddPrjn(r, b);
  f.net->Build();
  Unit* ru = r->units.Leaf(0);
  ASSERT_EQ(ru->recv.size, 2);
  // unconnect A's middle unit: its position stays, empty
  RecvCons* ga = ru->recv.FastEl(0);
  int mid = ga->FindConFromIdx(a->units.Leaf(1));
  ASSERT_GE(mid, 0);
  ASSERT_TRUE(ga->RemoveConIdx(mid, ru, f.net));

  NetMonItem_List items;
  NetMonItem* it = items.New(1);
  it->SetMonVals(ru, "r.wt");
  EXPECT_EQ(SpecsText(it->val_specs), "R_0__r_A_r_wt:f[3,1] R_0__r_B_r_wt:f[2,2]");
  ASSERT_EQ(it->ptrs.size, 7);
  EXPECT_EQ(it->ptrs[1], nullptr);
  for (int i = 0; i < ga->size; ++i) EXPECT_EQ(it->ptrs[ConCell(ga, i, f.net, 3)], &ga->Cn(i, BaseCons::WT, f.net));
  RecvCons* gb = ru->recv.FastEl(1);
  for (int i = 0; i < gb->size; ++i)
    EXPECT_EQ(it->ptrs[3 + ConCell(gb, i, f.net, 2)], &gb->Cn(i, BaseCons::WT, f.net));
  MemberDef* wt = Connection::StatTypeDef()->FindMemberName("wt");
  EXPECT_EQ(it->val_members.FastEl(0), wt);

  // a misspelt head on a unit falls to the sending groups; s.cvar the same
  Unit* au = a->units.Leaf(0);
  for (const char* var : {"s.dwt", "sned.dwt"}) {
    SCOPED_TRACE(var);
    NetMonItem* s = items.New(1);
    s->SetMonVals(au, var);
    ASSERT_EQ(s->val_specs.size, 1);
    EXPECT_EQ(s->val_specs[0]->cell_geom.ToString(), "[1,1]");
    SendCons* sg = au->send.FastEl(0);
    EXPECT_EQ(s->ptrs[0], &sg->Cn(0, BaseCons::DWT, f.net));
  }
  // a connection variable that does not exist makes no column
  NetMonItem* nv = items.New(1);
  nv->SetMonVals(ru, "r.nothing");
  EXPECT_EQ(nv->val_specs.size, 0);
}

TEST(NetMonItemScan, MemberPathsAndUserData) {
  MonNet f;
  MemberDef* x_md = XYNGeom::StatTypeDef()->FindMemberName("x");
  NetMonItem* geo = f.Item(f.hidden, "un_geom.x");
  EXPECT_EQ(SpecsText(geo->val_specs), "Hidden_un_geom_x:i");
  EXPECT_EQ(geo->ptrs[0], &f.hidden->un_geom);
  EXPECT_EQ(geo->val_members.FastEl(0), x_md);

  // pointers are never followed: a raw pointer and a smart reference are both refused
  for (const char* var : {"layer.name", "from.name"}) {
    SCOPED_TRACE(var);
    taMsgCapture cap;
    NetMonItem* it = f.Item(f.fm_input, var);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("can only monitor taBase objects, not: ")) << cap.Last();
    EXPECT_EQ(it->val_specs.size, 0);
    EXPECT_EQ(it->ptrs.size, 0);
  }

  f.hidden->SetUserData("count", Variant(3));
  f.hidden->SetUserData("gain", Variant(0.5));
  f.hidden->SetUserData("label", Variant(taString("x")));
  struct Case {
    const char* var;
    const char* specs;
    const char* err;
  } cases[] = {
      {"user_data.count", "Hidden_user_data_count:i", ""},
      {"user_data.gain", "Hidden_user_data_gain:f", ""},
      {"user_data.label", "Hidden_user_data_label:v", ""},
      {"user_data.none", "", "UserDataItem:  none  not found"},
      {"user_data.count.value", "", "expected to be simple; can't resolve remaining var: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.var);
    taMsgCapture cap;
    NetMonItem* it = f.Item(f.hidden, c.var);
    EXPECT_EQ(SpecsText(it->val_specs), c.specs);
    if (*c.err) {
      EXPECT_EQ(cap.errors(), 1);
      EXPECT_TRUE(cap.Contains(c.err)) << cap.Last();
    } else {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      EXPECT_EQ(it->ptrs[0], f.hidden->GetUserDataItem(c.var + 10));
      EXPECT_EQ(it->val_members.FastEl(0)->name, "value");
    }
  }
  // the unit matrix of a layer binds the bias form on every unit
  NetMonItem* bw = f.Item(f.output, "bias.wt");
  EXPECT_EQ(SpecsText(bw->val_specs), "Output_bias_wt:f[5,5]");
  Unit* ou = f.output->UnitAtCoord(2, 1);
  EXPECT_EQ(bw->ptrs[2 + 5 * 1], &ou->bias.OwnCn(0, BaseCons::WT));
}

TEST(NetMonItemScan, ProjectionAndGroupForms) {
  MonNet f(false);
  // projection members per receiving projection, named for the projection
  NetMonItem* pg = f.Item(f.hidden, "prjns.recv_idx");
  EXPECT_EQ(SpecsText(pg->val_specs), "Hidden_Fm_Input_prjns_recv_idx:i");
  NetMonItem* net_pg = f.Item(f.net, "projections.send_idx");
  EXPECT_EQ(SpecsText(net_pg->val_specs), "Hidden_Fm_Input_projections_send_idx:i");
  // a lesioned sender takes its projections out
  f.input->SetLayerFlag(Layer::LESIONED);
  NetMonItem* les = f.Item(f.hidden, "prjns.recv_idx");
  EXPECT_EQ(les->val_specs.size, 0);
  f.input->ClearLayerFlag(Layer::LESIONED);

  {
    taMsgCapture cap;
    NetMonItem* bad = f.Item(f.fm_input, "act");
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("projection does not have layer's set or selected var does not apply to connections"))
        << cap.Last();
    EXPECT_EQ(bad->val_specs.size, 0);
  }
  // unit groups refuse connection and projection variables
  Unit_Group* gp = static_cast<Unit_Group*>(f.hidden->units.FastGp(1));
  for (const char* var : {"r.wt", "s.wt", "projections.x", "prjns.x"}) {
    SCOPED_TRACE(var);
    taMsgCapture cap;
    NetMonItem* it = f.Item(gp, var);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("ScanObject_UnitGroup")) << cap.Last();
    EXPECT_EQ(it->val_specs.size, 0);
  }
  NetMonItem* ga = f.Item(gp, "act");
  EXPECT_EQ(SpecsText(ga->val_specs), "Hidden_gp_1__act:f[5,5]");
  EXPECT_EQ(ga->ptrs[2 + 5 * 3], gp->UnitAtCoord(2, 3));
}

TEST(NetMonItemScan, NameClashesRaiseMaxNameLen) {
  NetFixture f;
  f.AddLayer("LayerAlpha", 2);
  f.AddLayer("LayerAlbeit", 2);
  f.net->Build();
  NetMonItem_List items;
  NetMonItem* it = items.New(1);
  taMsgCapture cap;
  it->SetMonVals(f.net, "act");
  EXPECT_EQ(cap.warnings(), 0);
  // one step: the second name no longer equals the first, cut at 6
  EXPECT_EQ(it->max_name_len, 7);
  EXPECT_EQ(SpecsText(it->val_specs), "Lay____act:f[2,1] Laye____act:f[2,1]");
  it->ScanObject();   // the raised value stays and is the start of the next scan
  EXPECT_EQ(it->max_name_len, 8);
  EXPECT_EQ(SpecsText(it->val_specs), "Laye____act:f[2,1] Layer____act:f[2,1]");

  // names that never differ: reported at 50, and the duplicate made unique so that two
  // specs never share one table column
  NetFixture g;
  g.AddLayer("Same", 2);
  g.AddLayer("Same", 3);
  g.net->Build();
  NetMonItem* dup = items.New(1);
  dup->SetMonVals(g.net, "act");
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("despite an attempt to increase the max_name_len up to 50")) << cap.Last();
  EXPECT_EQ(dup->max_name_len, 50);
  EXPECT_EQ(SpecsText(dup->val_specs), "Same_act:f[2,1] Same_act_1:f[3,1]");

  // MY_NAME clash: warned, then made unique as well
  cap.Clear();
  NetMonItem* my = items.New(1);
  my->name = "m";
  my->name_style = NetMonItem::MY_NAME;
  my->val_specs.New(1)->name = "m";
  EXPECT_EQ(my->GetColName(g.net, 0), "m_1");
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("conflicts with another monitor item of the same name")) << cap.Last();
}

TEST(NetMonItemScan, ObjectNames) {
  MonNet f(false);
  NetMonItem it;
  Unit* hu = f.hidden->units.Leaf(27);
  EXPECT_EQ(it.GetObjName(f.fm_input), "Hidden_Fm_Input");
  EXPECT_EQ(it.GetObjName(hu), "Hidden[27]");
  EXPECT_EQ(it.GetObjName(&f.hidden->units), "Hidden");
  EXPECT_EQ(it.GetObjName(f.hidden->units.FastGp(1)), "Hidden_gp_1_");
  EXPECT_EQ(it.GetObjName(hu->recv.FastEl(0)), "Hidden[27]_r_Input");
  EXPECT_EQ(it.GetObjName(f.input->units.Leaf(0)->send.FastEl(0)), "Input[0]_s_Hidden");
  f.output->name = "Out.layer";
  EXPECT_EQ(it.GetObjName(f.output), "Out_layer");
  f.output->name = "Output layer";
  EXPECT_EQ(it.GetObjName(f.output), "Output");
  f.output->name = "Outputs2";
  EXPECT_EQ(it.GetObjName(f.output), "Out...");
  EXPECT_EQ(it.GetObjName(nullptr), "");
  EXPECT_EQ(it.GetAutoName(nullptr), "");
  it.var_label = "lbl";
  EXPECT_EQ(it.GetAutoName(f.input), "Input_lbl");
  EXPECT_EQ(it.GetAutoName(f.net), "lbl");
}

TEST(NetMonItemScan, OffComputedAndSetMonVals) {
  MonNet f;
  NetMonItem* off = f.items->New(1);
  off->off = true;
  off->SetMonVals(f.net, "act");
  EXPECT_EQ(off->val_specs.size, 0);
  off->ScanObject();
  EXPECT_EQ(off->val_specs.size, 0);
  off->off = false;
  off->ScanObject();
  EXPECT_EQ(off->val_specs.size, 3);
  // a new object for an item that is off drops the old binding and asks for a rescan
  off->off = true;
  off->SetMonVals(f.input, "act");
  EXPECT_EQ(off->ptrs.size, 0);
  EXPECT_TRUE(off->ScanIsStale());

  NetMonItem* cs = f.items->New(1);
  cs->name = "err";
  cs->computed = true;
  cs->val_type = taBase::VT_DOUBLE;
  cs->object = f.net;
  cs->UpdateAfterEdit();
  EXPECT_EQ(cs->name_style, NetMonItem::MY_NAME);
  EXPECT_EQ(cs->object.ptr(), nullptr);
  cs->ScanObject();
  EXPECT_EQ(SpecsText(cs->val_specs), "err:d");
  EXPECT_EQ(cs->ptrs.size, 0);
  cs->matrix = true;
  cs->matrix_geom.SetGeom(2, 3, 4);
  cs->agg.op = Aggregate::MEAN;   // a computed matrix stays a matrix
  cs->ScanObject();
  EXPECT_EQ(SpecsText(cs->val_specs), "err:d[3,4]");
  EXPECT_EQ(cs->agg_specs.size, 0);
  EXPECT_EQ(cs->scan_gen, -1);

  // the same object and variable again: no rescan
  NetMonItem* it = f.Item(f.input, "act");
  ASSERT_EQ(it->val_specs.size, 1);
  it->ResetMonVals();
  it->SetMonVals(f.input, "act");
  EXPECT_EQ(it->val_specs.size, 0);
  it->SetMonVals(f.input, "net");
  EXPECT_EQ(SpecsText(it->val_specs), "Input_net:f[5,5]");
  EXPECT_EQ(it->object_type, Layer::StatTypeDef());

  // lookup_var writes its name into variable on the next edit
  it->lookup_var = Layer::StatTypeDef()->FindMemberName("sse");
  it->UpdateAfterEdit();
  EXPECT_EQ(it->lookup_var, nullptr);
  EXPECT_EQ(it->variable, "sse");
  EXPECT_EQ(SpecsText(it->val_specs), "Input_sse:f");

  // a rebuild moves the network's generation on: the bound pointers are stale
  EXPECT_FALSE(it->ScanIsStale());
  f.net->struct_gen++;
  EXPECT_TRUE(it->ScanIsStale());
}

TEST(NetMonItemScan, CopyAndConfigCheck) {
  MonNet f;
  NetMonItem* src = f.Item(f.hidden, "act");
  src->var_label = "a";
  src->max_name_len = 9;
  src->pre_proc_1.opr = SimpleMathSpec::MUL;
  NetMonItem* cp = f.items->New(1);
  cp->Copy(*src);
  EXPECT_EQ(cp->object.ptr(), f.hidden);
  EXPECT_EQ(cp->object_type, src->object_type);
  EXPECT_EQ(cp->var_label, "a");
  EXPECT_EQ(cp->max_name_len, 9);
  EXPECT_EQ(cp->pre_proc_1.opr, SimpleMathSpec::MUL);
  // the bound state belongs to the source
  EXPECT_EQ(cp->val_specs.size, 0);
  EXPECT_EQ(cp->ptrs.size, 0);
  EXPECT_EQ(cp->val_members.size, 0);
  cp->ScanObject();
  EXPECT_EQ(SpecsText(cp->val_specs), "Hidden_a:f[5,5,2,2]");   // named by the label

  // destroying the object drops the bound state and the reference
  NetFixture g;
  Layer* tmp = g.AddLayer("T", 2);
  g.net->Build();
  NetMonItem* gone = f.Item(tmp, "act");
  ASSERT_EQ(gone->ptrs.size, 2);
  g.net->layers.RemoveEl(tmp);
  EXPECT_EQ(gone->object.ptr(), nullptr);
  EXPECT_EQ(gone->ptrs.size, 0);
  EXPECT_EQ(gone->val_specs.size, 0);

  taMsgCapture cap;
  EXPECT_TRUE(src->CheckConfig(true));
  NetMonItem lone;
  lone.variable = "";
  EXPECT_FALSE(lone.CheckConfig(false));
  EXPECT_TRUE(cap.Contains("has no owner"));
  EXPECT_TRUE(cap.Contains("object is NULL"));
  EXPECT_TRUE(cap.Contains("variable is empty"));
}

TEST(NetMonItemScan, ListColumns) {
  MonNet f;
  NetMonItem* it = f.Item(f.hidden, "act");
  const NetMonItem_List& l = *f.items;
  EXPECT_EQ(l.NumListCols(), 3);
  const char* heads[] = {"Object Name", "Object Type", "Variable"};
  const char* texts[] = {"Hidden", "Layer", "act"};
  for (int c = 0; c < 3; ++c) {
    taString key = l.GetListColKey(c);
    EXPECT_EQ(l.GetColHeading(key), heads[c]);
    EXPECT_EQ(it->GetColText(key), texts[c]);
  }
  EXPECT_EQ(l.GetListColKey(3), "");
  EXPECT_EQ(NetMonItem::key_obj_var, "obj_var");
  NetMonItem blank;
  EXPECT_EQ(blank.GetColText(NetMonItem::key_obj_name), "");
  EXPECT_EQ(blank.GetColText(NetMonItem::key_obj_type), "");
}

TEST(NetMonItemScan, CopyMoveAndCollectAcrossMonitors) {
  NetFixture f1, f2;
  Layer* l1 = f1.AddLayer("L", 2);
  Layer* l2 = f2.AddLayer("L", 3);
  f1.net->Build();
  f2.net->Build();
  NetMonitor* m1 = new NetMonitor;
  NetMonitor* m2 = new NetMonitor;
  taBase::Ref(m1);
  taBase::Ref(m2);
  m1->SetNetwork(f1.net);
  m2->SetNetwork(f2.net);

  NetMonItem* it = m1->AddObject(l1, "act");
  EXPECT_EQ(it->monitor, m1);
  // a copy in the other monitor follows that monitor's network
  NetMonItem* cp = m2->items.New(1);
  cp->Copy(*it);
  EXPECT_EQ(cp->monitor, m2);
  EXPECT_EQ(cp->object.ptr(), l2);
  // moving an item into the other monitor's list does the same
  taBase::Ref(it);
  m2->items.Add(it);
  m1->items.RemoveEl(it);
  EXPECT_EQ(it->monitor, m2);
  EXPECT_EQ(it->object.ptr(), l2);
  EXPECT_EQ(it->ptrs.size, 0);   // its pointers led into the first network
  EXPECT_TRUE(it->ScanIsStale());
  taBase::unRefDone(it);

  // the monitor's specs are the items' own, numbered in order; an item that is off adds none
  NetMonItem* off = m2->AddObject(f2.net, "net");
  off->off = true;
  m2->AddObject(f2.net, "act");
  m2->all_specs.RemoveAll();
  for (NetMonItem* i : m2->items) i->ScanObject();
  for (NetMonItem* i : m2->items) i->CollectAllSpecs(m2);
  ASSERT_EQ(m2->all_specs.size, 3);
  EXPECT_EQ(m2->all_specs.FastEl(0), cp->val_specs.FastEl(0));
  EXPECT_EQ(cp->ptrs[2], l2->units.Leaf(2));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m2->all_specs.FastEl(i)->col_num, i);
  taBase::unRefDone(m1);
  taBase::unRefDone(m2);
}

TEST(NetMonItemScan, SavedSettingsWithoutBoundState) {
  MonNet f;
  NetMonItem* it = f.Item(f.hidden, "act");
  it->max_name_len = 12;
  it->var_label = "a";
  it->name_style = NetMonItem::MY_NAME;
  it->agg.op = Aggregate::MAX;
  taMsgCapture cap;   // the object lies outside the saved list: saved as a null reference
  std::ostringstream os;
  ASSERT_TRUE(f.items->Save_strm(os));
  const std::string txt = os.str();
  EXPECT_EQ(txt.find("ptrs"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("val_specs"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("monitor"), std::string::npos) << txt;

  NetMonItem_List* back = new NetMonItem_List;
  taBase::Ref(back);
  std::istringstream is(txt);
  ASSERT_TRUE(back->Load_strm(is));
  ASSERT_EQ(back->size, 1);
  NetMonItem* lt = back->FastEl(0);
  EXPECT_EQ(lt->variable, "act");
  EXPECT_EQ(lt->var_label, "a");
  EXPECT_EQ(lt->max_name_len, 12);
  EXPECT_EQ(lt->name_style, NetMonItem::MY_NAME);
  EXPECT_EQ(lt->agg.op, Aggregate::MAX);
  EXPECT_EQ(lt->object_type, Layer::StatTypeDef());
  EXPECT_EQ(lt->val_specs.size, 0);
  taBase::unRefDone(back);
}
