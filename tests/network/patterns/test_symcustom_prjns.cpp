// Symmetric and custom projections: a symmetric projection mirrors the opposite
// projection's connections (between layers and within one layer), warns when there is
// nothing to mirror yet, and a custom projection keeps hand-made connections and only
// re-finds its group indices.

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "CustomPrjnSpec.h"
#include "SymmetricPrjnSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <set>
#include <utility>
#include <vector>

namespace {

std::vector<int> Senders(Unit* ru, Projection* prjn) {
  std::vector<int> r;
  if (RecvCons* rg = ru->recv.FindPrjn(prjn))
    for (int i = 0; i < rg->size; ++i) r.push_back(rg->UnIdx(i));
  return r;
}

void UseSpec(Projection* p, TypeDef* td) {
  p->spec.type = td;
  p->spec.GetSpecOfType(false);
}

// (receiver, sender) flat-index pairs of prjn
std::set<std::pair<int, int>> Pairs(Projection* prjn) {
  std::set<std::pair<int, int>> r;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    for (int s : Senders(ru, prjn)) r.insert({ru->flat_idx, s});
  }
  return r;
}

std::set<std::pair<int, int>> Mirrored(const std::set<std::pair<int, int>>& in) {
  std::set<std::pair<int, int>> r;
  for (auto& pr : in) r.insert({pr.second, pr.first});
  return r;
}

}  // namespace

TEST(SymmetricPrjn, MirrorsTheFullProjectionInLeafOrder) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 3);
  f.AddPrjn(b, a);
  Projection* sym = f.AddPrjn(a, b);
  UseSpec(sym, SymmetricPrjnSpec::StatTypeDef());
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.warnings(), 0);
  std::vector<int> b_order;
  FOREACH_LEAF(Unit, su, b->units) b_order.push_back(su->flat_idx);
  FOREACH_LEAF(Unit, ru, a->units) {
    EXPECT_EQ(Senders(ru, sym), b_order);
    EXPECT_EQ(ru->recv.FindPrjn(sym)->alloc_size, 3) << "pre-allocated exactly";
  }
  FOREACH_LEAF(Unit, bu, b->units) EXPECT_EQ(bu->send.FindPrjn(sym)->size, 2);
}

TEST(SymmetricPrjn, WarnsAndStaysEmptyWhenItsLayerComesLater) {
  NetFixture f;
  Layer* b = f.AddLayer("b", 3);
  Layer* a = f.AddLayer("a", 2);
  f.AddPrjn(b, a);
  Projection* sym = f.AddPrjn(a, b);
  UseSpec(sym, SymmetricPrjnSpec::StatTypeDef());
  taMsgCapture cap;
  f.net->Build();
  ASSERT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last().contains("did not make any connections."));
  EXPECT_TRUE(cap.Last().contains("*earlier*"));
  EXPECT_TRUE(Pairs(sym).empty());
}

TEST(SymmetricPrjn, MirrorsAPartialPatternExactly) {
  // the mirrored projection is hand-made, so the mirror must follow its exact pairs
  NetFixture f;
  Layer* a = f.AddLayer("a", 3);
  Layer* b = f.AddLayer("b", 3);
  Projection* sym = f.AddPrjn(a, b);
  UseSpec(sym, SymmetricPrjnSpec::StatTypeDef());
  f.net->Build();
  const std::pair<int, int> hand[] = {{0, 1}, {0, 2}, {2, 1}, {1, 0}};   // (b unit, a unit)
  for (auto& h : hand) f.net->ConnectUnits(b->units.Leaf(h.first), a->units.Leaf(h.second), false);
  Projection* cust = b->projections.Leaf(0);
  ASSERT_TRUE(cust->GetPrjnSpec()->InheritsFrom(CustomPrjnSpec::StatTypeDef()));
  taMsgCapture cap;
  a->Connect();
  EXPECT_EQ(cap.warnings(), 0);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(Pairs(sym), Mirrored(Pairs(cust)));
  EXPECT_EQ(Pairs(sym).size(), 4u);
  EXPECT_EQ(a->units.Leaf(1)->recv.FindPrjn(sym)->alloc_size, 2);
}

