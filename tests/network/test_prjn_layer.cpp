// A layer's side of projections: making them, keeping the sending lists in step,
// disconnecting and removing, pushing specs, distances and directions, and the table.

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "DataTable.h"
#include "ProjectionSpec.h"
#include "UnitSpec.h"
#include "taMsgSink.h"

// A projection is held by the layer that receives it, so the counts are taken on that side: b's
// list for a to b, a's list for b to a.
TEST(LayerPrjns, ConnectFromAndBidirMakeOnlyWhatIsMissing) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  b->ConnectFrom(a);
  ASSERT_EQ(b->projections.leaves, 1);
  b->ConnectFrom(a);
  EXPECT_EQ(b->projections.leaves, 1) << "found, not made again";
  // One half of the pair exists already, so only b to a is added, and it lands in a's list.
  b->ConnectBidir(a);
  EXPECT_EQ(b->projections.leaves, 1);
  ASSERT_EQ(a->projections.leaves, 1);
  EXPECT_EQ(a->projections.Leaf(0)->from.ptr(), b);
  a->ConnectSelf();
  ASSERT_EQ(a->projections.leaves, 2);
  EXPECT_EQ(a->projections.Leaf(1)->from_type, Projection::SELF);
  f.net->Build();
  EXPECT_TRUE(f.net->CheckConnect(true));
}

// Syncing does two jobs: it links a layer's receiving projections into their senders' send_prjns,
// and it drops entries from the layer's own send_prjns whose projection names another sender.
// After a change of sender, both the old sender and the receiver therefore have to sync.
TEST(LayerPrjns, SyncSendPrjnsLinksOnceAndDropsForeignEntries) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 1);
  Layer* b = f.AddLayer("b", 1);
  Layer* c = f.AddLayer("c", 1);
  Projection* p = f.AddPrjn(c, a);
  c->SyncSendPrjns();
  c->SyncSendPrjns();
  ASSERT_EQ(a->send_prjns.size, 1);
  p->SetCustomFrom(b);
  a->SyncSendPrjns();   // a's entry now comes from b
  EXPECT_EQ(a->send_prjns.size, 0);
  // The sync on a only dropped an entry. The new sender b gets its link when c syncs, because c
  // holds the projection.
  c->SyncSendPrjns();
  EXPECT_EQ(b->send_prjns.size, 1);
  EXPECT_EQ(c->projections.leaves, 1) << "links only: nothing was deleted";
}

// b sits in the middle, receiving from a and sending to c, so one call has to clear lists on three
// layers and the connection groups in the units of both neighbours.
TEST(LayerPrjns, DisConnectRemovesProjectionsInBothDirections) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Layer* c = f.AddLayer("c", 2);
  f.AddPrjn(b, a);
  f.AddPrjn(c, b);
  // A projection added with a null source has to go too; the count of 0 below includes it.
  f.AddPrjn(b, nullptr);
  f.net->Build();
  b->DisConnect();
  EXPECT_EQ(b->projections.leaves, 0);
  EXPECT_EQ(b->send_prjns.leaves, 0);
  EXPECT_EQ(c->projections.leaves, 0) << "what b sent to c is gone";
  EXPECT_EQ(a->send_prjns.leaves, 0);
  { FOREACH_LEAF(Unit, u, a->units) EXPECT_EQ(u->send.size, 0); }
  { FOREACH_LEAF(Unit, u, c->units) EXPECT_EQ(u->recv.size, 0); }
}

// The projection is held by the receiver, so removing the sender has to reach into b and clear
// both its list and the receiving groups of its units.
TEST(LayerPrjns, DeletingALayerLeavesNoConnectionsToIt) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  f.AddPrjn(b, a);
  f.net->Build();
  f.net->layers.RemoveEl(a);
  EXPECT_EQ(b->projections.leaves, 0);
  { FOREACH_LEAF(Unit, u, b->units) EXPECT_EQ(u->recv.size, 0); }
}

// Without a spec the projection is passed over, yet the units must still lose their groups and
// have their connection counts set back to 0.
TEST(LayerPrjns, RemoveConsSkipsASpeclessProjectionButClearsEveryUnit) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Projection* p = f.AddPrjn(b, a);
  f.net->Build();
  p->spec.SetSpec(nullptr);
  b->RemoveCons();
  FOREACH_LEAF(Unit, bu, b->units) {
    Unit* u = bu;
    EXPECT_EQ(u->recv.size, 0);
    EXPECT_EQ(u->n_recv_cons, 0);
  }
  // The index that Build assigned is still there, although the units no longer have a group at
  // that position.
  EXPECT_EQ(p->recv_idx, 0) << "the projection itself was not asked";
}

