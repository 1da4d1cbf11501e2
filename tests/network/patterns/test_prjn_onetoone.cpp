// One-to-one pattern specs (unit pairs, group pairs fully, by marker and at random) and the
// specs that hand the pattern to a script or a program.

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "ConSpec.h"
#include "GpOneToOnePrjnSpec.h"
#include "MTRnd.h"
#include "MarkerGpOneToOnePrjnSpec.h"
#include "OneToOnePrjnSpec.h"
#include "ProgVar.h"
#include "Program.h"
#include "ProgramPrjnSpec.h"
#include "RecvCons.h"
#include "RndGpOneToOnePrjnSpec.h"
#include "ScriptPrjnSpec.h"
#include "SendCons.h"
#include "UserScript.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <algorithm>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Checks projections whose pattern pairs units or groups by index, deals or draws within group
// pairs, or is left to user code in a script or program. Tests choose a spec with UseSpec, set its
// members and call Build; a later Connect redoes the connections on the same units after a change.
// The helpers read the unit groups back as leaf indices of each layer, so expected pairs can be
// written down without knowing where a layer starts in the network. For user code the tests also
// follow the reported messages, which show how far it ran and what was refused.
template <class T> T* UseSpec(Projection* p) {
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return static_cast<T*>(p->spec.SPtr());
}

// A layer's units hold consecutive flat indices from units_flat_idx on. In a layer starting at 10,
// flat index 12 is leaf 2. The index must belong to a unit of lay.
int LeafIdx(Layer* lay, int flat_idx) { return flat_idx - lay->units_flat_idx; }

// leaf indices of the senders of receiving unit ru, in connection order
std::vector<int> Senders(Unit* ru, Projection* prjn) {
  // Senders live in the projection's from layer, so its start is the one subtracted. No receiving
  // group gives an empty list.
  std::vector<int> r;
  if (RecvCons* rg = ru->recv.FindPrjn(prjn))
    for (int i = 0; i < rg->size; ++i) r.push_back(LeafIdx(prjn->from.ptr(), rg->UnIdx(i)));
  return r;
}

// (receiver, sender) leaf-index pairs of prjn
std::set<std::pair<int, int>> Pairs(Projection* prjn) {
  // A set, so repeated connections collapse into one pair; TotalRecv is the count that shows them.
  std::set<std::pair<int, int>> r;
  Layer* rl = prjn->layer;
  for (int i = 0; i < rl->units.leaves; ++i)
    for (int s : Senders(rl->units.Leaf(i), prjn)) r.insert({i, s});
  return r;
}

// Returns -1 for a unit without a sending group, to keep that apart from a group holding 0
// connections.
int SendSize(Unit* su, Projection* prjn) {
  SendCons* sg = su->send.FindPrjn(prjn);
  return sg ? sg->size : -1;
}
int SendAlloc(Unit* su, Projection* prjn) {
  SendCons* sg = su->send.FindPrjn(prjn);
  return sg ? sg->alloc_size : -1;
}
// Room set aside, as opposed to connections made. The pattern first counts, then connects, so
// comparing this with the size shows whether the count was right.
int RecvAlloc(Unit* ru, Projection* prjn) {
  RecvCons* rg = ru->recv.FindPrjn(prjn);
  return rg ? rg->alloc_size : -1;
}

// Adds up group sizes, so a pair connected twice counts twice.
int TotalRecv(Projection* prjn) {
  int n = 0;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    if (RecvCons* rg = ru->recv.FindPrjn(prjn)) n += rg->size;
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------- OneToOnePrjnSpec

TEST(OneToOnePrjn, PairsUnitsByIndexFromTheStarts) {
  struct Case {
    const char* what;
    int n_recv, n_send, n_conns, recv_start, send_start;
    std::vector<std::pair<int, int>> pairs;   // (receiver, sender) leaf indices
  };
  // Builds n pairs that step together: seq(0, 2, 3) is (0, 2), (1, 3), (2, 4).
  auto seq = [](int r0, int s0, int n) {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < n; ++i) v.push_back({r0 + i, s0 + i});
    return v;
  };
  // The number of pairs is the smaller of the units left after each start, cut to n_conns unless
  // that is -1. With 3 receivers, 8 senders and send_start 2 it is min(3, 6) = 3.
  const Case cases[] = {
      {"defaults pair every unit", 10, 10, -1, 0, 0, seq(0, 0, 10)},
      {"recv_start 2: receivers 2..9 from senders 0..7", 10, 10, -1, 2, 0, seq(2, 0, 8)},
      {"send_start 3: receivers 0..6 from senders 3..9", 10, 10, -1, 0, 3, seq(0, 3, 7)},
      {"n_conns 3 makes exactly 3", 10, 10, 3, 0, 0, seq(0, 0, 3)},
      {"n_conns beyond what fits is cut", 10, 10, 25, 0, 0, seq(0, 0, 10)},
      {"the smaller sending layer limits", 6, 4, -1, 0, 0, seq(0, 0, 4)},
      {"the smaller receiving layer limits", 3, 8, -1, 0, 2, seq(0, 2, 3)},
      {"n_conns 0 makes nothing", 5, 5, 0, 0, 0, {}},
      {"a start past the end makes nothing", 5, 5, -1, 5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* in = f.AddLayer("in", c.n_send);
    Layer* out = f.AddLayer("out", c.n_recv);
    Projection* p = f.AddPrjn(out, in);
    auto* sp = UseSpec<OneToOnePrjnSpec>(p);
    sp->n_conns = c.n_conns;
    sp->recv_start = c.recv_start;
    sp->send_start = c.send_start;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    auto got = Pairs(p);
    EXPECT_EQ(got, (std::set<std::pair<int, int>>(c.pairs.begin(), c.pairs.end())));
    // every paired unit got room for exactly its one connection
    for (auto& pr : c.pairs) {
      // Room is checked for the paired units only, since the others take no part in the pattern.
      EXPECT_EQ(RecvAlloc(out->units.Leaf(pr.first), p), 1);
      EXPECT_EQ(SendAlloc(in->units.Leaf(pr.second), p), 1);
      EXPECT_EQ(SendSize(in->units.Leaf(pr.second), p), 1);
    }
  }
}

TEST(OneToOnePrjn, NegativeStartsSkipTheUnitsThatDoNotExist) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 5);
  Layer* out = f.AddLayer("out", 5);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<OneToOnePrjnSpec>(p);
  // The receiving side now allows 5 + 2 = 7 steps, but the 5 senders limit i to 0..4.
  sp->recv_start = -2;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // i = 0, 1 name receivers -2, -1; the rest pair receiver i - 2 with sender i
  EXPECT_EQ(Pairs(p), (std::set<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}}));
}

