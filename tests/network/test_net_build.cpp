// The network object: the flat unit table and the per-thread buffer, the counts, the
// configuration checks, initialisation of counters and statistics, copying and type change.

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "Connection.h"
#include "UnitSpec.h"
#include "taMsgSink.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace {

// a network type of an algorithm family
class OtherNetwork : public Network {
  // The class adds no members, so it differs from Network only in its type object, which is what
  // the type change and reference tests compare.
  TA_BASEFUNS_NOCOPY(OtherNetwork, Network);
 private:
  void Initialize() {}
  void Destroy() {}
};

// Counts messages and not occurrences: a message that holds the piece twice still adds one.
int CountContaining(const taMsgCapture& cap, const char* piece) {
  int n = 0;
  for (const auto& m : cap.msgs)
    if (m.text.contains(piece)) ++n;
  return n;
}

// a connection of another type (one more value)
class WiderCon : public Connection {
 public:
  // The extra value makes this a distinct connection type, so groups built with plain Connection
  // no longer match a projection that asks for this one.
  float extra;
  TA_SIMPLE_BASEFUNS(WiderCon, Connection);
 private:
  void Initialize() { extra = 0.0f; }
  void Destroy() {}
};

}  // namespace

TA_TYPE_REG(OtherNetwork, Network, "a network of another type", "") {}
TA_TYPE_REG(WiderCon, Connection, "a connection of another type", "NO_UPDATE_AFTER") {
  reg.Member(&WiderCon::extra, "extra", "", "one more value");
}

// Index 0 belongs to the null unit, so real units start at 1: a takes 1 to 4, b takes 5 to 10, and
// the table has 1 + 4 + 6 = 11 entries.
TEST(NetBuild, FlatTableHasNullUnitThenContiguousLayerRanges) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 2);
  Layer* b = f.AddLayer("b", 3, 2);
  f.net->BuildUnits();
  Network* net = f.net;
  ASSERT_EQ(net->units_flat.size, 11);
  EXPECT_EQ(net->units_flat.FastEl(0), net->null_unit);
  EXPECT_EQ(net->null_unit->flat_idx, 0);
  EXPECT_EQ(a->units_flat_idx, 1);
  EXPECT_EQ(b->units_flat_idx, 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a->units.Leaf(i)->flat_idx, 1 + i);
    EXPECT_EQ(net->UnFmIdx(1 + i), a->units.Leaf(i));
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b->units.Leaf(i)->flat_idx, 5 + i);
    EXPECT_EQ(net->UnFmIdx(5 + i), b->units.Leaf(i));
  }
  EXPECT_EQ(net->n_units, 10);
  // 11 is the first index past the end; the safe lookup answers nullptr on both sides of the
  // range.
  EXPECT_EQ(net->UnFmIdx_Safe(11), nullptr);
  EXPECT_EQ(net->UnFmIdx_Safe(-1), nullptr);
}

TEST(NetBuild, EachBiasConnectsToItsOwnUnitAsTheTableChanges) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 2);
  Layer* b = f.AddLayer("b", 3);
  f.net->Build();
  // Both layers must share one unit spec, because the bias type is set only through a's and the
  // check then expects biases on b as well.
  ASSERT_EQ(a->GetUnitSpec(), b->GetUnitSpec());
  a->GetUnitSpec()->bias_con_type = Connection::StatTypeDef();
  // The units already exist from the first build; building again is what gives each of them a bias
  // of the new type.
  f.net->Build();
  // A failed ASSERT leaves only this lambda, so the test goes on with the next layer.
  auto check = [&](Layer* lay) {
    FOREACH_LEAF(Unit, u, lay->units) {
      ASSERT_EQ(u->bias.size, 1);
      EXPECT_EQ(u->bias.UnIdx(0), u->flat_idx) << lay->name;
      EXPECT_NE(u->bias.UnIdx(0), 0);   // never the null unit
    }
  };
  check(a);
  check(b);
  // the first layer out of the table: the second's units move down and their biases with them
  a->SetLayerFlag(Layer::LESIONED);
  // The flag was set by hand, so the table has to be renumbered explicitly. With a's four units
  // gone, b moves from index 5 to 1, and a bias that kept its old index would name the wrong unit.
  f.net->UpdtAfterNetMod();
  ASSERT_EQ(b->units_flat_idx, 1);
  check(b);
}