// The bool results tell whether a spec was pushed to the units, and the Replace calls return how
// many uses were changed. Build has already pushed once, so an unforced update finds nothing to
// do.
TEST(LayerPrjns, UnitSpecPushesAreSkippedWhenNothingChanged) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  f.net->Build();
  UnitSpec* us = a->GetUnitSpec();
  ASSERT_NE(us, nullptr);
  EXPECT_FALSE(a->UpdateUnitSpecs(false));
  EXPECT_TRUE(a->UpdateUnitSpecs(true));
  EXPECT_FALSE(a->SetUnitSpec(us)) << "the same spec: nothing to push";
  UnitSpec* other = static_cast<UnitSpec*>(f.net->specs.NewEl(1, UnitSpec::StatTypeDef()));
  // The arguments are the old spec, then the new one. The layer still uses us, so looking for
  // other matches nothing.
  EXPECT_EQ(a->ReplaceUnitSpec(other, us), 0);
  EXPECT_TRUE(a->SetUnitSpec(other));
  { FOREACH_LEAF(Unit, u, a->units) EXPECT_EQ(u->GetUnitSpec(), other); }
  EXPECT_EQ(a->ReplaceUnitSpec(other, us), 1);
  { FOREACH_LEAF(Unit, u, a->units) EXPECT_EQ(u->GetUnitSpec(), us); }
  EXPECT_EQ(a->ReplaceLayerSpec(nullptr, nullptr), 1) << "no layer spec in the base layer";
  EXPECT_EQ(a->GetLayerSpec(), nullptr);
}

TEST(LayerPrjns, ReplacePrjnSpecCountsTheProjectionsChanged) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Projection* p1 = f.AddPrjn(b, a);
  Projection* p2 = f.AddPrjn(b, nullptr);
  ProjectionSpec* old_sp = p1->GetPrjnSpec();
  ASSERT_EQ(p2->GetPrjnSpec(), old_sp) << "projections share the default spec";
  ProjectionSpec* nw = static_cast<ProjectionSpec*>(f.net->specs.NewEl(1, old_sp->GetTypeDef()));
  EXPECT_EQ(b->ReplacePrjnSpec(old_sp, nw), 2);
  EXPECT_EQ(p1->GetPrjnSpec(), nw);
  // No projection uses old_sp after the first call, so the repeat counts 0.
  EXPECT_EQ(b->ReplacePrjnSpec(old_sp, nw), 0);
}

namespace {
// the network's distance pass, as the network runs it before computing directions
void DistancePass(Network* net) {
  // -1 means not reached. Without this reset, distances from an earlier pass would remain when the
  // test changes the layers and runs the pass again.
  FOREACH_LEAF(Layer, l0, net->layers) {
    l0->dist.fm_input = -1;
    l0->dist.fm_output = -1;
  }
  { FOREACH_LEAF(Layer, l, net->layers) l->SyncSendPrjns(); }
  // Input distance grows from sender to receiver, starting at 0 in each INPUT layer.
  FOREACH_LEAF(Layer, li, net->layers) {
    if (li->layer_type != Layer::INPUT) continue;
    li->dist.fm_input = 0;
    li->PropagateInputDistance();
  }
  // Output distance grows the other way, from receiver back to sender. TARGET and OUTPUT layers
  // both count as ends with distance 0.
  FOREACH_LEAF(Layer, l, net->layers) {
    if (l->layer_type != Layer::TARGET && l->layer_type != Layer::OUTPUT) continue;
    l->dist.fm_output = 0;
    l->PropagateOutputDistance();
  }
  { FOREACH_LEAF(Layer, l, net->layers) l->Compute_PrjnDirections(); }
}
}  // namespace

