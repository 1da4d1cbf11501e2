// The network monitor: columns from the items, writing a row (direct, aggregated, data
// aggregation), its errors, moving items to another network, the network's structure
// notification, stale pointers after a rebuild, copying, checks and the instance list.
#include <gtest/gtest.h>

#include "NetMonitor.h"
#include "Program.h"
#include "RecvCons.h"
#include "net_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <algorithm>

namespace {

// input a (2x2) fully projecting into b (3x1), built and connected
struct MonNet : NetFixture {
  Layer* a = nullptr;
  Layer* b = nullptr;
  MonNet() {
    a = AddLayer("a", 2, 2);
    b = AddLayer("b", 3, 1);
    // AddPrjn takes the receiving layer first and the sending layer second. Both layers must exist
    // before Build, which makes the units and connections the tests index.
    AddPrjn(b, a);
    net->Build();
  }
  // act of leaf i of lay = base + i / 10
  static void SetActs(Layer* lay, float base) {
    for (int i = 0; i < lay->units.leaves; ++i) lay->units.Leaf(i)->act = base + 0.1f * i;
  }
};

// a monitor on the heap, as a project holds one, released at the end
struct MonHolder {
  NetMonitor* mon = new NetMonitor;
  DataTable* dt = new DataTable;
  MonHolder() {
    // The holder takes one reference on each object and the destructor gives back exactly that
    // one, the monitor going before the table it writes to.
    taBase::Ref(mon);
    taBase::Ref(dt);
    dt->SetName("mon_data");
  }
  ~MonHolder() {
    taBase::unRefDone(mon);
    taBase::unRefDone(dt);
  }
};

// Row -1 means the last row, which right after AddBlankRow is the row the monitor has just
// written. The cell is a flat index into a matrix column.
float CellF(DataTable* dt, const char* col, int cell, int row = -1) {
  return dt->GetValAsFloatM(col, row, cell);
}

}  // namespace

TEST(NetMonitor, ColumnsAndOneRowFromNetworkLayerAndConnections) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  mon->AddNetwork(f.net, "act");
  mon->AddLayer(f.a, "sse");
  mon->AddLayer(f.b, "r.wt");
  mon->SetDataNetwork(h.dt, f.net);
  // Columns come into being only with UpdateDataTable, so pointing a monitor at a table is not
  // enough to record into it.
  EXPECT_EQ(h.dt->cols(), 0);   // SetDataNetwork leaves the columns alone
  mon->UpdateDataTable();
  // Four columns from three items: the network item expands to one act column per layer (a_act,
  // b_act), then come a_sse and the weights.
  ASSERT_EQ(h.dt->cols(), 4);
  DataCol* aact = h.dt->FindColName("a_act");
  ASSERT_NE(aact, nullptr);
  EXPECT_TRUE(aact->is_matrix);
  EXPECT_EQ(aact->cell_size(), 4);
  ASSERT_NE(h.dt->FindColName("b_act"), nullptr);
  ASSERT_NE(h.dt->FindColName("a_sse"), nullptr);
  // Columns follow the order of the items, so the weights, added last, are found by position 3.
  DataCol* wt = h.dt->data.FastEl(3);
  ASSERT_TRUE(wt->is_matrix);
  EXPECT_EQ(wt->cell_size(), 4 * 3);   // [2, 2] senders x [3, 1] receivers

  MonNet::SetActs(f.a, 0.1f);
  MonNet::SetActs(f.b, 0.5f);
  f.a->sse = 2.5f;
  for (int r = 0; r < 3; ++r) {
    RecvCons* cg = f.b->units.Leaf(r)->recv.FastEl(0);
    // The value encodes both indices, so a misplaced weight shows up: receiver 2 and sender 3 hold
    // 0.23, which is expected at flat cell 2 * 4 + 3 = 11.
    for (int k = 0; k < cg->size; ++k) cg->Cn(k, BaseCons::WT, f.net) = 0.01f * (10 * r + k);
  }
  // GetMonVals writes into the table's current write row and adds none itself, so a row has to be
  // added before each recording.
  h.dt->AddBlankRow();
  taMsgCapture cap;
  mon->GetMonVals();
  EXPECT_EQ(cap.errors(), 0) << cap.Last().chars();
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(CellF(h.dt, "a_act", i), 0.1f + 0.1f * i);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(CellF(h.dt, "b_act", i), 0.5f + 0.1f * i);
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", -1), 2.5f);
  // each receiver's block holds its weights at the senders' positions
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(h.dt->GetValAsFloatM(3, -1, r * 4 + k), 0.01f * (10 * r + k)) << r << " " << k;

  // the write row moves on: the earlier row keeps its values
  f.a->sse = 7.0f;
  h.dt->AddBlankRow();
  mon->GetMonVals();
  // Rows are read by absolute index here, because -1 would reach only the second one.
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", 0), 2.5f);
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", 1), 7.0f);
}