TEST(OneToOnePrjn, SelfConIsOnAndUniqueSoASelfProjectionConnectsEachUnitToItself) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 4);
  Projection* p = f.AddPrjn(a, nullptr);
  auto* sp = UseSpec<OneToOnePrjnSpec>(p);
  EXPECT_TRUE(sp->self_con);
  EXPECT_TRUE(sp->GetUnique("self_con"));
  f.net->Build();
  EXPECT_EQ(Pairs(p), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));

  sp->self_con = false;
  // Remakes the connections of the existing units with the changed member; no new units are
  // needed.
  f.net->Connect();
  EXPECT_TRUE(Pairs(p).empty());
  // Accepts both 0 and -1, so it does not matter whether an empty group was made.
  FOREACH_LEAF(Unit, u, a->units) EXPECT_LE(RecvAlloc(u, p), 0) << "no room is made for skipped pairs";
}

TEST(OneToOnePrjn, AChildKeepsSelfConWhateverItsParentSays) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3);
  Projection* p = f.AddPrjn(a, nullptr);
  auto* parent = UseSpec<OneToOnePrjnSpec>(p);
  auto* child = static_cast<OneToOnePrjnSpec*>(parent->NewChild(OneToOnePrjnSpec::StatTypeDef()));
  ASSERT_NE(child, nullptr);
  parent->self_con = false;
  parent->n_conns = 2;
  // Inherited values reach the child through the parent's update, so the checks have to come after
  // it.
  parent->UpdateAfterEdit();
  EXPECT_EQ(child->n_conns, 2) << "ordinary members are inherited";
  EXPECT_TRUE(child->self_con) << "self_con is unique in a one-to-one spec";
}

TEST(OneToOnePrjn, UseGpReplicatesAcrossTheReceivingGroups) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 5);
  Layer* out = f.AddLayer("out", 5, 1, 4, 1);   // 4 groups of 5
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<OneToOnePrjnSpec>(p);
  sp->use_gp = true;
  f.net->Build();
  for (int g = 0; g < 4; ++g) {
    for (int i = 0; i < 5; ++i) {
      Unit* ru = out->UnitAtUnGpIdx(i, g);
      // Each group pairs afresh from index 0, so unit i of any group has sender i and nothing
      // else.
      EXPECT_EQ(Senders(ru, p), std::vector<int>{i}) << "group " << g << " unit " << i;
    }
  }
  FOREACH_LEAF(Unit, su, in->units) {
    // One receiver in each of the 4 groups. Room must be counted over all the groups, or the later
    // ones would not fit.
    EXPECT_EQ(SendSize(su, p), 4);
    EXPECT_EQ(SendAlloc(su, p), 4);
  }

  sp->use_gp = false;   // plain pairs: only the first group's worth of receivers
  f.net->Connect();
  // The plain pattern runs over leaf indices: min(20 receivers, 5 senders) = 5 pairs, all in group
  // 0.
  EXPECT_EQ(TotalRecv(p), 5);
}

TEST(OneToOnePrjn, UseGpGivesEverySenderItsRoomAlsoWhenTheFirstGroupLacksItsPartner) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 5);
  Layer* out = f.AddLayer("out", 5, 1, 3, 1);   // 3 real groups of 5
  // Makes the groups real unit groups, held in units.gp, so that one of them can lose a unit
  // below.
  out->virt_groups = false;
  out->UpdateAfterEdit();
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<OneToOnePrjnSpec>(p);
  sp->use_gp = true;
  f.net->Build();
  ASSERT_EQ(out->units.gp.size, 3);
  // group 0 loses its last unit: sender 4 has no partner there
  out->units.gp.FastEl(0)->RemoveIdx(4);
  taMsgCapture cap;
  // Connect works with the units as they now stand, including the shortened group.
  f.net->Connect();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // Counting room from group 0 alone would give sender 4 none, and its 2 later connections would
  // not fit.
  EXPECT_EQ(SendSize(in->units.Leaf(4), p), 2) << "its partners in groups 1 and 2";
  EXPECT_EQ(SendSize(in->units.Leaf(0), p), 3);
}

TEST(OneToOnePrjn, UseGpWithSendingGroupsGivesEachReceiverOnePerGroup) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 5, 1, 4, 1);   // 4 groups of 5
  Layer* out = f.AddLayer("out", 5);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<OneToOnePrjnSpec>(p);
  sp->use_gp = true;
  // The start applies within each sending group, not to the layer as a whole.
  sp->send_start = 1;   // units 1..4 of each group pair with receivers 0..3
  f.net->Build();
  for (int i = 0; i < 5; ++i) {
    Unit* ru = out->units.Leaf(i);
    std::vector<int> want;
    if (i < 4)
      for (int g = 0; g < 4; ++g) want.push_back(g * 5 + 1 + i);
    EXPECT_EQ(Senders(ru, p), want) << "receiver " << i;
    // Receiver 4 would need a sixth unit in a group of 5. It gets no room, though its group
    // exists.
    EXPECT_EQ(RecvAlloc(ru, p), i < 4 ? 4 : 0);
  }
}