// The main path is A to B to C, with C sending back to B, and Lone joined to B both ways. As
// (input, output) distances this gives A (0, 2), B (1, 1), C (2, 0) and Lone (2, 2). A to B runs
// away from the input, C to B away from the output.
TEST(LayerPrjns, DistancesAndDirectionsFollowThePaths) {
  NetFixture f;
  Layer* a = f.AddLayer("A", 1);
  Layer* b = f.AddLayer("B", 1);
  Layer* c = f.AddLayer("C", 1);
  Layer* lone = f.AddLayer("Lone", 1);
  a->layer_type = Layer::INPUT;
  c->layer_type = Layer::OUTPUT;
  Projection* ab = f.AddPrjn(b, a);
  Projection* bc = f.AddPrjn(c, b);
  Projection* cb = f.AddPrjn(b, c);
  Projection* lb = f.AddPrjn(b, lone);
  Projection* bl = f.AddPrjn(lone, b);
  DistancePass(f.net);
  EXPECT_EQ(a->dist.fm_input, 0);
  EXPECT_EQ(b->dist.fm_input, 1);
  EXPECT_EQ(c->dist.fm_input, 2);
  EXPECT_EQ(a->dist.fm_output, 2);
  EXPECT_EQ(b->dist.fm_output, 1);
  EXPECT_EQ(c->dist.fm_output, 0);
  EXPECT_EQ(lone->dist.fm_input, 2);   // through b
  EXPECT_EQ(ab->direction, Projection::FM_INPUT);
  EXPECT_EQ(bc->direction, Projection::FM_INPUT);
  EXPECT_EQ(cb->direction, Projection::FM_OUTPUT);
  EXPECT_EQ(lone->dist.fm_output, 2);
  EXPECT_EQ(lb->direction, Projection::LATERAL) << "lone: 2 from input, 2 from output; b: 1 and 1";
  (void)bl;

  // a layer no input reaches keeps -1, which counts as nearer than any distance
  f.net->layers.RemoveEl(a);
  DistancePass(f.net);
  EXPECT_EQ(b->dist.fm_input, -1);
  lone->layer_type = Layer::INPUT;
  // Lone is now the source at 0, so b gets 1 through lb and c gets 2 through bc.
  DistancePass(f.net);
  EXPECT_EQ(b->dist.fm_input, 1);
  EXPECT_EQ(c->dist.fm_input, 2);
  Layer* d = f.AddLayer("D", 1);   // reached from no input
  Projection* dl = f.AddPrjn(lone, d);
  Projection* dc = f.AddPrjn(c, d);
  DistancePass(f.net);
  EXPECT_EQ(d->dist.fm_input, -1);
  EXPECT_EQ(dc->direction, Projection::FM_INPUT);
  // d is at (-1, 1) and lone at (0, 2). The sender is nearer to the output as well, so this shows
  // that the smaller input distance decides.
  EXPECT_EQ(dl->direction, Projection::FM_INPUT);
}

TEST(LayerPrjns, PrjnsToTableListsEachProjection) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 1);
  Layer* b = f.AddLayer("b", 1);
  EXPECT_EQ(b->PrjnsToTable(nullptr), nullptr) << "no project to own a new table";
  DataTable dt;
  // The columns are set up even when there are no projections to list.
  ASSERT_EQ(b->PrjnsToTable(&dt), &dt);
  EXPECT_EQ(dt.rows, 0);
  ASSERT_EQ(dt.cols(), 3);
  EXPECT_NE(dt.FindColName("PrjnFrom"), nullptr);
  EXPECT_NE(dt.FindColName("PrjnSpec"), nullptr);
  EXPECT_NE(dt.FindColName("ConSpec"), nullptr);

  Projection* p = f.AddPrjn(b, a);
  b->PrjnsToTable(&dt);
  ASSERT_EQ(dt.rows, 1);
  EXPECT_EQ(dt.GetValAsString("PrjnFrom", 0), "a");
  EXPECT_EQ(dt.GetValAsString("PrjnSpec", 0), p->GetPrjnSpec()->name);
  p->con_spec.SetSpec(nullptr);
  // Row 0 shows the new value, so each call refills the table; appended rows would have left the
  // old spec name there.
  b->PrjnsToTable(&dt);
  EXPECT_EQ(dt.GetValAsString("ConSpec", 0), "NULL");

  // The sending table is read from a's send_prjns, which has to be linked first. Its first column
  // then names the receiver instead of the sender.
  b->SyncSendPrjns();
  DataTable st;
  a->PrjnsToTable(&st, true);
  ASSERT_EQ(st.rows, 1);
  EXPECT_EQ(st.GetValAsString("PrjnTo", 0), "b");
}

TEST(LayerPrjns, ConfigCheckOfABuiltNetworkPasses) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Projection* p = f.AddPrjn(b, a);
  f.net->Build();
  taMsgCapture cap;
  EXPECT_TRUE(f.net->CheckConfig(false)) << cap.Last();
  // Clearing the flag alone, with all connections still in place, is enough to make the layer's
  // check fail.
  p->projected = false;
  EXPECT_FALSE(b->CheckConfig(true));
}