TEST(NetBuild, UnitGroupsAndSubGroupsFollowLeafOrder) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 1, 2, 1);   // 2 groups of 2
  auto* sub = static_cast<Layer_Group*>(f.net->layers.NewGp(1));
  Layer* c = sub->New(1, Layer::StatTypeDef());
  c->un_geom.x = 3;
  c->un_geom.y = 1;
  // The geometry was written field by field, so the layer needs its after-edit update before units
  // are built from it.
  c->UpdateAfterEdit();
  Layer* b = f.AddLayer("b", 1);   // an element of the top group: before the sub-group's layers
  f.net->BuildUnits();
  // The null unit, 4 units of a, 1 of b and 3 of c. Although c was created before b, b starts at 5
  // and c at 6, since the top group's own layers precede those of its sub-groups.
  ASSERT_EQ(f.net->units_flat.size, 1 + 4 + 1 + 3);
  EXPECT_EQ(a->units_flat_idx, 1);
  EXPECT_EQ(b->units_flat_idx, 5);
  EXPECT_EQ(c->units_flat_idx, 6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.net->UnFmIdx(1 + i), a->units.Leaf(i));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->units.Leaf(i)->flat_idx, 6 + i);
}

TEST(NetBuild, LesionedLayerIsLeftOutOfTableButCounted) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 4);
  Layer* l = f.AddLayer("l", 5);
  Layer* b = f.AddLayer("b", 6);
  f.net->BuildUnits();
  // Lesioned after the build, so the layer already has its units; these keep counting in n_units
  // (4 + 5 + 6 = 15) but not in the table (1 + 4 + 6 = 11).
  l->SetLayerFlag(Layer::LESIONED);
  f.net->UpdtAfterNetMod();
  EXPECT_EQ(f.net->units_flat.size, 11);
  // Index 0 is the null unit's, so a layer with this start has no range of its own in the table.
  EXPECT_EQ(l->units_flat_idx, 0);
  EXPECT_EQ(a->units_flat_idx, 1);
  EXPECT_EQ(b->units_flat_idx, 5);
  EXPECT_EQ(l->units.leaves, 5);
  EXPECT_EQ(f.net->n_units, 15);
  for (int i = 1; i < f.net->units_flat.size; ++i) EXPECT_NE(f.net->UnFmIdx(i)->own_lay(), l);
}

TEST(NetBuild, LesionedLayerGetsNoUnitsWhenBuilt) {
  NetFixture f;
  f.AddLayer("a", 2);
  Layer* l = f.AddLayer("l", 3);
  // Here the flag comes before the build, so no units are made at all and the table holds only the
  // null unit and a's two.
  l->SetLayerFlag(Layer::LESIONED);
  f.net->BuildUnits();
  EXPECT_EQ(l->units.leaves, 0);
  EXPECT_EQ(f.net->units_flat.size, 3);
}