// ---------------------------------------------------------------- group specs

TEST(GpOneToOnePrjn, ConnectsEachGroupPairFully) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2, 2, 3, 1);    // 3 groups of 4
  Layer* out = f.AddLayer("out", 2, 2, 3, 1);
  Projection* p = f.AddPrjn(out, in);
  UseSpec<GpOneToOnePrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // Three group pairs of 4 x 4 connections, 48 in all.
  EXPECT_EQ(TotalRecv(p), 3 * 16);
  for (int g = 0; g < 3; ++g) {
    for (int u = 0; u < 4; ++u) {
      Unit* ru = out->UnitAtUnGpIdx(u, g);
      // All 4 units of a receiving group list the same senders, in index order: for group 1 these
      // are 4, 5, 6 and 7.
      EXPECT_EQ(Senders(ru, p), (std::vector<int>{g * 4, g * 4 + 1, g * 4 + 2, g * 4 + 3}));
      EXPECT_EQ(RecvAlloc(ru, p), 4);
      EXPECT_EQ(SendSize(in->UnitAtUnGpIdx(u, g), p), 4);
    }
  }
}

TEST(GpOneToOnePrjn, StartsAndCountsAreInGroups) {
  struct Case {
    const char* what;
    int n_conns, recv_start, send_start;
    std::set<std::pair<int, int>> gp_pairs;   // (receiving group, sending group)
  };
  // Numbers are groups here, not units. With recv_start 1, receiving groups 1 and 2 take sending
  // groups 0 and 1, and sending group 2 is left over.
  const Case cases[] = {
      {"all three", -1, 0, 0, {{0, 0}, {1, 1}, {2, 2}}},
      {"recv_start 1", -1, 1, 0, {{1, 0}, {2, 1}}},
      {"send_start 2", -1, 0, 2, {{0, 2}}},
      {"n_conns 1", 1, 0, 0, {{0, 0}}},
      {"n_conns 0 still makes one pair", 0, 1, 1, {{1, 1}}},
      // these used to force a pair onto groups past the last one
      {"recv_start at the group count", -1, 3, 0, {}},
      {"send_start past the group count", 2, 0, 7, {}},
      {"a negative start skips the group that is not there", -1, -1, 0, {{0, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* in = f.AddLayer("in", 2, 1, 3, 1);    // 3 groups of 2
    Layer* out = f.AddLayer("out", 2, 1, 3, 1);
    Projection* p = f.AddPrjn(out, in);
    auto* sp = UseSpec<GpOneToOnePrjnSpec>(p);
    sp->n_conns = c.n_conns;
    sp->recv_start = c.recv_start;
    sp->send_start = c.send_start;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    std::set<std::pair<int, int>> got;
    // Dividing a leaf index by the group size of 2 gives its group, so the connections of one
    // group pair fall together into one entry.
    for (auto& pr : Pairs(p)) got.insert({pr.first / 2, pr.second / 2});
    EXPECT_EQ(got, c.gp_pairs);
    // The set above would also accept a half-connected pair. Each pair must have 2 * 2 = 4
    // connections.
    EXPECT_EQ(TotalRecv(p), (int)c.gp_pairs.size() * 4);
  }
}

TEST(GpOneToOnePrjn, WithoutGroupsALayerIsOneGroupAndSelfConIsHonoured) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3);
  Projection* p = f.AddPrjn(a, nullptr);
  auto* sp = UseSpec<GpOneToOnePrjnSpec>(p);
  f.net->Build();
  EXPECT_EQ(TotalRecv(p), 9) << "one group pair, fully connected, self included";
  sp->self_con = false;
  f.net->Connect();
  // The 9 connections less one for each of the 3 units onto itself.
  EXPECT_EQ(TotalRecv(p), 6);
  FOREACH_LEAF(Unit, u, a->units) {
    std::vector<int> s = Senders(u, p);
    EXPECT_EQ(std::count(s.begin(), s.end(), u->flat_idx - a->units_flat_idx), 0);
  }
}

TEST(MarkerGpOneToOnePrjn, DealsTheReceiversOutToTheSendersInTurn) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2, 1, 2, 1);    // 2 groups of 2
  Layer* out = f.AddLayer("out", 5, 1, 2, 1);  // 2 groups of 5
  Projection* p = f.AddPrjn(out, in);
  UseSpec<MarkerGpOneToOnePrjnSpec>(p);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  for (int g = 0; g < 2; ++g) {
    for (int i = 0; i < 5; ++i) {
      Unit* ru = out->UnitAtUnGpIdx(i, g);
      // Receivers take senders by remainder: 0, 2 and 4 go to sender 0 and 1 and 3 to sender 1,
      // counted from the start of the paired group.
      EXPECT_EQ(Senders(ru, p), std::vector<int>{g * 2 + i % 2}) << "group " << g << " unit " << i;
      EXPECT_EQ(RecvAlloc(ru, p), 1);
    }
    EXPECT_EQ(SendSize(in->UnitAtUnGpIdx(0, g), p), 3);   // receivers 0, 2, 4
    EXPECT_EQ(SendSize(in->UnitAtUnGpIdx(1, g), p), 2);   // receivers 1, 3
    // Both senders get the same upper bound, 3 in whole-number division, although the second uses
    // only 2 of it. The bound has to cover the sender that receives the remainder.
    for (int s = 0; s < 2; ++s) EXPECT_EQ(SendAlloc(in->UnitAtUnGpIdx(s, g), p), 3) << "5 / 2 + 1";
  }
}