TEST(NetMonitor, GetMonValsErrorsWriteNothing) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  mon->AddLayer(f.a, "sse");
  {
    // Each block has its own capture, so the error counts start at zero and don't mix with those
    // of the cases below.
    taMsgCapture cap;
    mon->GetMonVals();
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("data pointer not set!"));
    mon->UpdateDataTable();   // no table: nothing, no message
    EXPECT_EQ(cap.errors(), 1);
  }
  mon->SetDataNetwork(h.dt, f.net);
  mon->UpdateDataTable();
  f.a->sse = 3.0f;
  // AddRows, unlike AddBlankRow, leaves the write row unset, which gives a table that has rows but
  // no place to write.
  h.dt->AddRows(2);   // rows, but the write row was never set
  ASSERT_EQ(h.dt->wr_itr, -1);
  struct Case { int wr; };
  // With two rows the valid write rows are 0 and 1, so 2 is the first index past the end and 7 is
  // well past it. The layer's sse is 3, so a stray write would replace the zeros checked below.
  for (Case c : {Case{-1}, Case{2}, Case{7}}) {
    SCOPED_TRACE(c.wr);
    h.dt->wr_itr = c.wr;
    taMsgCapture cap;
    mon->GetMonVals();
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("Cannot write to data -- maybe need to set WriteItem to point to row to write to?"));
    EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", 0), 0.0f);
    EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", 1), 0.0f);
  }
  // Setting a valid write row is all it takes to recover: the same monitor and columns then record
  // without another UpdateDataTable.
  h.dt->WriteItem(1);
  mon->GetMonVals();
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", 1), 3.0f);
}

TEST(NetMonitor, AddObjectReusesItemsAndAddNetMaxWithoutNetwork) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  NetMonItem* it = mon->AddLayer(f.a, "act");
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->monitor, mon);
  // An item is looked up by object and variable together. The same pair gives back the existing
  // item, while a change of either one makes a new item, hence three items in the end.
  EXPECT_EQ(mon->AddObject(f.a, "act"), it);
  EXPECT_EQ(mon->items.size, 1);
  EXPECT_NE(mon->AddObject(f.a, "net"), it);
  EXPECT_NE(mon->AddObject(f.b, "act"), it);
  EXPECT_EQ(mon->items.size, 3);

  NetMonitor bare;
  DataTable dt;
  bare.SetDataTable(&dt);
  // With no network set, the item is still made with its variable and label but has no object, so
  // UpdateDataTable finds nothing to make a column from.
  NetMonItem* nm = bare.AddNetMax();
  ASSERT_NE(nm, nullptr);
  EXPECT_EQ(nm->object.ptr(), nullptr);
  EXPECT_EQ(nm->variable, "avg_netin.max");
  EXPECT_EQ(nm->var_label, "netmax");
  bare.UpdateDataTable();
  EXPECT_EQ(dt.cols(), 0);
  NetMonItem* rel = bare.AddNetRel();
  NetMonItem* avg = bare.AddLayActAvg();
  EXPECT_EQ(rel->variable, "prjns.avg_netin_rel");
  EXPECT_EQ(rel->var_label, "netrel");
  EXPECT_EQ(avg->variable, "acts_m_avg.avg");
  EXPECT_EQ(avg->var_label, "avg_act");
  EXPECT_EQ(bare.items.size, 3);
}

