// Projection on its own: choosing the sending layer, generated names, pushing the
// connection spec, type changes, index repair, copies into another network and the
// weights table.

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "cons_fixture.h"

#include "ConSpec.h"
#include "DataTable.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "UnitSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"

// Layer a comes before b, so a PREV choice would have found a sender. The null from shows that
// UNSET picks nothing, even after SetFrom and UpdateAfterEdit.
TEST(Projection, NewProjectionIsUnsetAndStaysSo) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Projection* p = b->projections.New(1);
  EXPECT_EQ(p->from_type, Projection::UNSET);
  // Pins the number behind the name, so that reordering the enum fails here.
  EXPECT_EQ((int)p->from_type, 4);
  EXPECT_EQ(p->layer, b);
  p->SetFrom();
  p->UpdateAfterEdit();
  EXPECT_EQ(p->from.ptr(), nullptr);
  EXPECT_EQ(p->direction, Projection::DIR_UNKNOWN);
  EXPECT_FLOAT_EQ(p->prjn_clr.g, 0.9f);
  (void)a;
}

// a is the first layer, b the middle and c the last. Where no layer can be resolved, SetFrom warns
// and leaves from as it was: NEXT on c keeps the starting a, and PREV on a keeps c. UNSET also
// keeps its start, but without a warning.
TEST(Projection, SetFromResolvesEachSourceAndWarnsAtTheEnds) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 1);
  Layer* b = f.AddLayer("b", 1);
  Layer* c = f.AddLayer("c", 1);
  struct Case {
    Layer* recv;
    Projection::PrjnSource src;
    Layer* start;     // from before SetFrom
    Layer* expect;
    const char* warning;   // null: none
  } cases[] = {
      {b, Projection::NEXT, nullptr, c, nullptr},
      {b, Projection::PREV, nullptr, a, nullptr},
      {b, Projection::SELF, nullptr, b, nullptr},
      {b, Projection::CUSTOM, a, a, nullptr},
      {b, Projection::CUSTOM, nullptr, nullptr, "CUSTOM projection and from is NULL"},
      {c, Projection::NEXT, a, a, "Last Layer projects from NEXT layer"},
      {a, Projection::PREV, c, c, "First Layer recieves projection from PREV layer"},
      {b, Projection::UNSET, c, c, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.recv->name.chars()) + " src " + std::to_string(k.src));
    Projection* p = k.recv->projections.New(1);
    p->from_type = k.src;
    p->from.set(k.start);
    // A capture for each case keeps the warning count from including earlier cases.
    taMsgCapture cap;
    p->SetFrom();
    EXPECT_EQ(p->from.ptr(), k.expect);
    if (k.warning) EXPECT_TRUE(cap.Contains(k.warning));
    else EXPECT_EQ(cap.warnings(), 0);
    // Removing the projection gives the next case on the same layer a clean list; p is not used
    // after this.
    k.recv->projections.RemoveEl(p);
  }
}

// ConnectFrom sets the source type from the sender: SELF when it is the receiving layer itself,
// CUSTOM for another layer. A null sender makes no projection and returns null.
TEST(Projection, SetCustomFromChoosesSelfOrCustom) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 1);
  Layer* b = f.AddLayer("b", 1);
  Projection* self = b->projections.ConnectFrom(b);
  Projection* other = b->projections.ConnectFrom(a);
  EXPECT_EQ(self->from_type, Projection::SELF);
  EXPECT_EQ(other->from_type, Projection::CUSTOM);
  EXPECT_EQ(other->from.ptr(), a);
  EXPECT_EQ(other->name, "Fm_a");
  EXPECT_EQ(b->projections.ConnectFrom(nullptr), nullptr);
}

// A name that extends the generated one, such as Fm_Input_special, is taken as the user's and
// kept. The suffix _copy is the exception and is cut back to Fm_Input.
TEST(Projection, UpdateNameKeepsAUserSuffixButNotACopySuffix) {
  NetFixture f;
  Layer* in = f.AddLayer("Input", 1);
  Layer* hid = f.AddLayer("Hidden", 1);
  Layer* out = f.AddLayer("Output", 1);
  Projection* special = f.AddPrjn(out, in);
  Projection* copy = f.AddPrjn(out, in);
  special->SetName("Fm_Input_special");
  copy->SetName("Fm_Input_copy");
  special->UpdateName();
  copy->UpdateName();
  EXPECT_EQ(special->name, "Fm_Input_special");
  EXPECT_EQ(copy->name, "Fm_Input");
  // The old name does not begin with Fm_Hidden, so it is replaced whole and the user's suffix is
  // lost with it.
  special->SetCustomFrom(hid);
  EXPECT_EQ(special->name, "Fm_Hidden");
  // a renamed sending layer renames the projections it sends
  out->SyncSendPrjns();
  // The new name reaches special through hid's sending list, which is why out was synced first.
  // The projection from Input keeps its name.
  hid->SetName("Hid2");
  hid->UpdateAfterEdit();
  EXPECT_EQ(special->name, "Fm_Hid2");
  EXPECT_EQ(copy->name, "Fm_Input");
}