TEST(GpOneToOnePrjnSpecs, AnEmptySendingLayerMakesNothing) {
  // the marker and random specs divide by the sending group size; a layer of no units is
  // refused at Build, which then makes nothing at all
  for (TypeDef* td : {GpOneToOnePrjnSpec::StatTypeDef(), MarkerGpOneToOnePrjnSpec::StatTypeDef(),
                      RndGpOneToOnePrjnSpec::StatTypeDef(), OneToOnePrjnSpec::StatTypeDef()}) {
    SCOPED_TRACE(td->name.chars());
    NetFixture f;
    Layer* in = f.AddLayer("in", 1);
    // With this flag the number of units is n on its own rather than x times y, which is how a
    // layer comes to have none.
    in->un_geom.n_not_xy = true;
    in->un_geom.n = 0;
    in->UpdateAfterEdit();
    Layer* out = f.AddLayer("out", 3);
    Projection* p = f.AddPrjn(out, in);
    // The type is only known at run time here, so the template helper cannot be used and its two
    // steps are written out.
    p->spec.type = td;
    p->spec.GetSpecOfType(false);
    taMsgCapture cap;
    f.net->Build();
    // Makes sure the layer really is empty; otherwise the checks below would test an ordinary
    // build.
    ASSERT_EQ(in->units.leaves, 0);
    EXPECT_EQ(TotalRecv(p), 0);
    // The one error must come from refusing the layer, before the patterns are reached.
    ASSERT_EQ(cap.errors(), 1) << cap.Last();
    EXPECT_TRUE(cap.Last(2).contains("the layer in has a size of 1 x 1 (n 0)")) << cap.Last(2);
  }
}

TEST(RndGpOneToOnePrjn, EachReceiverGetsKDistinctSendersOfItsPairedGroup) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 10, 1, 2, 1);    // 2 groups of 10
  Layer* out = f.AddLayer("out", 10, 1, 2, 1);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<RndGpOneToOnePrjnSpec>(p);
  EXPECT_FLOAT_EQ(sp->p_con, 0.25f);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  for (int g = 0; g < 2; ++g) {
    for (int i = 0; i < 10; ++i) {
      Unit* ru = out->UnitAtUnGpIdx(i, g);
      std::vector<int> s = Senders(ru, p);
      // The half added before truncating rounds to the nearest count: 2.5 + 0.5 gives 3.
      ASSERT_EQ(s.size(), 3u) << "k = 10 * 0.25 + 0.5 = 3";
      // The draw is without replacement, so a set of the senders is as large as the list.
      EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 3u);
      // Whole-number division by the group size gives the sender's group.
      for (int x : s) EXPECT_EQ(x / 10, g) << "only from the paired group";
      EXPECT_EQ(RecvAlloc(ru, p), 3);
    }
    // e = 3; 3 + 2 * sqrt(3) + 5 = 11.46 -> 11, limited to the 10 receivers
    for (int s = 0; s < 10; ++s) EXPECT_EQ(SendAlloc(in->UnitAtUnGpIdx(s, g), p), 10);
  }
}

TEST(RndGpOneToOnePrjn, ASelfProjectionWithoutSelfConDrawsOneLessAndNeverItself) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 4, 1, 2, 1);   // 2 groups of 4
  Projection* p = f.AddPrjn(a, nullptr);
  auto* sp = UseSpec<RndGpOneToOnePrjnSpec>(p);
  sp->self_con = false;
  // At probability 1 the draw has to take all that is allowed, which leaves one possible result
  // and needs no fixed seed.
  sp->p_con = 1.0f;
  f.net->Build();
  for (int g = 0; g < 2; ++g) {
    for (int i = 0; i < 4; ++i) {
      Unit* ru = a->UnitAtUnGpIdx(i, g);
      std::set<int> s;
      for (int x : Senders(ru, p)) s.insert(x);
      std::set<int> want;
      for (int j = 0; j < 4; ++j)
        if (j != i) want.insert(g * 4 + j);
      EXPECT_EQ(s, want) << "k = 4 - 1 = 3: every other unit of the group";
    }
  }
}

TEST(RndGpOneToOnePrjn, PConIsKeptWithinZeroToOneAndKIsAtLeastOne) {
  RndGpOneToOnePrjnSpec sp;
  sp.p_con = 1.5f;
  // The limits are applied on an edit, so a value assigned directly stays out of range until this
  // call.
  sp.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(sp.p_con, 1.0f);
  sp.p_con = -0.2f;
  sp.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(sp.p_con, 0.0f);

  NetFixture f;
  Layer* in = f.AddLayer("in", 6);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  auto* psp = UseSpec<RndGpOneToOnePrjnSpec>(p);
  // 6 * 0 + 0.5 is cut to 0, which is then raised to 1, so no receiver is left without a sender.
  psp->p_con = 0.0f;
  f.net->Build();
  FOREACH_LEAF(Unit, ru, out->units) EXPECT_EQ(Senders(ru, p).size(), 1u);
}

