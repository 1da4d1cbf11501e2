// Removing many connections at once (lesioning, pruning, disconnecting): both sides stay
// consistent, every surviving connection keeps its own weight, and each group keeps its
// order, whichever operation removed them.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "MTRnd.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "SimpleMathSpec.h"
#include "net_fixture.h"

namespace {

// weight of the connection r <- s, unique per pair
float PairWt(int r, int s) { return (float)(r * 1000 + s); }

struct TwoLayers : NetFixture {
  Layer *a, *b;
  TwoLayers() {
    a = AddLayer("a", 6, 5);
    b = AddLayer("b", 4, 6);
    AddPrjn(b, a);
    AddPrjn(a, b);   // a second projection between the same units, in the other direction
    net->Build();
    net->Connect();
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      Unit* u = net->UnFmIdx(fi);
      for (RecvCons* rg : u->recv)
        for (int i = 0; i < rg->size; ++i) rg->OwnCn(i, BaseCons::WT) = PairWt(fi, rg->UnIdx(i));
    }
  }

  // every receiving entry has exactly one partner sending entry pointing back at it, the
  // weights are the pairs' own, receivers keep ascending sender order, counts agree;
  // returns the number of receiving connections
  int CheckConsistent() {
    int n_recv = 0, n_send = 0;
    std::map<std::pair<const BaseCons*, int>, int> hits;
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      Unit* u = net->UnFmIdx(fi);
      int un_recv = 0;
      for (RecvCons* rg : u->recv) {
        for (int i = 0; i < rg->size; ++i) {
          EXPECT_EQ(rg->OwnCn(i, BaseCons::WT), PairWt(fi, rg->UnIdx(i)));
          if (i > 0) { EXPECT_LT(rg->UnIdx(i - 1), rg->UnIdx(i)); }
        }
        un_recv += rg->size;
      }
      EXPECT_EQ(u->n_recv_cons, un_recv) << fi;
      n_recv += un_recv;
      for (SendCons* sg : u->send) {
        for (int i = 0; i < sg->size; ++i) {
          Unit* ru = net->UnFmIdx(sg->UnIdx(i));
          RecvCons* rg = ru->recv.FastEl(sg->other_idx);
          const int ci = sg->PtrCnIdx(i);
          EXPECT_TRUE(rg->InRange(ci));
          if (rg->InRange(ci)) {
            EXPECT_EQ(rg->UnIdx(ci), fi);
            ++hits[{rg, ci}];
          }
        }
        n_send += sg->size;
      }
    }
    EXPECT_EQ(n_send, n_recv);
    for (auto& h : hits) EXPECT_EQ(h.second, 1);
    EXPECT_EQ((int)hits.size(), n_recv);
    return n_recv;
  }
};

TEST(ConRemover, BulkRemovalsKeepBothSidesConsistent) {
  struct Case {
    const char* what;
    std::function<int(TwoLayers&)> op;   // returns the number it says it removed
    int removed;                         // -1: as returned
  } cases[] = {
      {"network lesion, fixed count", [](TwoLayers& t) { return t.net->LesionCons(0.5f, true); }, -1},
      {"network lesion, by chance", [](TwoLayers& t) { return t.net->LesionCons(0.3f, false); }, -1},
      {"projection lesion", [](TwoLayers& t) { return t.b->projections.FastEl(0)->LesionCons(0.75f, true); }, -1},
      {"layer prune",
       [](TwoLayers& t) {
         SimpleMathSpec none;
         // every connection into the receivers with flat index below 20
         return t.a->PruneCons(none, Relation::LESSTHAN, 20000.0f);
       },
       -1},
      {"unit disconnect all",
       [](TwoLayers& t) {
         Unit* u = t.a->units.Leaf(7);
         const int n = u->n_recv_cons + u->send.FastEl(0)->size;
         u->DisConnectAll();
         return n;
       },
       -1},
      {"unit disconnect from",
       [](TwoLayers& t) {
         Unit* ru = t.b->units.Leaf(3);
         return (ru->DisConnectFrom(t.a->units.Leaf(0), nullptr) ? 1 : 0) +
                (ru->DisConnectFrom(t.a->units.Leaf(29), t.b->projections.FastEl(0)) ? 1 : 0);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoLayers t;
    MTRnd::GetRnd()->seed(9);
    const int before = t.CheckConsistent();
    ASSERT_EQ(before, 2 * 30 * 24);
    const int said = c.op(t);
    const int after = t.CheckConsistent();
    EXPECT_GT(said, 0);
    EXPECT_EQ(before - after, c.removed < 0 ? said : c.removed);
    t.net->CountRecvCons();
    EXPECT_EQ(t.net->n_cons, after);
  }
}

}  // namespace