TEST(NetMonitor, UpdateDataTableResetAndOrphanColumns) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  mon->AddLayer(f.a, "sse");
  mon->SetDataNetwork(h.dt, f.net);
  // No item accounts for this column, which makes it an orphan to the monitor.
  h.dt->NewCol(taBase::VT_INT, "mine");
  h.dt->AddRows(3);

  mon->rmv_orphan_cols = false;
  // The argument decides about the rows and rmv_orphan_cols about the columns. With both false,
  // the three rows and the foreign column stay and a_sse is added beside them.
  mon->UpdateDataTable(false);
  EXPECT_EQ(h.dt->rows, 3);
  EXPECT_NE(h.dt->FindColName("mine"), nullptr);
  EXPECT_NE(h.dt->FindColName("a_sse"), nullptr);

  mon->rmv_orphan_cols = true;
  // With both true the rows are cleared and only the item's own column is left, so a caller with
  // data to keep must pass false.
  mon->UpdateDataTable(true);
  EXPECT_EQ(h.dt->rows, 0);
  EXPECT_EQ(h.dt->FindColName("mine"), nullptr);
  EXPECT_EQ(h.dt->cols(), 1);
}

TEST(NetMonitor, ItemThatIsOffHasNoColumnsAndWritesNothing) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  NetMonItem* i1 = mon->AddLayer(f.a, "sse");
  NetMonItem* i2 = mon->AddLayer(f.b, "sse");
  mon->SetDataNetwork(h.dt, f.net);
  mon->UpdateDataTable();
  ASSERT_EQ(h.dt->cols(), 2);
  // Setting the flag alone does not touch the table; the column goes at the next UpdateDataTable.
  i1->off = true;
  mon->UpdateDataTable();
  ASSERT_EQ(h.dt->cols(), 1);
  EXPECT_EQ(mon->all_specs.size, 1);
  // The specs are rebuilt along with the columns. The second item's column moved from position 1
  // to 0, and a kept old number would send its value to a column that is gone.
  EXPECT_EQ(mon->all_specs.FastEl(0)->col_num, 0);
  f.b->sse = 4.0f;
  h.dt->AddBlankRow();
  mon->GetMonVals();
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("b_sse", -1), 4.0f);
  EXPECT_TRUE(i2->GetEnabled());
  EXPECT_FALSE(i1->GetEnabled());
}

TEST(NetMonitor, SetNetworkMovesItemsToTheNewNetwork) {
  MonNet f1;
  MonNet f2;
  MonHolder h;
  NetMonitor* mon = h.mon;
  NetMonItem* ia = mon->AddLayer(f1.a, "sse");
  NetMonItem* inet = mon->AddNetwork(f1.net, "act");
  mon->SetDataNetwork(h.dt, f1.net);
  mon->UpdateDataTable();
  EXPECT_EQ(mon->bound_network.ptr(), f1.net);

  // Both networks have the same layers, so the item on f1's layer a has a counterpart in f2, and
  // the item on the network itself moves to f2's network.
  mon->SetNetwork(f2.net);
  EXPECT_EQ(ia->object.ptr(), f2.a);
  EXPECT_EQ(inet->object.ptr(), f2.net);
  EXPECT_EQ(mon->bound_network.ptr(), f2.net);
  // the moved items read the new network, not the old one
  f1.a->sse = 1.0f;
  // The two networks get different values, so the recorded 9 can only have come from the new one.
  f2.a->sse = 9.0f;
  h.dt->AddBlankRow();
  mon->GetMonVals();
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("a_sse", -1), 9.0f);

  // the same network again changes nothing
  ia->object = f1.b;
  // The monitor is already bound to f2's network. The item was pointed at f1's layer b by hand
  // first, so a second round of moving items would show as a changed object.
  mon->SetNetwork(f2.net);
  EXPECT_EQ(ia->object.ptr(), f1.b);
}

TEST(NetMonitor, StructureNotificationRefreshesColumnsOnlyWithUnitsAndCons) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  mon->AddNetwork(f.net, "act");
  mon->SetDataNetwork(h.dt, f.net);
  mon->UpdateDataTable();
  ASSERT_EQ(h.dt->cols(), 2);

  f.AddLayer("c", 2, 1);
  // The new layer is the third, leaf 2, and receives from layer a.
  f.AddPrjn(f.net->layers.Leaf(2), f.a);
  f.net->Build();   // ends in a structure update of the network
  // UpdateDataTable is not called again after the new layer was built, so the third column can
  // only come from the notification.
  EXPECT_EQ(h.dt->cols(), 3);
  EXPECT_NE(h.dt->FindColName("c_act"), nullptr);

  // a network without connections: the notification changes nothing
  NetFixture g;
  g.AddLayer("x", 2, 1);
  g.net->Build();
  ASSERT_GT(g.net->n_units, 0);
  ASSERT_EQ(g.net->n_cons, 0);
  MonHolder h2;
  h2.mon->AddNetwork(g.net, "act");
  // SetDataNetwork makes no columns and UpdateDataTable is not called for this monitor, so a
  // column here could only come from the notification. The count stays 0 although the network has
  // units and gains a layer.
  h2.mon->SetDataNetwork(h2.dt, g.net);
  g.AddLayer("y", 2, 1);
  g.net->Build();
  EXPECT_EQ(h2.dt->cols(), 0);
}