TEST(RndGpOneToOnePrjn, SameSeedRepeatsThePattern) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 10, 1, 2, 1);
  Layer* out = f.AddLayer("out", 10, 1, 2, 1);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<RndGpOneToOnePrjnSpec>(p);
  sp->same_seed = true;
  f.net->Build();
  auto first = Pairs(p);
  // Puts the shared generator in another state. If the spec drew from it as it stands, the next
  // pattern would differ.
  MTRnd::InitSeeds(12345);   // whatever the generator did in between
  f.net->Connect();
  EXPECT_EQ(Pairs(p), first);

  sp->same_seed = false;
  f.net->Connect();
  auto other = Pairs(p);
  f.net->Connect();
  // There are 120 ways to take 3 senders from 10, and 20 receivers draw separately, so two equal
  // patterns in a row are practically impossible.
  EXPECT_NE(Pairs(p), other) << "without same_seed each connect draws anew";
}

TEST(OneToOnePrjnSpecs, RegistrationAndCopy) {
  TypeDef* td = RndGpOneToOnePrjnSpec::StatTypeDef();
  EXPECT_TRUE(td->InheritsFrom(GpOneToOnePrjnSpec::StatTypeDef()));
  EXPECT_TRUE(MarkerGpOneToOnePrjnSpec::StatTypeDef()->InheritsFrom(OneToOnePrjnSpec::StatTypeDef()));
  EXPECT_EQ(OneToOnePrjnSpec::StatTypeDef()->desc, "one-to-one connectivity (1st unit to 1st unit, etc)");
  std::vector<taString> names;
  // Collects only the members declared by the base one-to-one type and by the random type. The
  // expected order puts the base's members first.
  for (MemberDef* md : td->members())
    if (md->owner_type == OneToOnePrjnSpec::StatTypeDef() || md->owner_type == td) names.push_back(md->name);
  EXPECT_EQ(names, (std::vector<taString>{"n_conns", "recv_start", "send_start", "use_gp", "p_con", "same_seed",
                                          "rndm_seed"}));
  EXPECT_TRUE(td->FindMemberName("rndm_seed")->HasOption("HIDDEN"));
  EXPECT_EQ(td->FindMemberName("same_seed")->desc, "use the same random seed each time (same connect pattern)");
  EXPECT_EQ(td->FindMemberName("p_con")->desc, "overall probability of connection");

  RndGpOneToOnePrjnSpec a;
  a.p_con = 0.6f;
  a.same_seed = true;
  a.n_conns = 2;
  a.recv_start = 1;
  a.rndm_seed.Init(7);
  RndGpOneToOnePrjnSpec b;
  b.Copy(a);
  EXPECT_FLOAT_EQ(b.p_con, 0.6f);
  EXPECT_TRUE(b.same_seed);
  EXPECT_EQ(b.n_conns, 2);
  EXPECT_EQ(b.recv_start, 1);
  // Compares only the length of the stored seed, not its contents.
  EXPECT_EQ(b.rndm_seed.seed.size, a.rndm_seed.seed.size);
}

// ---------------------------------------------------------------- script and program specs

namespace {

// one-to-one by script: each receiver from the sender at the same leaf index, with the
// weight given as the first string argument
const char* kOneToOneScript =
    "Layer* rl = prjn->layer;\n"
    "Layer* sl = prjn->from;\n"
    "float w = s_args[0];\n"
    "for (int i = 0; i < rl->units.leaves && i < sl->units.leaves; i++) {\n"
    "  Unit* ru = rl->units.Leaf(i);\n"
    "  Unit* su = sl->units.Leaf(i);\n"
    "  ru->RecvConsPreAlloc(1, prjn);\n"
    "  su->SendConsPreAlloc(1, prjn);\n"
    "  ru->ConnectFrom(su, prjn, false, false, true, w);\n"
    "}\n";

// Needs a receiving group with more than i connections. The patterns here give each receiver one
// sender, so index 0 is the one used.
float Wt(Unit* ru, Projection* prjn, int i) {
  RecvCons* rg = ru->recv.FindPrjn(prjn);
  return rg->Cn(i, BaseCons::WT, prjn->layer->own_net);
}

}  // namespace

TEST(ScriptPrjn, TheScriptMakesThePatternWithPrjnSetOnlyWhileItRuns) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 4);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<ScriptPrjnSpec>(p);
  // Arguments are strings; the script converts the first to a number and uses it as the weight.
  sp->s_args.Add("0.7");
  sp->script_string = kOneToOneScript;
  taMsgCapture cap;
  // Compiles the source. Without it the compile check on the next line would look at a script that
  // has not been read yet.
  sp->UpdateAfterEdit();
  ASSERT_TRUE(sp->script_compiled()) << cap.Last();
  EXPECT_TRUE(sp->CheckConfig(true));
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // The script stops at the smaller layer, so the fourth sender is left without a partner.
  EXPECT_EQ(Pairs(p), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
  // The pointer is set for the run and cleared after it, so code outside a run cannot rely on it.
  EXPECT_EQ(sp->prjn, nullptr);
  EXPECT_TRUE(p->projected);
}

TEST(ScriptPrjn, WithInitWtsTheScriptsWeightsStay) {
  for (bool init_wts : {true, false}) {
    SCOPED_TRACE(init_wts ? "init_wts" : "con spec weights");
    NetFixture f;
    Layer* in = f.AddLayer("in", 3);
    Layer* out = f.AddLayer("out", 3);
    Projection* p = f.AddPrjn(out, in);
    auto* sp = UseSpec<ScriptPrjnSpec>(p);
    sp->s_args.Add("0.7");
    sp->script_string = kOneToOneScript;
    sp->init_wts = init_wts;
    sp->UpdateAfterEdit();
    ConSpec* cs = p->GetConSpec();
    ASSERT_NE(cs, nullptr);
    // Values spread 0.1 either side of 0.2 stay within 0.1 to 0.3, far from the script's 0.7. One
    // weight is therefore enough to tell who set it; the limit 0.31 leaves a little for rounding.
    cs->rnd.type = Random::UNIFORM;
    cs->rnd.mean = 0.2;
    cs->rnd.var = 0.1;
    f.net->Build();
    // This is the step at which the con spec would replace the weights made while connecting.
    f.net->Init_Weights();
    FOREACH_LEAF(Unit, ru, out->units) {
      float w = Wt(ru, p, 0);
      if (init_wts) EXPECT_FLOAT_EQ(w, 0.7f);
      else EXPECT_LE(w, 0.31f) << "the con spec's random value replaced it";
    }
  }
}