TEST(NetBuild, NetinBufferShapes) {
  // dims is the number of dimensions, and d1 and d2 are the sizes after the first; d2 has no
  // meaning for a 2-d buffer and is then not checked.
  struct Case { bool per_prjn; int n_prjns; int dims; int d1; int d2; };
  const Case cases[] = {
      {false, 3, 2, 4, 0},   // [11][4]
      {true, 3, 3, 3, 4},    // [11][3][4]
      {true, 0, 3, 1, 4},    // no projections: max_prjns 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "per_prjn " << c.per_prjn << " prjns " << c.n_prjns);
    NetFixture f;
    // The thread count is the last dimension in either shape, after the projections when there is
    // one row per projection.
    f.net->threads.n_threads = 4;
    Layer* a = f.AddLayer("a", 4);
    Layer* b = f.AddLayer("b", 6);
    for (int i = 0; i < c.n_prjns; ++i) f.AddPrjn(b, a);
    f.AddPrjn(a, b);   // fewer projections on the other layer: the maximum counts
    // Removes the one projection just added, so that no layer has any. The maximum must then be 1
    // and not 0, which keeps the middle dimension from being empty.
    if (c.n_prjns == 0) a->projections.RemoveAll();
    f.net->SetNetFlagState(Network::NETIN_PER_PRJN, c.per_prjn);
    f.net->BuildUnits();
    EXPECT_EQ(f.net->max_prjns, c.n_prjns > 0 ? c.n_prjns : 1);
    const float_Matrix& m = f.net->send_netin_tmp;
    ASSERT_EQ(m.dims(), c.dims);
    // The first dimension follows the flat table, null unit included: 1 + 4 + 6 = 11.
    EXPECT_EQ(m.dim(0), 11);
    EXPECT_EQ(m.dim(1), c.d1);
    if (c.dims == 3) {
      EXPECT_EQ(m.dim(2), c.d2);
    }
    bool all_zero = true;
    for (int i = 0; i < m.size; ++i) all_zero = all_zero && m.FastEl_Flat(i) == 0.0f;
    EXPECT_TRUE(all_zero);
  }
}

TEST(NetBuild, ChangingTheThreadCountReshapesTheBuffer) {
  NetFixture f;
  f.net->threads.n_threads = 4;
  f.AddLayer("a", 3);
  f.net->BuildUnits();
  ASSERT_EQ(f.net->send_netin_tmp.dim(1), 4);
  // Leaves a value in the old [4][4] buffer. Index 5 also exists in the new [4][2] buffer of 8
  // cells, so the check at the end proves that the buffer is zeroed and not just reshaped.
  f.net->send_netin_tmp.FastEl_Flat(5) = 2.0f;
  f.net->threads.n_threads = 2;
  // Changing n_threads alone does nothing here; the after-edit update rebuilds the tasks and the
  // buffer to the new count.
  f.net->threads.UpdateAfterEdit();
  EXPECT_EQ(f.net->threads.tasks.size, 2);
  ASSERT_EQ(f.net->send_netin_tmp.dims(), 2);
  EXPECT_EQ(f.net->send_netin_tmp.dim(0), 4);
  EXPECT_EQ(f.net->send_netin_tmp.dim(1), 2);
  EXPECT_EQ(f.net->send_netin_tmp.FastEl_Flat(5), 0.0f);
}

// Before any build even the null unit is missing from the table, while max_prjns and the display
// sizes start at 1 and not 0.
TEST(NetBuild, NewNetworkIsEmpty) {
  NetFixture f;
  EXPECT_EQ(f.net->units_flat.size, 0);
  EXPECT_EQ(f.net->n_units, 0);
  EXPECT_EQ(f.net->max_prjns, 1);
  EXPECT_EQ(f.net->send_netin_tmp.dims(), 0);
  EXPECT_EQ(f.net->max_disp_size.x, 1);
  EXPECT_EQ(f.net->max_disp_size2d.y, 1);
}

TEST(NetBuild, SmallBatchEffectiveIsAtLeastOne) {
  // Pairs of the setting and its effective value: zero and negative settings are raised to 1,
  // others pass unchanged.
  const int cases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    NetFixture f;
    f.net->small_batch_n = c[0];
    f.net->UpdtAfterNetMod();
    EXPECT_EQ(f.net->small_batch_n_eff, c[1]);
  }
}

TEST(NetBuild, CheckBuildQuietAndReported) {
  NetFixture f;
  f.AddLayer("a", 3);
  taMsgCapture cap;
  // The argument asks for a quiet check: the result is still false, but no message is sent.
  EXPECT_FALSE(f.net->CheckBuild(true));
  EXPECT_EQ(cap.msgs.size(), 0u);
  EXPECT_FALSE(f.net->CheckBuild(false));
  EXPECT_EQ(CountContaining(cap, "Needs the 'Build' command to be run"), 1);
  EXPECT_TRUE(cap.Contains("Network: net Needs the 'Build' command to be run"));
  cap.Clear();
  f.net->BuildUnits();
  EXPECT_TRUE(f.net->CheckBuild(false));
  EXPECT_EQ(cap.errors(), 0);
}

