// Lesioning a layer takes its units out of the flat table, so the units of every later layer
// move; connection groups name their other units by flat index and must move with them, and
// name the same units again once the layer is restored, in whatever order layers come back.

#include <gtest/gtest.h>

#include <vector>

#include "MTRnd.h"
#include "RandomPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "net_fixture.h"

namespace {

struct Group {
  BaseCons* cg;
  Layer* own;     // the layer of the unit that holds the group
  Layer* other;   // the layer of the units it names
  std::vector<Unit*> un;
};

std::vector<Group> Record(Network* net) {
  std::vector<Group> gs;
  FOREACH_LEAF(Layer, lay, net->layers) {
    FOREACH_LEAF(Unit, u, lay->units) {
      auto add = [&](BaseCons* cg, Layer* other) {
        Group g{cg, lay, other, {}};
        for (int i = 0; i < cg->size; ++i) g.un.push_back(net->units_flat.SafeEl(cg->UnIdx(i)));
        gs.push_back(g);
      };
      for (RecvCons* cg : u->recv) add(cg, cg->prjn->from.ptr());
      for (SendCons* cg : u->send) add(cg, cg->prjn->layer);
    }
  }
  return gs;
}

// every group between two layers in the table still names the units it named when recorded
void ExpectSameUnits(Network* net, const std::vector<Group>& gs, const char* when) {
  SCOPED_TRACE(when);
  int checked = 0;
  for (const Group& g : gs) {
    if (g.own->lesioned() || g.other->lesioned()) continue;
    ASSERT_EQ(g.cg->size, (int)g.un.size());
    for (int i = 0; i < g.cg->size; ++i) {
      const int fi = g.cg->UnIdx(i);
      ASSERT_TRUE(fi > 0 && fi < net->units_flat.size) << g.own->name.chars() << " <- " << g.other->name.chars();
      ASSERT_EQ(net->units_flat.FastEl(fi), g.un[i]) << g.own->name.chars() << " names " << g.other->name.chars();
      ++checked;
    }
    // the cached run start follows the indices
    bool run = g.cg->size > 0;
    for (int i = 1; i < g.cg->size && run; ++i) run = g.cg->UnIdx(i) == g.cg->UnIdx(0) + i;
    if (g.cg->size > 0) { EXPECT_EQ(g.cg->ContigUnStart(), run ? g.cg->UnIdx(0) : -1); }
  }
  EXPECT_GT(checked, 0);
}

TEST(LesionRenumber, GroupsNameTheSameUnitsAfterLayersAreLesionedAndRestored) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 6);
  Layer* b = f.AddLayer("b", 5);
  Layer* c = f.AddLayer("c", 4);
  Layer* d = f.AddLayer("d", 3);
  f.AddPrjn(b, a);
  Projection* cb = f.AddPrjn(c, b);
  f.AddPrjn(d, c);
  f.AddPrjn(d, a);   // past the layers between
  f.AddPrjn(c, c);   // into itself
  f.AddPrjn(a, d);   // from a later layer
  // a random pattern: groups that are no contiguous run
  auto* rs = static_cast<RandomPrjnSpec*>(f.net->specs.NewEl(1, RandomPrjnSpec::StatTypeDef()));
  rs->p_con = 0.5f;
  cb->SetPrjnSpec(rs);
  MTRnd::GetRnd()->seed(4);
  f.net->Build();
  f.net->Connect();
  const std::vector<Group> gs = Record(f.net);
  ExpectSameUnits(f.net, gs, "built");

  b->Lesion();
  EXPECT_EQ(c->units_flat_idx, 7);
  ExpectSameUnits(f.net, gs, "b lesioned");
  a->Lesion();
  ExpectSameUnits(f.net, gs, "a and b lesioned");
  b->UnLesion();
  ExpectSameUnits(f.net, gs, "a lesioned");
  d->Lesion();
  ExpectSameUnits(f.net, gs, "a and d lesioned");
  a->UnLesion();
  d->UnLesion();
  EXPECT_EQ(c->units_flat_idx, 12);
  ExpectSameUnits(f.net, gs, "all restored");
}

}  // namespace