TEST(NetMonitor, RebuiltNetworkIsRescannedBeforeReading) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  // no monitored network: no notification reaches the monitor, only the scan generation
  NetMonItem* it = mon->AddLayer(f.a, "act");
  // SetDataTable is used instead of SetDataNetwork so that the monitor's own network stays unset.
  mon->SetDataTable(h.dt);
  mon->UpdateDataTable();
  ASSERT_EQ(it->ptrs.size, 4);
  MonNet::SetActs(f.a, 0.1f);

  // a new geometry: the old units are freed and new ones made
  f.a->un_geom.x = 3;
  f.a->un_geom.y = 2;
  f.a->UpdateAfterEdit();
  f.net->Build();
  ASSERT_EQ(f.a->units.leaves, 6);
  // The generations must still differ here, or the test would not show that GetMonVals does the
  // rescan. The item still holds its four pointers from the old build.
  ASSERT_NE(it->scan_gen, f.net->struct_gen);
  // The acts are set after Build because the units that held the earlier values no longer exist.
  MonNet::SetActs(f.a, 0.6f);
  h.dt->AddBlankRow();
  mon->GetMonVals();
  EXPECT_EQ(it->scan_gen, f.net->struct_gen);
  ASSERT_EQ(it->ptrs.size, 6);
  EXPECT_EQ(it->ptrs.FastEl(0), f.a->units.Leaf(0));
  // The rescan updates the table as well as the pointers: the column grows from 4 to 6 cells, so
  // that each new unit has a place.
  ASSERT_EQ(h.dt->FindColName("a_act")->cell_size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(CellF(h.dt, "a_act", i), 0.6f + 0.1f * i);

  // RemoveMonitors drops the pointers: the row then gets nothing from the item
  mon->RemoveMonitors();
  EXPECT_EQ(it->ptrs.size, 0);
  EXPECT_EQ(mon->all_specs.size, 0);
  h.dt->AddBlankRow();
  mon->GetMonVals();
  // The layer's first act is still 0.6, so a 0 in the new row means that nothing was written.
  EXPECT_FLOAT_EQ(CellF(h.dt, "a_act", 0), 0.0f);
}

TEST(NetMonitor, AggregatesUseOnlyBoundValuesAndPreProcessing) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  MonNet::SetActs(f.a, 0.4f);   // 0.4 0.5 0.6 0.7
  struct Case { Aggregate::Operator op; const char* var; float expect; };
  // units[0-5] has two cells past the layer's 4 units: they must not count as 0
  const Case cases[] = {
      {Aggregate::MIN, "units[0-5].act", 0.4f},
      {Aggregate::MEAN, "units[0-5].act", 0.55f},
      {Aggregate::N, "units[0-5].act", 4.0f},
      {Aggregate::MAX, "act", 0.7f},
  };
  // The four acts add up to 2.2, so the mean is 0.55. Counting the two empty cells as 0 would give
  // 2.2 / 6, about 0.37, with a minimum of 0 and a count of 6.
  for (const Case& c : cases) {
    NetMonItem* it = mon->AddBlank();   // AddObject would hand back the item of the same var
    it->SetMonVals(f.a, c.var);
    it->agg.op = c.op;
    // Items on the same layer and variable need names of their own to get separate columns; the
    // list size numbers them agg_1 to agg_4.
    it->name_style = NetMonItem::MY_NAME;
    it->SetName(taString("agg_") + taString((int)mon->items.size));
  }
  // pre-processing applies to the values before they are aggregated
  NetMonItem* pp = mon->AddLayer(f.a, "units[0-1].act");
  pp->agg.op = Aggregate::SUM;
  pp->pre_proc_1.opr = SimpleMathSpec::MUL;
  pp->pre_proc_1.arg = 10.0;
  pp->pre_proc_2.opr = SimpleMathSpec::ADD;
  pp->pre_proc_2.arg = 1.0;
  pp->name_style = NetMonItem::MY_NAME;
  pp->SetName("agg_pp");
  mon->SetDataNetwork(h.dt, f.net);
  mon->UpdateDataTable();
  ASSERT_EQ(h.dt->cols(), 5);
  h.dt->AddBlankRow();
  mon->GetMonVals();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].var);
    DataCol* dc = h.dt->data.FastEl(i);
    EXPECT_FALSE(dc->is_matrix);
    EXPECT_NEAR(dc->GetValAsFloat(-1), cases[i].expect, 1e-6);
  }
  EXPECT_NEAR(h.dt->GetValAsFloat("agg_pp", -1), (4.0f + 1.0f) + (5.0f + 1.0f), 1e-5);

  // changed aggregation without a rescan: reported, nothing written
  NetMonItem* it0 = mon->items.FastEl(0);
  it0->agg.op = Aggregate::NONE;
  // Scanning with NONE leaves the item without aggregation specs. Switching the operator back
  // without a scan makes it aggregate with spec lists of different lengths, the state the size
  // check catches.
  it0->ScanObject();
  it0->agg.op = Aggregate::MIN;
  taMsgCapture cap;
  h.dt->AddBlankRow();
  // The item is called directly, so the monitor gets no chance to rescan it first.
  it0->GetMonVals(h.dt);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("internal error: agg_specs.size != val_specs.size! -- report as bug!"));
}