TEST(ScriptPrjn, EditingRecompilesAndTheCheckNamesAFailedCompile) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 3);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<ScriptPrjnSpec>(p);
  EXPECT_TRUE(sp->CheckConfig(true)) << "a new spec has no script, which is no error";

  taMsgCapture cap;
  // Does not parse, so the compile has to fail and report it.
  sp->script_string = "int x = ;";
  sp->UpdateAfterEdit();
  EXPECT_FALSE(sp->script_compiled());
  EXPECT_GE(cap.errors(), 1);
  // Drops the compiler's messages, so the text examined below can only come from the configuration
  // check.
  cap.Clear();
  EXPECT_FALSE(sp->CheckConfig(true));
  EXPECT_FALSE(sp->CheckConfig(false));
  EXPECT_TRUE(cap.Last().contains("The script did not compile -- please recompile and check console for errors"))
      << cap.Last();

  // any edit recompiles: a fixed script runs at the next connect
  sp->s_args.Add("0.5");
  sp->script_string = kOneToOneScript;
  sp->UpdateAfterEdit();
  EXPECT_TRUE(sp->script_compiled());
  f.net->Build();
  // The failed compile leaves nothing behind: after a good one the next build makes all 3 pairs.
  EXPECT_EQ(TotalRecv(p), 3);

  sp->script_string = "";
  sp->UpdateAfterEdit();
  EXPECT_EQ(sp->GetScriptSource(), AbstractScriptBase::NoScript);
  f.net->Connect();
  EXPECT_EQ(TotalRecv(p), 0) << "no script: nothing connected";
}

TEST(ScriptPrjn, AFileIsReadAtAnEditOrCompileNotAtEveryConnect) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  fs::path dir = fs::temp_directory_path() / ("calvetra_scriptprjn_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path fn = dir / "prjn.zsc";
  auto write = [&](const char* text) {
    // Opening replaces the old contents, and the stream closes when the lambda returns, so the new
    // text is complete before the spec reads the file.
    std::ofstream o(fn);
    o << text;
  };
  write(kOneToOneScript);

  NetFixture f;
  Layer* in = f.AddLayer("in", 3);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<ScriptPrjnSpec>(p);
  sp->s_args.Add("0.5");
  // named without an edit (as a project loads it): read and compiled at the first connect
  sp->script_file = fn.string().c_str();
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_TRUE(sp->script_compiled());
  EXPECT_EQ(TotalRecv(p), 3);

  write("// nothing\n");
  f.net->Connect();
  EXPECT_EQ(TotalRecv(p), 3) << "the compiled script stands until a compile";
  // Reads the file again. It now holds only a comment, so the next connect runs a valid script
  // that makes no connections.
  sp->Compile();
  f.net->Connect();
  EXPECT_EQ(TotalRecv(p), 0);

  sp->script_file = (dir / "missing.zsc").string().c_str();
  // Forgets earlier messages, so the file name looked for below must come from this failed read.
  cap.Clear();
  sp->UpdateAfterEdit();
  EXPECT_FALSE(sp->script_compiled());
  EXPECT_GE(cap.errors(), 1);
  EXPECT_TRUE(cap.Last().contains("missing.zsc")) << cap.Last();
  fs::remove_all(dir);
}

TEST(ScriptPrjn, CopyTakesTheSourceAndArguments) {
  ScriptPrjnSpec a;
  a.script_string = "int x = 1;";
  a.s_args.Add("3");
  a.init_wts = true;
  ScriptPrjnSpec b;
  b.Copy(a);
  EXPECT_EQ(b.script_string, "int x = 1;");
  ASSERT_EQ(b.s_args.size, 1);
  EXPECT_EQ(b.s_args[0], "3");
  EXPECT_TRUE(b.init_wts);
  EXPECT_EQ(ScriptPrjnSpec::StatTypeDef()->desc, "Script-controlled connectivity");
  // prjn only has meaning while the script runs, so it is marked to be kept out of saved files.
  EXPECT_TRUE(ScriptPrjnSpec::StatTypeDef()->FindMemberName("prjn")->HasOption("NO_SAVE"));
  EXPECT_NE(ScriptPrjnSpec::StatTypeDef()->FindMethodName("Compile"), nullptr);
}

namespace {

// a program that records the projections it was called for and connects one-to-one with
// weight 0.6
struct ConnectProg {
  // Owns the variables and code made below; seen points into it and is valid only as long as this
  // object lives.
  Program prog;
  ProgVar* seen = nullptr;
  // Without the argument the program still has its code but no declared prjn, which is the case
  // the spec has to refuse.
  ConnectProg(bool with_prjn_arg) {
    prog.name = "ConnectOneToOne";
    if (with_prjn_arg) {
      ProgVar* a = prog.args.New(1, nullptr, "prjn");
      // Gives the variable the projection type, so the code can reach the layers through it.
      a->SetObjectType(Projection::StatTypeDef());
    }
    seen = prog.vars.New(1, nullptr, "seen");
    seen->SetString("");
    auto* us = static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()));
    us->script =
        "seen += prjn->name + \";\";\n"
        "Layer* rl = prjn->layer;\n"
        "Layer* sl = prjn->from;\n"
        "for (int i = 0; i < rl->units.leaves && i < sl->units.leaves; i++) {\n"
        "  Unit* ru = rl->units.Leaf(i);\n"
        "  Unit* su = sl->units.Leaf(i);\n"
        "  ru->RecvConsPreAlloc(1, prjn);\n"
        "  su->SendConsPreAlloc(1, prjn);\n"
        "  ru->ConnectFrom(su, prjn, false, false, true, 0.6);\n"
        "}\n";
  }
};

}  // namespace