TEST(NetBuild, GroupsOfAnOldConnectionTypeAreReportedOncePerLayerNotPerUnit) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2, 2);
  Layer* b = f.AddLayer("b", 3, 2);
  f.net->FindMakePrjn(b, a);
  f.net->Build();
  // Confirms that the freshly built network passes, so the later failure comes only from the
  // changed connection type.
  ASSERT_TRUE(f.net->CheckConfig(true));
  Projection* p = b->projections.Leaf(0);
  p->con_type = WiderCon::StatTypeDef();   // set after the build: every group is of the old type
  taMsgCapture cap;
  EXPECT_FALSE(f.net->CheckConfig(false));
  // one for the receiving groups (b's first unit), one for the sending ones (a's)
  EXPECT_EQ(CountContaining(cap, "connection type does not match prjn con_type -- should be: WiderCon"), 2);
  cap.Clear();
  EXPECT_FALSE(f.net->CheckConfig(false));   // checked again: said again, not swallowed
  EXPECT_GE(CountContaining(cap, "connection type does not match prjn con_type"), 1);
  cap.Clear();
  // Rebuilding makes the groups anew with the projection's current type, after which the check
  // passes without a message.
  f.net->Build();
  EXPECT_TRUE(f.net->CheckConfig(false));
  EXPECT_EQ(cap.errors(), 0);
}

TEST(NetBuild, CheckBuildSkipsLesionedLayers) {
  NetFixture f;
  f.AddLayer("a", 3);
  f.net->BuildUnits();
  Layer* l = f.AddLayer("l", 2);   // added after the build: not built
  l->SetLayerFlag(Layer::LESIONED);
  EXPECT_TRUE(f.net->CheckBuild(true));
  // Nothing was built in between, so only the lesion flag had kept the unbuilt layer from failing
  // the check.
  l->ClearLayerFlag(Layer::LESIONED);
  EXPECT_FALSE(f.net->CheckBuild(true));
}

TEST(NetBuild, InitCountersKeepsBatchInitStatsKeepsTolerance) {
  NetFixture f;
  Network* n = f.net;
  // All counters start at nonzero values, so one that is not reset shows up in the sum below;
  // batch alone must come through unchanged.
  n->batch = 3; n->epoch = 4; n->group = 5; n->trial = 6; n->tick = 7; n->cycle = 8; n->time = 1.5f;
  n->group_name = "g"; n->trial_name = "t";
  n->Init_Counters();
  EXPECT_EQ(n->batch, 3);
  EXPECT_EQ(n->epoch + n->group + n->trial + n->tick + n->cycle, 0);
  EXPECT_EQ(n->time, 0.0f);
  EXPECT_TRUE(n->group_name.empty());
  EXPECT_TRUE(n->trial_name.empty());

  n->sse = 1; n->sum_sse = 2; n->avg_sse = 3; n->cnt_err = 4; n->pct_err = 0.5f; n->pct_cor = 0.5f;
  n->cur_sum_sse = 5; n->avg_sse_n = 6; n->cur_cnt_err = 7; n->output_name = "o";
  n->cnt_err_tol = 0.25f;
  n->prerr.true_pos = 2.0f;
  n->Init_Stats();
  // Each of these fields was set to a positive value, so a single one left as it was makes the sum
  // nonzero.
  EXPECT_EQ(n->sse + n->sum_sse + n->avg_sse + n->cnt_err + n->pct_err + n->pct_cor + n->cur_sum_sse + n->cur_cnt_err, 0.0f);
  EXPECT_EQ(n->avg_sse_n, 0);
  EXPECT_TRUE(n->output_name.empty());
  // The tolerance is a setting and not a result, so it survives; the precision and recall counts
  // are not cleared by this call either.
  EXPECT_EQ(n->cnt_err_tol, 0.25f);
  EXPECT_EQ(n->prerr.true_pos, 2.0f);
}