TEST(NetMonitor, DataAggregationOfAnotherTable) {
  MonHolder h;
  DataTable src;
  src.SetName("src");
  src.NewCol(taBase::VT_INT, "n");
  src.NewCol(taBase::VT_STRING, "tag");
  src.NewColMatrix(taBase::VT_FLOAT, "m", 1, 2);
  src.NewCol(taBase::VT_BYTE, "b");
  // The mean over all rows is (1 + 2 + 6) / 3 = 3, and over the rows tagged x it is (1 + 6) / 2 =
  // 3.5. The matrix cells average to 1 and 10.
  const int ns[] = {1, 2, 6};
  const char* tags[] = {"x", "y", "x"};
  for (int r = 0; r < 3; ++r) {
    src.AddBlankRow();
    src.SetVal(ns[r], "n", r);
    src.SetVal(tags[r], "tag", r);
    src.SetValAsVarM(1.0f * r, "m", r, 0);
    src.SetValAsVarM(10.0f * r, "m", r, 1);
  }
  NetMonitor* mon = h.mon;
  // Builds an item that averages one column of src instead of reading a network object. The
  // variable only has to be non-empty, since an item with an empty one writes nothing.
  auto add = [&](const char* nm, const char* col) {
    NetMonItem* it = mon->AddBlank();
    it->SetName(nm);
    it->computed = true;
    it->data_agg = true;
    it->data_src = &src;
    it->agg_col.col_name = col;
    it->agg.op = Aggregate::MEAN;
    it->variable = "x";
    return it;
  };
  NetMonItem* mean_n = add("mean_n", "n");
  NetMonItem* sel_x = add("sel_x", "n");
  sel_x->select_rows = true;
  sel_x->select_spec.col_name = "tag";
  sel_x->select_spec.cmp = "x";
  NetMonItem* sel_none = add("sel_none", "n");
  // No row is tagged zz. The item then warns and falls back to all the rows, so it records 3 like
  // mean_n and not a zero.
  sel_none->select_rows = true;
  sel_none->select_spec.col_name = "tag";
  sel_none->select_spec.cmp = "zz";
  NetMonItem* mat = add("mat", "m");
  mat->matrix = true;
  mat->matrix_geom.SetGeom(1, 3);   // one cell more than the source has
  add("bytes", "b");   // a byte source column: nothing is written
  NetMonItem* plain = mon->AddBlank();   // computed without data_agg: its column is left alone
  plain->SetName("plain");
  plain->computed = true;
  plain->variable = "x";
  // The fields were assigned directly, so each item has to take them in before the columns are
  // made from them.
  for (NetMonItem* it : mon->items) it->UpdateAfterEdit();
  mon->SetDataTable(h.dt);
  mon->UpdateDataTable();
  ASSERT_EQ(h.dt->cols(), 6);
  // The source column is int, but a mean can be a fraction, such as the 3.5 of sel_x, so the
  // destination is float.
  EXPECT_EQ(h.dt->FindColName("mean_n")->valtype, taBase::VT_FLOAT);
  h.dt->AddBlankRow();
  // Nonzero marks are put in the cells that should stay untouched, because a zero in a blank row
  // would not tell a skipped cell from a written one.
  h.dt->SetValAsFloatM(-5.0f, "mat", -1, 2);
  h.dt->SetVal(8.0f, "plain", -1);
  h.dt->SetVal(-1.0f, "bytes", -1);
  taMsgCapture cap;
  mon->GetMonVals();
  EXPECT_EQ(cap.errors(), 0) << cap.Last().chars();
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("mean_n", -1), 3.0f);
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("sel_x", -1), 3.5f);
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("select rows did not match any rows -- reverting to full data table"));
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("sel_none", -1), 3.0f);
  EXPECT_FLOAT_EQ(CellF(h.dt, "mat", 0), 1.0f);
  EXPECT_FLOAT_EQ(CellF(h.dt, "mat", 1), 10.0f);
  EXPECT_FLOAT_EQ(CellF(h.dt, "mat", 2), -5.0f);
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("bytes", -1), -1.0f);
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("plain", -1), 8.0f);

  // an emptied variable writes nothing
  mean_n->variable = "";
  h.dt->AddBlankRow();
  mon->GetMonVals();
  // The new row keeps its blank 0 for this item, while the other items go on recording.
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("mean_n", -1), 0.0f);
  EXPECT_FLOAT_EQ(h.dt->GetValAsFloat("sel_x", -1), 3.5f);
}