TEST(SymmetricPrjn, MirrorsWithinOneLayerWithoutOverrunningItsRoom) {
  // on a self projection the new connections sit in the same layer as the mirrored ones
  // and must not be taken for more pairs to mirror
  NetFixture f;
  Layer* lay = f.AddLayer("lay", 4);
  Projection* sym = f.AddPrjn(lay, nullptr);
  UseSpec(sym, SymmetricPrjnSpec::StatTypeDef());
  f.net->Build();
  const std::pair<int, int> hand[] = {{1, 0}, {2, 0}, {3, 2}, {0, 3}};   // (receiver, sender)
  for (auto& h : hand) f.net->ConnectUnits(lay->units.Leaf(h.first), lay->units.Leaf(h.second), false);
  Projection* cust = nullptr;
  FOREACH_LEAF(Projection, p, lay->projections) {
    if (p != sym) cust = p;
  }
  ASSERT_NE(cust, nullptr);
  taMsgCapture cap;
  sym->spec->Connect(sym);
  EXPECT_EQ(cap.errors(), 0) << (cap.errors() ? cap.Last() : taString());
  EXPECT_EQ(Pairs(sym), Mirrored(Pairs(cust)));
}

TEST(CustomPrjn, KeepsHandMadeConnectionsAndReFindsItsGroups) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 3);
  Projection* full = f.AddPrjn(out, in);
  Projection* cust = f.AddPrjn(out, in);
  UseSpec(cust, CustomPrjnSpec::StatTypeDef());
  f.net->Build();
  ASSERT_EQ(cust->recv_idx, -1);
  // a program's way: groups with room on every unit of both layers, then unit by unit
  out->RecvConsPreAlloc(1, cust);
  in->SendConsPreAlloc(1, cust);
  Unit* ru = out->units.Leaf(2);
  Unit* su = in->units.Leaf(1);
  ASSERT_GE(ru->ConnectFrom(su, cust), 0);
  ru->recv.FindPrjn(cust)->Cn(0, BaseCons::WT, f.net) = 0.7f;
  cust->recv_idx = 5;   // stale indices are re-found
  cust->send_idx = 5;

  out->Connect();
  EXPECT_EQ(Senders(ru, cust), std::vector<int>{su->flat_idx});
  EXPECT_FLOAT_EQ(ru->recv.FindPrjn(cust)->Cn(0, BaseCons::WT, f.net), 0.7f) << "weights stay as they are";
  EXPECT_EQ(cust->recv_idx, ru->recv.FindPrjnIdx(cust));
  EXPECT_EQ(cust->send_idx, su->send.FindPrjnIdx(cust));
  EXPECT_TRUE(cust->projected);
  EXPECT_EQ(Senders(out->units.Leaf(0), full).size(), 2u) << "the full projection is reconnected as usual";
}

TEST(CustomPrjn, WithoutGroupsEndsWithNoIndices) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* out = f.AddLayer("out", 2);
  Projection* cust = f.AddPrjn(out, in);
  UseSpec(cust, CustomPrjnSpec::StatTypeDef());
  cust->recv_idx = 0;
  cust->send_idx = 0;
  cust->projected = false;
  taMsgCapture cap;
  cust->spec->Connect(cust);
  EXPECT_EQ(cust->recv_idx, -1);
  EXPECT_EQ(cust->send_idx, -1);
  EXPECT_TRUE(cust->projected);
  EXPECT_EQ(cap.warnings() + cap.errors(), 0);
  FOREACH_LEAF(Unit, u, out->units) EXPECT_EQ(u->recv.size, 0) << "nothing is made";

  // without a sending layer it warns and stays unconnected
  cust->from.set(nullptr);
  cust->projected = false;
  cust->spec->Connect(cust);
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_FALSE(cust->projected);
}