TEST(ProgramPrjn, TheProgramIsCalledOncePerProjectionWithPrjnSet) {
  // Declared before the network, so it is destroyed after it, and the spec's reference stays good
  // throughout the test.
  ConnectProg cp(true);
  NetFixture f;
  Layer* in = f.AddLayer("in", 3);
  Layer* out = f.AddLayer("out", 3);
  Layer* out2 = f.AddLayer("out2", 2);
  Projection* p1 = f.AddPrjn(out, in);
  Projection* p2 = f.AddPrjn(out2, in);
  auto* sp = UseSpec<ProgramPrjnSpec>(p1);
  // Both projections share one spec, and so one program. The order recorded in seen then shows one
  // call for each projection.
  p2->spec.SetSpec(sp);
  sp->prog = &cp.prog;
  sp->init_wts = true;
  taMsgCapture cap;
  EXPECT_TRUE(sp->CheckConfig(false)) << cap.Last();
  f.net->Build();
  f.net->Init_Weights();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // layers connect from the last to the first
  EXPECT_EQ(cp.seen->GetVar().toString(), p2->name + ";" + p1->name + ";");
  EXPECT_EQ(Pairs(p1), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
  // The second layer has only 2 units, which ends the program's loop after 2 pairs. The program
  // must have been given the right projection each time.
  EXPECT_EQ(Pairs(p2), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}}));
  FOREACH_LEAF(Unit, ru, out->units) EXPECT_FLOAT_EQ(Wt(ru, p1, 0), 0.6f) << "init_wts leaves the program's weights";
}

TEST(ProgramPrjn, NoProgramOrNoPrjnVariableMakesNothingAndTheCheckSaysWhy) {
  ConnectProg cp(false);
  NetFixture f;
  Layer* in = f.AddLayer("in", 3);
  Layer* out = f.AddLayer("out", 3);
  Projection* p = f.AddPrjn(out, in);
  auto* sp = UseSpec<ProgramPrjnSpec>(p);

  taMsgCapture cap;
  EXPECT_FALSE(sp->CheckConfig(false));
  EXPECT_TRUE(cap.Last().contains("The program prog is not set -- no projections will be made!")) << cap.Last();
  f.net->Build();
  EXPECT_EQ(TotalRecv(p), 0);

  // Now there is a program, but one made without the prjn argument, so a different reason has to
  // be reported.
  sp->prog = &cp.prog;
  cap.Clear();
  EXPECT_FALSE(sp->CheckConfig(false));
  EXPECT_TRUE(cap.Last().contains("The program does not have the required 'prjn' arg variable -- no projections will be made!"))
      << cap.Last();
  // Connecting after the failed check must neither call the program nor make connections.
  f.net->Connect();
  EXPECT_EQ(cp.seen->GetVar().toString(), "") << "not called at all";
  EXPECT_EQ(TotalRecv(p), 0);
}

TEST(ProgramPrjn, CopyTakesTheProgramAndADeletedProgramClearsTheReference) {
  // Declared outside the block, so it outlives the program it refers to.
  ProgramPrjnSpec a;
  {
    ConnectProg cp(true);
    a.prog = &cp.prog;
    ProgramPrjnSpec b;
    b.Copy(a);
    // The copy refers to the same program; the program itself is not duplicated.
    EXPECT_EQ(b.prog.ptr(), &cp.prog);
  }
  // The program went at the end of the block, and the reference has to read null instead of
  // pointing at freed memory.
  EXPECT_EQ(a.prog.ptr(), nullptr);
  EXPECT_EQ(ProgramPrjnSpec::StatTypeDef()->desc, "Program-controlled connectivity");
}

TEST(ScriptPrjn, SavesItsSourceAndArgumentsButNotPrjn) {
  ScriptPrjnSpec a;
  a.SetName("spec");
  a.script_string = "int x = 1;";
  a.s_args.Add("0.25");
  // A space inside an argument: it has to come back as one entry, not as two.
  a.s_args.Add("two words");
  std::ostringstream os;
  ASSERT_TRUE(a.Save_strm(os));
  // Looks for the member as it would appear in the saved text, an assignment by name.
  EXPECT_EQ(os.str().find("prjn ="), std::string::npos) << os.str();
  ScriptPrjnSpec b;
  std::istringstream is(os.str());
  taMsgCapture cap;
  ASSERT_TRUE(b.Load_strm(is)) << cap.Last();
  EXPECT_EQ(b.script_string, "int x = 1;");
  ASSERT_EQ(b.s_args.size, 2);
  EXPECT_EQ(b.s_args[1], "two words");
  // Labels are kept alongside the arguments, so after loading there must be as many of them as
  // values.
  EXPECT_EQ(b.s_args.labels.size, 2);
}