TEST(NetMonitor, DataAggregationConfigurationChecks) {
  DataTable src;
  src.SetName("src");
  src.NewCol(taBase::VT_STRING, "s");
  src.NewColMatrix(taBase::VT_FLOAT, "m", 1, 2);
  src.NewCol(taBase::VT_FLOAT, "f");
  struct Case { const char* what; const char* col; bool has_src; bool matrix; bool sel; const char* piece; };
  const Case cases[] = {
      {"no source", "f", false, false, false, "data_src is NULL"},
      {"no column name", "", true, false, false, "agg_col.col_name is empty"},
      {"missing column", "zz", true, false, false, "not found in data table: src"},
      {"text column", "s", true, false, false, "is not a proper numeric type (float, double, int)"},
      {"geometry", "m", true, true, false, "is not same as mon destination matrix"},
      {"select column", "f", true, false, true, "select_spec column: nope not found in data table: src"},
  };
  // Each case breaks one setting. The 1x3 geometry and the column "nope" are set every time but
  // count only when the matrix or select flag is on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetMonItem it;
    it.computed = true;
    it.data_agg = true;
    if (c.has_src) it.data_src = &src;
    it.agg_col.col_name = c.col;
    it.matrix = c.matrix;
    it.matrix_geom.SetGeom(1, 3);
    it.select_rows = c.sel;
    it.select_spec.col_name = "nope";
    taMsgCapture cap;
    // False lets the check report its findings, which the text comparison needs; true is used
    // where only the result matters.
    EXPECT_FALSE(it.CheckConfig(false));
    EXPECT_TRUE(cap.Contains(c.piece)) << cap.Last().chars();
  }
  NetMonItem good;
  good.computed = true;
  good.data_agg = true;
  good.data_src = &src;
  good.agg_col.col_name = "m";
  good.matrix = true;
  // This matches the 1x2 cells of column m, where the 1x3 geometry above was refused.
  good.matrix_geom.SetGeom(1, 2);
  EXPECT_TRUE(good.CheckConfig(true));
}

TEST(NetMonitor, ConfigurationCheckDisplayNameAndCopy) {
  MonNet f;
  MonHolder h;
  NetMonitor* mon = h.mon;
  mon->SetName("mon");
  {
    taMsgCapture cap;
    EXPECT_FALSE(mon->CheckConfig(false));
    // The check does not stop at the first fault: the missing table and the missing network are
    // both reported in one call.
    EXPECT_TRUE(cap.Contains("data is NULL"));
    EXPECT_TRUE(cap.Contains("network is NULL"));
  }
  EXPECT_EQ(mon->GetDisplayName(), "mon");
  mon->AddLayer(f.a, "sse");
  mon->SetDataNetwork(h.dt, f.net);
  mon->UpdateDataTable();
  EXPECT_TRUE(mon->CheckConfig(true));
  EXPECT_EQ(mon->GetDisplayName(), "mon fm net: net to data: mon_data");

  NetMonitor cp;
  // Set to the opposite of the source's value, so that the copied flag can be told from the
  // default.
  cp.rmv_orphan_cols = false;
  cp.Copy(*mon);
  EXPECT_EQ(cp.items.size, 1);
  // The copy gets items of its own, with their monitor pointer set to the copy, but they refer to
  // the same layer, network and table as the source.
  EXPECT_NE(cp.items.FastEl(0), mon->items.FastEl(0));
  EXPECT_EQ(cp.items.FastEl(0)->object.ptr(), f.a);
  EXPECT_EQ(cp.items.FastEl(0)->monitor, &cp);
  EXPECT_EQ(cp.network.ptr(), f.net);
  EXPECT_EQ(cp.data.ptr(), h.dt);
  EXPECT_TRUE(cp.rmv_orphan_cols);
  // The binding is not carried over: the copy has its network set but starts out unbound.
  EXPECT_EQ(cp.bound_network.ptr(), nullptr);
}