// The connection spec is held by the receiving groups and the sending groups of the units as well
// as by the projection, so a push has to reach both ends.
TEST(Projection, UpdateConSpecsPushesOnlyOnChangeUnlessForced) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  EXPECT_FALSE(p->UpdateConSpecs(false)) << "pushed already while connecting";
  EXPECT_TRUE(p->UpdateConSpecs(true));

  ConSpec* other = static_cast<ConSpec*>(f.net->specs.NewEl(1, ConSpec::StatTypeDef()));
  EXPECT_TRUE(p->SetConSpec(other));
  FOREACH_LEAF(Unit, ru, out->units) EXPECT_EQ(ru->recv.FastEl(0)->GetConSpec(), other);
  FOREACH_LEAF(Unit, su, in->units) EXPECT_EQ(su->send.FastEl(0)->GetConSpec(), other);
  EXPECT_FALSE(p->SetConSpec(other)) << "nothing left to push";
  // Null is refused and not stored: the ReplaceConSpec call below still finds other in place and
  // returns 1.
  EXPECT_FALSE(p->SetConSpec(nullptr));

  ConSpec* first = static_cast<ConSpec*>(f.net->specs.FindSpecType(ConSpec::StatTypeDef()));
  // If the search returned the spec just made, the replacement below would swap it for itself and
  // prove nothing.
  ASSERT_NE(first, other);
  EXPECT_EQ(p->ReplaceConSpec(other, first), 1);
  EXPECT_EQ(out->units.Leaf(0)->recv.FastEl(0)->GetConSpec(), first);
  EXPECT_EQ(p->ReplaceConSpec(other, first), 0);
}

// Setting the type already in use reports no change and keeps the connections. A real change
// clears projected, since the existing groups were built with the old type.
TEST(Projection, TypeSettersReportChangeAndUnconnect) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  EXPECT_FALSE(p->SetConType(p->con_type));
  EXPECT_TRUE(p->projected);
  EXPECT_FALSE(p->SetRecvConsType(p->recvcons_type));
  EXPECT_TRUE(p->SetSendConsType(SendOwnSendCons::StatTypeDef()));
  EXPECT_FALSE(p->projected);
}

// Repair needs units in both layers. Without them the projection is only marked as not projected,
// and its indexes are not touched.
TEST(Projection, FixPrjnIndexesNeedsUnitsOnBothSides) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  // scramble the cross indices, then repair them
  for (int i = 0; i < 2; ++i) out->units.Leaf(i)->recv.FastEl(0)->other_idx = 7;
  // Each unit has a single group, so the only valid cross index is 0 and the 7 has to be
  // corrected.
  p->FixPrjnIndexes();
  EXPECT_TRUE(p->projected);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(out->units.Leaf(i)->recv.FastEl(0)->other_idx, 0);

  in->RemoveUnits();
  // A value that is neither 0 nor -1 shows whether the call resets the index or leaves it alone.
  p->recv_idx = 5;
  p->FixPrjnIndexes();
  EXPECT_FALSE(p->projected);
  EXPECT_EQ(p->recv_idx, 5) << "left as it was";
}

// BuildUnits makes units without connecting them, so the units alone are enough for the refusal.
// Once they are removed the same call succeeds.
TEST(Projection, ChangeMyTypeRefusedWhileTheLayerHasUnits) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* p = f.AddPrjn(out, in);
  f.net->BuildUnits();
  taMsgCapture cap;
  EXPECT_FALSE(p->ChangeMyType(Projection::StatTypeDef()));
  EXPECT_TRUE(cap.Contains("You must first remove all units in the network before changing the Projection type"));
  f.net->RemoveUnits();
  EXPECT_TRUE(p->ChangeMyType(Projection::StatTypeDef()));
}