TEST(NetBuild, InitTimersResetsEveryTimer) {
  NetFixture f;
  // A timer that is not in this list is not checked, so one added to the network needs an entry
  // here as well.
  TimeUsed* timers[] = {&f.net->train_time, &f.net->epoch_time, &f.net->group_time, &f.net->trial_time,
                        &f.net->settle_time, &f.net->cycle_time, &f.net->wt_sync_time, &f.net->misc_time};
  for (TimeUsed* t : timers) { t->s_used = 2.0; t->n_used = 3; }
  f.net->Init_Metrics();
  for (TimeUsed* t : timers) {
    EXPECT_EQ(t->s_used, 0.0);
    EXPECT_EQ(t->n_used, 0);
  }
}

TEST(NetBuild, NetFormatTurnsBackToText) {
  NetFixture f;
  f.net->wt_save_fmt = Network::NET_FMT;
  f.net->SetNetFlag(Network::SAVE_UNITS_FORCE);
  // The update replaces the NET_FMT setting with TEXT and also drops the forced-units flag; the
  // BINARY setting further down passes through unchanged.
  f.net->UpdateAfterEdit();
  EXPECT_EQ(f.net->wt_save_fmt, Network::TEXT);
  EXPECT_FALSE(f.net->HasNetFlag(Network::SAVE_UNITS_FORCE));
  f.net->wt_save_fmt = Network::BINARY;
  f.net->UpdateAfterEdit();
  EXPECT_EQ(f.net->wt_save_fmt, Network::BINARY);
}

TEST(NetBuild, ChangeMyTypeRefusedWhileUnitsExist) {
  NetFixture f;
  f.AddLayer("a", 3);
  f.net->BuildUnits();
  taMsgCapture cap;
  // The refusal must leave the network in place, so the group's first element is still the same
  // object afterwards.
  EXPECT_FALSE(f.net->ChangeMyType(OtherNetwork::StatTypeDef()));
  EXPECT_TRUE(cap.Contains("You must first remove all units in the network before changing its type -- otherwise it takes FOREVER -- do Network/Structure/Remove Units"));
  EXPECT_EQ(f.group->FastEl(0), f.net);
  f.net->RemoveUnits();
  EXPECT_EQ(f.net->n_units, 0);
  ASSERT_EQ(f.net->units_flat.size, 1);   // only the null unit: no pointer to a deleted unit
  EXPECT_EQ(f.net->UnFmIdx(0), f.net->null_unit);
  // After a successful change the network is read from the group again, not through f.net, because
  // the group's first element is now an object of the other type; its name and layer carry over.
  EXPECT_TRUE(f.net->ChangeMyType(OtherNetwork::StatTypeDef()));
  Network* nw = f.group->FastEl(0);
  EXPECT_EQ(nw->GetTypeDef(), OtherNetwork::StatTypeDef());
  EXPECT_EQ(nw->GetName(), "net");
  EXPECT_EQ(nw->layers.leaves, 1);
}

TEST(NetBuild, CopyKeepsTargetFlagsAndCopiesSettings) {
  NetFixture f;
  f.AddLayer("a", 3);
  f.AddLayer("b", 2);
  f.net->BuildUnits();
  f.net->SetNetFlag(Network::NETIN_PER_PRJN);
  f.net->small_batch_n = 4;
  f.net->epoch = 9;
  f.net->wt_save_fmt = Network::BINARY;
  Network* dst = f.group->New(1, Network::StatTypeDef());
  // The target gets a flag that the source lacks, and the source has one that the target lacks;
  // after the copy the target must show only its own, while plain settings such as epoch come from
  // the source.
  dst->SetNetFlag(Network::MANUAL_POS);
  dst->Copy(*f.net);
  EXPECT_TRUE(dst->HasNetFlag(Network::MANUAL_POS));
  EXPECT_FALSE(dst->HasNetFlag(Network::NETIN_PER_PRJN));
  EXPECT_EQ(dst->small_batch_n, 4);
  EXPECT_EQ(dst->epoch, 9);
  EXPECT_EQ(dst->wt_save_fmt, Network::BINARY);
  ASSERT_EQ(dst->layers.leaves, 2);
  // the copy's flat table holds its own units
  ASSERT_EQ(dst->units_flat.size, 6);
  // Starts at 1 to pass over the null unit. A table that had been copied entry by entry would
  // still point at the source's units and fail here.
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(dst->UnFmIdx(i)->IsChildOf(dst));
  // The marker for a copy in progress must be off again at the end.
  EXPECT_FALSE(dst->HasBaseFlag(taBase::COPYING));
}