// a program's Init checks its monitor: an item whose layer was removed records nothing, an
// error there that names the program, the monitor, the item and what to do
TEST(NetMonitor, ProgramInitFailsOnAnItemWhoseLayerWasRemoved) {
  MonNet f;
  Layer* t = f.AddLayer("T", 2);
  // MonNet has already built its network without T, so it is built again to give the new layer its
  // units.
  f.net->Build();
  MonHolder h;
  Program prog;
  prog.SetName("Record");
  auto* mon = static_cast<NetMonitor*>(prog.objs.New(1, NetMonitor::StatTypeDef(), "mon"));
  mon->AddLayer(t, "act");
  mon->AddLayer(f.a, "act");
  mon->SetDataNetwork(h.dt, f.net);
  mon->UpdateDataTable();
  {
    taMsgCapture cap;
    EXPECT_EQ(prog.Init(), Program::RV_OK) << cap.Last();
  }
  // Removing the layer clears the item's object, but the item stays in the list with its name
  // T_act, which lets the message identify it.
  f.net->layers.RemoveEl(t);
  taMsgCapture cap;
  EXPECT_EQ(prog.Init(), Program::RV_CHECK_ERR);
  // Only the orphaned item is reported; the one on layer a still passes.
  ASSERT_EQ(cap.errors(), 1) << cap.Last();
  EXPECT_EQ(cap.msgs.back().where, "program Record: NetMonitor mon");
  EXPECT_EQ(cap.Last(2), taString("object is NULL -- remove the item T_act of variable act, or set its object to the Layer "
                                  "whose act it should record"));
  // Index 0 is the item on T, added first. Taking it out is one of the two remedies the message
  // offers, and Init then passes again.
  mon->items.RemoveIdx(0);
  EXPECT_EQ(prog.Init(), Program::RV_OK) << cap.Last();
  prog.objs.RemoveAll();
}

TEST(NetMonitor, InstancesAndTemporaryHeapMonitorReleaseCleanly) {
  MonNet f;
  auto listed = [](NetMonitor* m) { return NetMonitor::Instances().FindEl(m) >= 0; };
  DataTable* dt = new DataTable;
  taBase::Ref(dt);
  NetMonitor* mon = new NetMonitor;
  EXPECT_TRUE(listed(mon));
  // Own stands in for the Ref used elsewhere: it takes the reference that unRefDone gives back
  // below, which destroys the monitor and takes it off the instance list.
  taBase::Own(mon, f.a);   // owned by the object for the duration of one call
  mon->AddLayer(f.a, "act");
  mon->items.FastEl(0)->max_name_len = 20;
  mon->SetDataNetwork(dt, f.net);
  mon->UpdateDataTable(false);
  dt->AddBlankRow();
  mon->GetMonVals();
  // The row is closed while the monitor still exists; the row and its column then stay in the
  // table after the monitor is gone.
  dt->WriteClose();
  taBase::unRefDone(mon);
  EXPECT_FALSE(listed(mon));
  EXPECT_EQ(dt->rows, 1);
  EXPECT_EQ(dt->cols(), 1);
  // the table and the network outlive it without a dangling reference
  f.net->Build();
  // True opens a structure update and false closes it, so the table goes through a whole
  // notification round after the monitor's release.
  dt->StructUpdate(true);
  dt->StructUpdate(false);
  taBase::unRefDone(dt);
  {
    // Construction alone puts a monitor on the list, without any reference or owner.
    NetMonitor stack_mon;
    EXPECT_TRUE(listed(&stack_mon));
  }
}