// The copied from pointer refers to a layer of the source network, so the sender has to be looked
// up by name in the new one. If no layer has that name, the projection falls back to PREV with a
// warning.
TEST(Projection, CopyIntoAnotherNetworkFindsTheSenderByName) {
  NetFixture src;
  Layer* s_in = src.AddLayer("in", 2);
  Layer* s_out = src.AddLayer("out", 2);
  Projection* sp = src.AddPrjn(s_out, s_in);

  for (bool has_in : {true, false}) {
    SCOPED_TRACE(has_in ? "layer found" : "layer missing");
    NetFixture dst;
    // This layer is the expected sender in both rounds, by name in the first and by position in
    // the second, so from_type and the warning tell the two ways apart.
    Layer* d_first = dst.AddLayer(has_in ? "in" : "other", 2);
    Layer* d_out = dst.AddLayer("out", 2);
    taMsgCapture cap;
    Projection* cp = d_out->projections.New(1);
    cp->Copy(*sp);
    cp->UpdateAfterEdit();
    if (has_in) {
      EXPECT_EQ(cp->from_type, Projection::CUSTOM);
      EXPECT_EQ(cp->from.ptr(), d_first);
      EXPECT_EQ(cap.warnings(), 0);
    } else {
      EXPECT_EQ(cp->from_type, Projection::PREV);
      EXPECT_TRUE(cap.Contains("'from' layer is not within this Network"));
      EXPECT_EQ(cp->from.ptr(), d_first) << "PREV of the second layer";
    }
    EXPECT_EQ(cp->GetConSpec()->GetMyOwner<Network>(), dst.net) << "the spec follows into the new network";
    EXPECT_FALSE(cp->projected);
    // -1 is the index of a projection that has not been connected yet.
    EXPECT_EQ(cp->recv_idx, -1);
  }
}

// Copying a layer must not leave it pointing at a spec owned by the source network. A spec of the
// same name in the target is used if there is one; otherwise the spec is copied over and a note is
// given.
TEST(Projection, LayerCopiedIntoAnotherNetworkTakesItsUnitSpecAlong) {
  NetFixture src;
  Layer* s_in = src.AddLayer("in", 2);
  UnitSpec* s_us = s_in->GetUnitSpec();
  ASSERT_NE(s_us, nullptr);
  // A distinct name keeps the lookup from matching a spec the target network already has, so only
  // the round that adds wide_units finds one.
  s_us->SetName("wide_units");
  src.net->Build();

  for (bool dst_has_it : {false, true}) {
    SCOPED_TRACE(dst_has_it ? "found by name" : "copied with a note");
    NetFixture dst;
    dst.AddLayer("first", 2);
    UnitSpec* same_name = nullptr;
    if (dst_has_it) {
      same_name = static_cast<UnitSpec*>(dst.net->specs.New(1, s_us->GetTypeDef()));
      same_name->SetName("wide_units");
    }
    taMsgCapture cap;
    Layer* cp = dst.net->layers.New(1, Layer::StatTypeDef());
    cp->Copy(*s_in);
    UnitSpec* us = cp->GetUnitSpec();
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(us->GetMyOwner<Network>(), dst.net) << "the copy must not use the old network's spec";
    EXPECT_EQ(us->name, taString("wide_units"));
    if (dst_has_it) {
      EXPECT_EQ(us, same_name);
      EXPECT_FALSE(cap.Contains("Note: copied Spec:"));
    } else {
      EXPECT_EQ(cap.Last(0), "Note: copied Spec: wide_units into .specs on new network because it was not otherwise found");
    }
    // The units hold the spec too, so each unit in the copy has to be switched along with the
    // layer.
    FOREACH_LEAF(Unit, u, cp->units) EXPECT_EQ(u->GetUnitSpec(), us);
  }
  EXPECT_EQ(s_in->GetUnitSpec(), s_us) << "the source keeps its own spec";
}

// The sender has 2 x 2 = 4 units and the receiver 3, so the table gets 3 rows with 4 weights in
// each cell.
TEST(Projection, WeightsToTableWritesOneRowPerReceiver) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2, 2);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  f.net->Build();
  int r = 0;
  FOREACH_LEAF(Unit, ru, out->units) {
    RecvCons* rg = ru->recv.FastEl(0);
    // The value encodes its place as receiver times 10 plus sender: row 2, element 3 has to read
    // back as 23, and row 0, element 1 as 1. Swapped indexes would show at once.
    for (int i = 0; i < rg->size; ++i) rg->Cn(i, BaseCons::WT, f.net) = r * 10 + i;
    ++r;
  }
  EXPECT_EQ(p->WeightsToTable(nullptr), nullptr) << "no project to own a new table";
  DataTable dt;
  ASSERT_EQ(p->WeightsToTable(&dt), &dt);
  ASSERT_EQ(dt.rows, 3);
  DataCol* col = dt.FindColName("in");
  ASSERT_NE(col, nullptr);
  EXPECT_FLOAT_EQ(dt.GetValAsFloatM("in", 2, 3), 23.0f);
  EXPECT_FLOAT_EQ(dt.GetValAsFloatM("in", 0, 1), 1.0f);
  // A given name replaces the sender's name as the column name. The row count stays at 3 because
  // the table is refilled, not extended.
  p->WeightsToTable(&dt, "w");
  EXPECT_EQ(dt.rows, 3);
  EXPECT_NE(dt.FindColName("w"), nullptr);
}