// A projection's own code (script or program) runs inside a build of its network: building or
// connecting that network again from it, or connecting its own projection again, recursed
// until the stack ran out (or rebuilt the units under the code). Each is refused with an
// error naming the projection, the code's run ends there, and the outer build completes.
TEST(ScriptPrjn, CodeThatBuildsItsOwnNetworkIsRefusedAndEnds) {
  struct Case {
    const char* what;
    const char* call;   // the statement the code makes before it connects
    bool program;
    const char* says;
  } cases[] = {
      {"a script that builds its network", "prjn->layer->own_net->Build();", false,
       "Build: projection Fm_in (layer out, network net): its script builds the network it is building (it called "
       "Build of its network)"},
      {"... connects it", "prjn->layer->own_net->Connect();", false, "its script builds the network it is building"},
      {"... builds its units", "prjn->layer->own_net->BuildUnits();", false, "BuildUnits: projection Fm_in"},
      {"... connects its own projection", "prjn->Connect();", false,
       "its script builds the network it is building (it called Connect of its own projection)"},
      {"... the same through the pattern's entry", "prjn->Connect_impl();", false, "of its own projection"},
      {"... through the layer", "prjn->layer->Connect();", false, "of its own projection"},
      {"a program that builds its network", "prjn->layer->own_net->Build();", true,
       "Build: projection Fm_in (layer out, network net): its program builds the network it is building"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* in = f.AddLayer("in", 3);
    Layer* out = f.AddLayer("out", 3);
    Projection* p = f.AddPrjn(out, in);
    // The expected messages name the projection, so its name is fixed here.
    p->SetName("Fm_in");
    // One message before the call and one after it show how far the code got; the ordinary pattern
    // follows, so code that goes on still makes connections.
    const std::string code = std::string("taMisc::Info(\"code ran\");\n") + c.call +
                             "\ntaMisc::Info(\"went on\");\n" + kOneToOneScript;
    ConnectProg cp(true);
    if (c.program) {
      auto* sp = UseSpec<ProgramPrjnSpec>(p);
      sp->prog = &cp.prog;
      taString s(code.c_str());
      // A program has no s_args, so the line that reads the weight from it is replaced by a
      // constant.
      static_cast<UserScript*>(cp.prog.prog_code.FastEl(0))->script = s.repl("float w = s_args[0];", "float w = 0.7;");
    } else {
      auto* sp = UseSpec<ScriptPrjnSpec>(p);
      sp->s_args.Add("0.7");
      sp->script_string = code.c_str();
      sp->UpdateAfterEdit();
      ASSERT_TRUE(sp->script_compiled());
    }
    taMsgCapture cap;
    f.net->Build();
    // A single error means the refused call did not recurse and the rest of the build raised none.
    EXPECT_EQ(cap.errors(), 1) << cap.Last(3);
    EXPECT_TRUE(cap.Contains(c.says)) << cap.Last(3);
    EXPECT_TRUE(cap.Contains("code ran"));
    // a script ends at the refusal; a program goes on, as after any call that failed
    EXPECT_EQ(cap.Contains("went on"), c.program);
    // the outer build is whole: its units, and the layers the code did not touch
    EXPECT_EQ(f.net->n_units, 6);
    EXPECT_EQ(out->units.leaves, 3);
    if (c.program) continue;
    // once the code has ended, a build is no re-entry
    cap.Clear();
    auto* sp = static_cast<ScriptPrjnSpec*>(p->GetPrjnSpec());
    sp->script_string = kOneToOneScript;
    // Compiles the plain script in place of the refused one. The mark for code being run must have
    // been cleared, or this next build would be refused too.
    sp->UpdateAfterEdit();
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0) << cap.Last(3);
    EXPECT_EQ(Pairs(p), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
  }
}

// a chain of scripts each building another network (no network built twice) nests as deep as
// the networks go: past the bound the next run is refused and the chain ends
TEST(ScriptPrjn, ScriptsRunFromEachOthersCallsNestAtMostTheBound) {
  auto* group = new Network_Group;
  taBase::Ref(group);
  // With the bound at 100 this makes 120 networks, 20 more than may nest.
  const int n = AbstractScriptBase::kMaxNesting + 20;
  for (int i = 0; i < n; ++i) {
    Network* net = group->New(1, Network::StatTypeDef());
    net->SetName("net" + taString(i));
    net->layers.SetSize(2);
    net->layers.Leaf(0)->SetLayerUnitGeom(1, 1);
    net->layers.Leaf(1)->SetLayerUnitGeom(1, 1);
    net->layers.Leaf(1)->ConnectFrom(net->layers.Leaf(0));
    auto* sp = UseSpec<ScriptPrjnSpec>(net->layers.Leaf(1)->projections.Leaf(0));
    // Script i builds network i + 1, whose own script then runs inside that call. Only the last
    // one builds nothing and just reports that it ran.
    sp->script_string = i + 1 < n ? "Network_Group* g = prjn->layer->own_net->GetOwner();\n"
                                    "g.Leaf(" + taString(i + 1) + ").Build();\n"
                                  : "taMisc::Info(\"the last one ran\");\n";
    sp->UpdateAfterEdit();
    ASSERT_TRUE(sp->script_compiled()) << i;
  }
  taMsgCapture cap;
  // Scripts 0 to 99 nest up to the bound and script 100 is refused, so the chain never gets to
  // network 119.
  group->Leaf(0)->Build();
  EXPECT_EQ(cap.errors(), 1) << cap.Last(3);
  EXPECT_TRUE(cap.Contains("was not run -- scripts run from each other's calls nest more than 100 deep here")) << cap.Last(3);
  EXPECT_FALSE(cap.Contains("the last one ran"));
  // the deepest chain there may be runs whole
  cap.Clear();
  // Starts at network 120 - 100 = 20, so networks 20 to 119 make exactly 100 nested runs, the most
  // allowed. It also shows that the nesting count went back down after the refused chain.
  group->Leaf(n - AbstractScriptBase::kMaxNesting)->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last(3);
  EXPECT_TRUE(cap.Contains("the last one ran"));
  // Gives back the reference taken at the start, and the group goes with the networks in it.
  taBase::unRefDone(group);
}