namespace {
// Skips matches where "Unit " is the tail of a longer word, as in "MyUnit ". The cast matters
// because isalnum is undefined for negative char values.
int CountUnitRecords(const std::string& text) {
  int n = 0;
  for (size_t p = text.find("Unit "); p != std::string::npos; p = text.find("Unit ", p + 1))
    if (p == 0 || !isalnum((unsigned char)text[p - 1])) ++n;
  return n;
}
}  // namespace

TEST(NetBuild, SavingTheNetworkAlwaysWritesItsUnits) {
  NetFixture f;
  f.AddLayer("a", 3);
  f.AddLayer("b", 2);
  f.net->BuildUnits();
  std::ostringstream own;
  ASSERT_TRUE(f.net->Save_strm(own));
  // The force flag must not outlast the save, or the group save that follows would write units
  // too.
  EXPECT_FALSE(f.net->HasNetFlag(Network::SAVE_UNITS_FORCE));
  std::ostringstream in_group;
  ASSERT_TRUE(f.group->Save_strm(in_group));
  f.net->SetNetFlag(Network::SAVE_UNITS);
  std::ostringstream flagged;
  ASSERT_TRUE(f.group->Save_strm(flagged));
  // Saved by itself, the network writes all 3 + 2 = 5 units without being asked. Saved as part of
  // its group it writes none, unless SAVE_UNITS is set.
  EXPECT_EQ(CountUnitRecords(own.str()), 5) << own.str();
  EXPECT_EQ(CountUnitRecords(in_group.str()), 0);
  EXPECT_EQ(CountUnitRecords(flagged.str()), 5);
}

TEST(NetBuild, NetworkRefFollowsAndClears) {
  NetworkRef ref;
  // An empty reference reports its base type; once set, it reports the type of the object it
  // points to.
  EXPECT_EQ(ref.GetBaseType(), Network::StatTypeDef());
  EXPECT_EQ(ref.GetDataTypeDef(), Network::StatTypeDef());
  {
    // The inner scope destroys the fixture and its network while the reference lives on, which
    // must then read as null and not dangle.
    NetFixture f(OtherNetwork::StatTypeDef());
    ref = f.net;
    EXPECT_EQ(ref.GetDataTypeDef(), OtherNetwork::StatTypeDef());
  }
  EXPECT_EQ(ref.ptr(), nullptr);
}

TEST(NetBuild, PinnedPanelsReopen) {
  // Being static, the list can be used by a lambda without captures. It also outlives the test, so
  // it is cleared first in case the test runs more than once in a process.
  static std::vector<taBase*> opened;
  opened.clear();
  auto open = [](taBase* obj) { opened.push_back(obj); };
  // Both hooks are shared by the whole class, so they are set here and put back to nullptr at the
  // end; otherwise later tests would still record into this list.
  Network_Group::open_edit_panel = open;
  Layer_Group::open_edit_panel = open;
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  f.AddLayer("b", 2);
  a->SetUserData("user_pinned", true);
  // Building reopens the panels of pinned layers, so a is recorded and the unpinned b is not.
  f.net->Build();
  EXPECT_EQ(opened, std::vector<taBase*>{a});
  opened.clear();
  f.net->SetUserData("user_pinned", true);
  // A second network that is not pinned shows that RestorePanels picks by the pin and does not
  // open every network in the group.
  f.group->New(1, Network::StatTypeDef());
  f.group->RestorePanels();
  EXPECT_EQ(opened, std::vector<taBase*>{f.net});
  Network_Group::open_edit_panel = nullptr;
  Layer_Group::open_edit_panel = nullptr;
}
