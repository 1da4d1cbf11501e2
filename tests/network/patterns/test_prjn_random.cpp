// Random pattern specs: independent draws per pair, a fixed count per receiver (and its
// symmetric self form), distance fall-off on unit grids, and polar draws around each
// receiving unit with distance-density weights.

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "MTRnd.h"
#include "PolarRndPrjnSpec.h"
#include "RandomPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "SmallWorldPrjnSpec.h"
#include "UniformRndPrjnSpec.h"
#include "taMsgSink.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The cast checks that the spec now in place really is a T, so a mismatch comes back as null. Call
// it before Build, since Build already connects with the parameters set on the returned spec.
template <class T> T* UseSpec(Projection* p) {
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return dynamic_cast<T*>(p->GetPrjnSpec());
}

std::vector<Unit*> Leaves(Layer* lay) {
  std::vector<Unit*> r;
  FOREACH_LEAF(Unit, u, lay->units) r.push_back(u);
  return r;
}

// Lists sender flat indexes in connection order, duplicates included. A receiver without a group
// for this projection gives an empty list, so the helpers built on this need no null check of
// their own.
std::vector<int> Senders(Unit* ru, Projection* prjn) {
  std::vector<int> r;
  if (RecvCons* rg = ru->recv.FindPrjn(prjn))
    for (int i = 0; i < rg->size; ++i) r.push_back(rg->UnIdx(i));
  return r;
}

// (receiver, sender) flat-index pairs
std::set<std::pair<int, int>> Pairs(Projection* prjn) {
  // Being a set, this merges repeated connections between the same two units; use NCons where
  // duplicates must count.
  std::set<std::pair<int, int>> r;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) {
    for (int s : Senders(ru, prjn)) r.insert({ru->flat_idx, s});
  }
  return r;
}

// the ordered list of senders of every receiver, to compare patterns exactly
std::vector<std::vector<int>> Pattern(Projection* prjn) {
  // Receivers appear in leaf order and each keeps its own list, empty ones too, so two patterns
  // are equal only if the connection order within each receiver matches as well.
  std::vector<std::vector<int>> r;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) r.push_back(Senders(ru, prjn));
  return r;
}

int NCons(Projection* prjn) {
  int n = 0;
  FOREACH_LEAF(Unit, ru, prjn->layer->units) n += (int)Senders(ru, prjn).size();
  return n;
}

// These two pass the lookup result on unchecked, and the tests dereference it directly, so use
// them only once the network is built.
RecvCons* RG(Unit* u, Projection* p) { return u->recv.FindPrjn(p); }
SendCons* SG(Unit* u, Projection* p) { return u->send.FindPrjn(p); }

}  // namespace

// ---------------------------------------------------------------- RandomPrjnSpec

TEST(RandomPrjn, PConZeroAndOneIncludingSelf) {
  // The expected count at p_con 1 is receivers times senders. In the self case the layer of 4 is
  // its own sender, so 4 * 4 includes the four self pairs.
  struct Case { float p; bool self; int expect; };
  const Case cases[] = {{0.0f, false, 0}, {1.0f, false, 4 * 3}, {0.0f, true, 0}, {1.0f, true, 4 * 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p_con " << c.p << " self " << c.self);
    NetFixture f;
    Layer* a = f.AddLayer("a", 3);
    Layer* b = f.AddLayer("b", 4);
    // A null source makes a self projection: layer b then sends to itself and layer a stays
    // unused.
    Projection* p = f.AddPrjn(b, c.self ? nullptr : a);
    RandomPrjnSpec* sp = UseSpec<RandomPrjnSpec>(p);
    ASSERT_TRUE(sp);
    sp->p_con = c.p;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(NCons(p), c.expect);
    // FindConFromIdx gives a negative index when there is no such connection, so the tests use its
    // sign as a membership check.
    if (c.self && c.p == 1.0f) {
      for (Unit* u : Leaves(b)) EXPECT_GE(RG(u, p)->FindConFromIdx(u), 0) << "self_con is not consulted";
    }
  }
}

// Predicts the pattern by running a second generator from the same state through the same loop
// that Connect is expected to run, then compares sender lists exactly.
TEST(RandomPrjn, DrawsOnePerPairReceiversOuterAndAllocatesExactly) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 5);
  Layer* b = f.AddLayer("b", 4);
  Projection* p = f.AddPrjn(b, a);
  RandomPrjnSpec* sp = UseSpec<RandomPrjnSpec>(p);
  sp->p_con = 0.4f;
  f.net->Build();

  // Seeding has to follow Build, because Build connects once and uses up draws itself. The state
  // is then copied into the mirror before Connect, so both start at the same point of the
  // sequence.
  MTRnd::InitSeeds(4242);
  MTRnd mirror;
  std::vector<uint32_t> st;
  MTRnd::GetRnd(-1)->GetState(st);
  mirror.SetState(st);
  std::vector<Unit*> rus = Leaves(b), sus = Leaves(a);
  std::vector<std::vector<int>> expect(rus.size());
  std::vector<int> send_cnt(sus.size(), 0);
  // Loop order is part of what is checked: 4 receivers outside, 5 senders inside, 20 draws in all,
  // with rejected pairs using up a draw too. Swapping the loops would hand the same numbers to
  // different pairs.
  for (size_t i = 0; i < rus.size(); ++i) {
    for (size_t j = 0; j < sus.size(); ++j) {
      if (mirror.genrand_res53() < 0.4) {
        expect[i].push_back(sus[j]->flat_idx);
        ++send_cnt[j];
      }
    }
  }
  taMsgCapture cap;
  sp->Connect(p);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(Pattern(p), expect);
  // Receivers get room for exactly what they drew, not for an estimate from p_con.
  for (size_t i = 0; i < rus.size(); ++i) EXPECT_EQ(RG(rus[i], p)->alloc_size, (int)expect[i].size());
  for (size_t j = 0; j < sus.size(); ++j) {
    EXPECT_EQ(SG(sus[j], p)->alloc_size, send_cnt[j]);
    // Size equal to the allocated room on the sending side means that no slot is left over and no
    // connection was dropped for lack of one.
    EXPECT_EQ(SG(sus[j], p)->size, send_cnt[j]);
  }
}

// p_con stays within 0..1 on every spec that has it
TEST(RandomPrjn, PConIsClippedOnEdit) {
  struct Case { float in, out; };
  const Case cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    RandomPrjnSpec r;
    UniformRndPrjnSpec u;
    PolarRndPrjnSpec pl;
    // Plain assignment keeps the out-of-range value; the clipping happens in UpdateAfterEdit. The
    // 0.3 case makes sure that a value already in range passes through unchanged.
    r.p_con = u.p_con = pl.p_con = c.in;
    r.UpdateAfterEdit();
    u.UpdateAfterEdit();
    pl.UpdateAfterEdit();
    EXPECT_FLOAT_EQ(r.p_con, c.out);
    EXPECT_FLOAT_EQ(u.p_con, c.out);
    EXPECT_FLOAT_EQ(pl.p_con, c.out);
  }
}

TEST(RandomPrjn, DefaultsAndRegistration) {
  RandomPrjnSpec r;
  UniformRndPrjnSpec u;
  SmallWorldPrjnSpec s;
  PolarRndPrjnSpec pl;
  EXPECT_FLOAT_EQ(r.p_con, 0.25f);
  EXPECT_FALSE(r.sym_self);
  EXPECT_FALSE(r.same_seed);
  EXPECT_FLOAT_EQ(u.p_con, 0.25f);
  EXPECT_TRUE(u.sym_self);
  EXPECT_FLOAT_EQ(s.lambda, 3.0f);
  EXPECT_EQ(pl.rnd_dist.type, Random::GAUSSIAN);
  EXPECT_DOUBLE_EQ(pl.rnd_dist.mean, 0.0);
  // For the gaussian, var is used as the standard deviation, as the density worked out in
  // InitWtsUseTheDistanceDensity shows, so 0.25 is a spread in distance and not its square.
  EXPECT_DOUBLE_EQ(pl.rnd_dist.var, 0.25);
  EXPECT_EQ(pl.rnd_angle.type, Random::UNIFORM);
  EXPECT_DOUBLE_EQ(pl.rnd_angle.mean, 0.5);
  EXPECT_DOUBLE_EQ(pl.rnd_angle.var, 0.5);
  EXPECT_EQ(pl.dist_type, PolarRndPrjnSpec::XY_DIST_CENTER_NORM);
  EXPECT_FALSE(pl.wrap);
  EXPECT_EQ(pl.max_retries, 1000);
  // Collects only the members a type declares itself, in declaration order. The vector comparisons
  // below are order-sensitive, so adding, renaming or reordering a member of these specs fails
  // here.
  auto own_names = [](TypeDef* td) {
    std::vector<std::string> r;
    for (MemberDef* md : td->OwnMembers()) r.push_back(md->name.chars());
    return r;
  };
  const std::vector<std::string> rnd_membs = {"p_con", "sym_self", "same_seed", "rndm_seed"};
  EXPECT_EQ(own_names(RandomPrjnSpec::StatTypeDef()), rnd_membs);
  EXPECT_EQ(own_names(UniformRndPrjnSpec::StatTypeDef()), rnd_membs);
  EXPECT_EQ(own_names(SmallWorldPrjnSpec::StatTypeDef()), std::vector<std::string>{"lambda"});
  EXPECT_EQ(own_names(PolarRndPrjnSpec::StatTypeDef()),
            (std::vector<std::string>{"p_con", "rnd_dist", "rnd_angle", "dist_type", "wrap", "max_retries",
                                      "same_seed", "rndm_seed"}));
  for (TypeDef* td : {RandomPrjnSpec::StatTypeDef(), UniformRndPrjnSpec::StatTypeDef(), PolarRndPrjnSpec::StatTypeDef()}) {
    SCOPED_TRACE(td->name.chars());
    MemberDef* md = td->FindMemberName("rndm_seed");
    ASSERT_TRUE(md);
    EXPECT_TRUE(md->HasOption("HIDDEN"));
  }
  ASSERT_TRUE(PolarRndPrjnSpec::StatTypeDef()->FindMethodName("GetDistProb"));
  // copies carry the pattern parameters
  PolarRndPrjnSpec a, b;
  // Each value differs from its default (0.25, 0.25, XY_DIST_CENTER_NORM, 1000), so a Copy that
  // skipped one of them would be noticed.
  a.p_con = 0.6f;
  a.rnd_dist.var = 2.0;
  a.dist_type = PolarRndPrjnSpec::XY_DIST;
  a.max_retries = 7;
  b.Copy(a);
  EXPECT_FLOAT_EQ(b.p_con, 0.6f);
  EXPECT_DOUBLE_EQ(b.rnd_dist.var, 2.0);
  EXPECT_EQ(b.dist_type, PolarRndPrjnSpec::XY_DIST);
  EXPECT_EQ(b.max_retries, 7);
}

// same_seed replays the stored generator state: each connect gives the same pattern,
// whatever was drawn in between
TEST(RandomPrjn, SameSeedGivesIdenticalPatterns) {
  // The pointer argument only carries the spec type into the generic lambda. It is passed as null
  // and must not be dereferenced.
  auto check = [](auto* dummy, bool self) {
    using T = std::remove_pointer_t<decltype(dummy)>;
    SCOPED_TRACE(T::StatTypeDef()->name.chars());
    NetFixture f;
    Layer* a = f.AddLayer("a", 6, 6);
    Layer* b = f.AddLayer("b", 6, 6);
    Projection* p = f.AddPrjn(b, self ? nullptr : a);
    T* sp = UseSpec<T>(p);
    // Set before Build so that the pattern made by Build is already the replayable one that the
    // later Connect is compared with.
    sp->same_seed = true;
    taMsgCapture cap;   // polar draws may fall short of their share; not the point here
    f.net->Build();
    auto first = Pattern(p);
    // Two empty patterns would compare equal, so the replay check means something only if
    // connections exist.
    EXPECT_GT(NCons(p), 0);
    // Moves the shared generator on, so a Connect that simply continued from the current state
    // would give another pattern.
    for (int i = 0; i < 100; ++i) MTRnd::GenRandRes53();
    sp->Connect(p);
    EXPECT_EQ(Pattern(p), first);
    // With 36 receivers drawing from 36 senders, a chance repeat of the whole pattern is
    // practically impossible, so inequality is a sound check here.
    sp->same_seed = false;
    sp->Connect(p);
    EXPECT_NE(Pattern(p), first) << "without same_seed the generator moves on";
  };
  check((RandomPrjnSpec*)nullptr, false);
  check((UniformRndPrjnSpec*)nullptr, false);
  // sym_self defaults to true, so this call covers the symmetric self form as well as the fixed
  // count per receiver.
  check((UniformRndPrjnSpec*)nullptr, true);
  check((PolarRndPrjnSpec*)nullptr, false);
}

// ---------------------------------------------------------------- UniformRndPrjnSpec

TEST(UniformRndPrjn, SameCountPerReceiverAndEstimatedSendRoom) {
  // k is the number of connections each receiver should get, and room is the number of slots each
  // sender should be given.
  struct Case { int n_recv, n_send; float p; bool self; int k, room; };
  // The expected connections per sender are e = k * n_recv / n_send, and room is e + 2 * sqrt(e) +
  // 5, cut to a whole number and capped at the number of receivers. For 40 <- 10, e = 3 * 40 / 10
  // = 12 and 12 + 6.93 + 5 gives 23. In the self case e = 5, so 14.47 is capped at 10.
  const Case cases[] = {
      {10, 10, 0.25f, false, 3, 10},    // 2.5 + 0.5 = 3; e = 3, 3 + 3.46 + 5 = 11 -> at most 10
      {40, 10, 0.25f, false, 3, 23},    // e = 12: 12 + 6.93 + 5 = 23.9
      {10, 10, 0.01f, false, 1, 8},     // 0.1 + 0.5 < 1: still one each; e = 1: 1 + 2 + 5
      {10, 10, 0.5f, true, 5, 10},      // self without self_con: 9 candidates, 4.5 + 0.5 = 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n_recv << " <- " << c.n_send << " p " << c.p << " self " << c.self);
    NetFixture f;
    Layer* a = f.AddLayer("a", c.n_send);
    Layer* b = c.self ? a : f.AddLayer("b", c.n_recv);
    Projection* p = f.AddPrjn(b, c.self ? nullptr : a);
    UniformRndPrjnSpec* sp = UseSpec<UniformRndPrjnSpec>(p);
    sp->p_con = c.p;
    // Keeps the self case on the fixed count per receiver; the symmetric form gives units
    // differing numbers of connections and has its own test.
    sp->sym_self = false;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(cap.warnings(), 0);
    int total = 0;
    for (Unit* ru : Leaves(b)) {
      EXPECT_EQ(RG(ru, p)->alloc_size, c.k);
      std::vector<int> s = Senders(ru, p);
      EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), s.size()) << "no duplicate sender";
      if (c.self) {
        EXPECT_LT(RG(ru, p)->FindConFromIdx(ru), 0) << "no self connection";
      }
      // At most k per receiver here, together with a total of k * n_recv below, means that each
      // receiver has exactly k.
      EXPECT_LE((int)s.size(), c.k);
      total += (int)s.size();
    }
    for (Unit* su : Leaves(a)) EXPECT_EQ(SG(su, p)->alloc_size, c.room);
    // the room is generous enough here that every receiver gets its full share
    EXPECT_EQ(total, c.k * c.n_recv);
  }
}

// A symmetric self projection: each connection has its mirror, over many draws. The
// rooms are sized to the symmetric pattern, so mirrors of often-chosen units are not lost.
TEST(UniformRndPrjn, SymmetricSelfHasEveryMirror) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 10);
  Projection* p = f.AddPrjn(a, nullptr);
  UniformRndPrjnSpec* sp = UseSpec<UniformRndPrjnSpec>(p);
  sp->p_con = 0.25f;   // m = 0.25 * 0.5 * 9 = 1.125 -> 1 pick per unit
  f.net->Build();
  // Every round connects the same built network again. Connect must drop the previous pattern
  // first, or the count of 20 pairs would grow from seed to seed.
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    MTRnd::InitSeeds(seed);
    taMsgCapture cap;
    sp->Connect(p);
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(cap.warnings(), 0);
    auto pairs = Pairs(p);
    for (auto& pr : pairs) {
      EXPECT_NE(pr.first, pr.second) << "no self connection without self_con";
      EXPECT_TRUE(pairs.count({pr.second, pr.first})) << pr.first << " <- " << pr.second << " has no mirror";
    }
    for (Unit* u : Leaves(a)) {
      EXPECT_GE(RG(u, p)->size, 1) << "each unit picks at least one";
      // Follows from the mirrors: each incoming connection of a unit is matched by an outgoing one
      // to the same partner.
      EXPECT_EQ(RG(u, p)->size, SG(u, p)->size) << "senders = receivers";
      // The room is counted from the final pattern. A unit chosen by several others needs more
      // than its own single pick, so sizing by picks alone would lose mirrors.
      EXPECT_EQ(RG(u, p)->alloc_size, RG(u, p)->size);
    }
    // 10 picks; mutual choice is excluded, so each pick adds two distinct directed pairs
    EXPECT_EQ((int)pairs.size(), 2 * 10);
  }
}

TEST(UniformRndPrjn, HighPConOnSymmetricSelfWarnsOnceAndConnects) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 8);
  Layer* b = f.AddLayer("b", 8);
  Projection* self = f.AddPrjn(a, nullptr);
  Projection* other = f.AddPrjn(b, a);
  UniformRndPrjnSpec* sp = UseSpec<UniformRndPrjnSpec>(self);
  sp->p_con = 0.96f;
  // Both projections share one spec object, so p_con is 0.96 for each and only the shape of the
  // projection can decide whether a warning appears.
  other->spec.SetSpec(sp);
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.warnings(), 1);
  // The capture accumulates, so it is cleared after Build. The plain projection goes first while
  // the count is still zero, and then the self projection must add exactly one.
  cap.Clear();
  sp->Connect(other);
  EXPECT_EQ(cap.warnings(), 0) << "only symmetric self projections warn";
  EXPECT_GT(NCons(other), 0);
  sp->Connect(self);
  ASSERT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last().contains(
      "there is usually less than complete connectivity for high values of p_con (>.95) in symmetric, self-connected layers using permute!"));
  EXPECT_TRUE(cap.Last().contains("Connect_impl"));
  EXPECT_GT(NCons(self), 0);
  auto pairs = Pairs(self);
  // Complete connectivity is not promised at this p_con, so no count is checked, but what does
  // connect must still be mirrored.
  for (auto& pr : pairs) EXPECT_TRUE(pairs.count({pr.second, pr.first}));
}

// ---------------------------------------------------------------- SmallWorldPrjnSpec

TEST(SmallWorldPrjn, ProbabilityFallsOffWithDistance) {
  // Estimates connection rates by repeated sampling at the default lambda of 3: distance 0 must
  // connect in each run, distance 3 at a rate of exp(-1), about 0.368.
  NetFixture f;
  Layer* a = f.AddLayer("a", 4, 4);
  Layer* b = f.AddLayer("b", 4, 4);
  Projection* p = f.AddPrjn(b, a);
  SmallWorldPrjnSpec* sp = UseSpec<SmallWorldPrjnSpec>(p);
  f.net->Build();
  a->pos.z = b->pos.z = 2;   // the same z: grid distance is the whole distance
  MTRnd::InitSeeds(99);
  int n0 = 0, hit0 = 0, n3 = 0, hit3 = 0;
  const int n_runs = 150;
  for (int run = 0; run < n_runs; ++run) {
    taMsgCapture cap;
    sp->Connect(p);
    ASSERT_EQ(cap.errors(), 0);
    for (int rx = 0; rx < 4; ++rx) for (int ry = 0; ry < 4; ++ry) {
      Unit* ru = b->UnitAtCoord(rx, ry);
      for (int sx = 0; sx < 4; ++sx) for (int sy = 0; sy < 4; ++sy) {
        const int dx = rx - sx, dy = ry - sy;
        const int d2 = dx * dx + dy * dy;
        // Keeps two distances only. On a 4 x 4 grid a squared distance of 9 comes from an offset
        // of 3 along one axis alone, which gives 8 + 8 = 16 ordered pairs per run, or 2400 over
        // 150 runs.
        if (d2 != 0 && d2 != 9) continue;
        const bool con = RG(ru, p)->FindConFromIdx(a->UnitAtCoord(sx, sy)) >= 0;
        if (d2 == 0) { ++n0; hit0 += con; } else { ++n3; hit3 += con; }
      }
    }
  }
  EXPECT_EQ(hit0, n0) << "distance 0 always connects";
  // exp(-(3/3)^2) = exp(-1); 2400 pairs give a standard error near 0.01
  EXPECT_NEAR((double)hit3 / n3, std::exp(-1.0), 0.04);
}

// A receiving grid smaller than the sending grid: each receiver is allocated what it drew,
// so nothing overflows its room
TEST(SmallWorldPrjn, LargerSendingGridFitsWithoutAllocationErrors) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 6, 6);
  Layer* b = f.AddLayer("b", 2, 2);
  Projection* p = f.AddPrjn(b, a);
  SmallWorldPrjnSpec* sp = UseSpec<SmallWorldPrjnSpec>(p);
  sp->lambda = 1.0e6f;   // exp(-(7 / 1e6)^2) rounds to 1 in float: all 36 senders
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  for (Unit* ru : Leaves(b)) {
    // Each of the 4 receivers takes the whole 6 x 6 sending grid, 144 connections in all, which is
    // the 4 per sender checked below.
    EXPECT_EQ(RG(ru, p)->size, 36);
    EXPECT_EQ(RG(ru, p)->alloc_size, 36);
  }
  for (Unit* su : Leaves(a)) EXPECT_EQ(SG(su, p)->size, 4);
}

TEST(SmallWorldPrjn, SelfProjectionConnectsEachUnitToItself) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3, 3);
  Projection* p = f.AddPrjn(a, nullptr);
  // At this lambda a direct neighbour connects with exp(-(1/0.5)^2), about 0.02, so a unit's
  // connection to itself, at distance 0, is the only certain one and the only one checked.
  UseSpec<SmallWorldPrjnSpec>(p)->lambda = 0.5f;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.errors(), 0);
  for (Unit* u : Leaves(a)) EXPECT_GE(RG(u, p)->FindConFromIdx(u), 0);
}

TEST(SmallWorldPrjn, DistantLayersInZRarelyConnect) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3, 3);
  Layer* b = f.AddLayer("b", 3, 3);
  Projection* p = f.AddPrjn(b, a);
  SmallWorldPrjnSpec* sp = UseSpec<SmallWorldPrjnSpec>(p);
  f.net->Build();
  // Connect reads the layer positions afresh on each call, so moving a layer between calls changes
  // the probabilities without another Build.
  a->pos.z = 0;
  b->pos.z = 20;   // p = exp(-(20/3)^2), far below one draw in 10^19
  sp->Connect(p);
  EXPECT_EQ(NCons(p), 0);
  b->pos.z = 0;
  sp->Connect(p);
  EXPECT_GE(NCons(p), 9) << "at the same z at least each grid point's own partner";
}

// ---------------------------------------------------------------- PolarRndPrjnSpec

TEST(PolarRndPrjn, SharePerReceiverAndRooms) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 10, 10);
  Layer* b = f.AddLayer("b", 10, 10);
  Projection* p = f.AddPrjn(b, a);
  UseSpec<PolarRndPrjnSpec>(p);
  // Only holds the messages back: a receiver may run out of retries before it has its 25, so
  // neither warnings nor a full count are asserted.
  taMsgCapture cap;
  f.net->Build();
  // k = 100 * 0.25 + 0.5 = 25; e = 25, room 25 + 10 + 5 = 40
  for (Unit* ru : Leaves(b)) {
    EXPECT_EQ(RG(ru, p)->alloc_size, 25);
    std::vector<int> s = Senders(ru, p);
    EXPECT_LE((int)s.size(), 25);
    EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), s.size());
  }
  for (Unit* su : Leaves(a)) EXPECT_EQ(SG(su, p)->alloc_size, 40);
  EXPECT_GT(NCons(p), 0);
}

TEST(PolarRndPrjn, NoRetriesWarnsForEveryReceiverAndConnectsNothing) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 4, 4);
  Layer* b = f.AddLayer("b", 3, 2);
  Projection* p = f.AddPrjn(b, a);
  // Without a single try no sender can be drawn, so each of the 3 * 2 receivers falls short and
  // warns once.
  UseSpec<PolarRndPrjnSpec>(p)->max_retries = 0;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.warnings(), 6);
  // k = 16 * 0.25 + 0.5 = 4
  EXPECT_TRUE(cap.Last().contains("Connect_impl target number of connections: 4 not made, only made: 0"))
      << cap.Last().chars();
  EXPECT_EQ(NCons(p), 0);
}

TEST(PolarRndPrjn, SelfProjectionLeavesOutSelfUnlessSelfCon) {
  for (bool self_con : {false, true}) {
    SCOPED_TRACE(self_con);
    NetFixture f;
    Layer* a = f.AddLayer("a", 3, 3);
    Projection* p = f.AddPrjn(a, nullptr);
    PolarRndPrjnSpec* sp = UseSpec<PolarRndPrjnSpec>(p);
    sp->self_con = self_con;
    sp->p_con = 1.0f;
    // Offsets are in whole grid steps here and are cut toward zero, so a draw shorter than 1 lands
    // on the receiver's own place. That makes self a frequent candidate, and wrap keeps draws from
    // being lost off the edge.
    sp->dist_type = PolarRndPrjnSpec::XY_DIST;
    sp->rnd_dist.var = 2.0;
    sp->wrap = true;
    taMsgCapture cap;
    f.net->Build();
    EXPECT_EQ(cap.errors(), 0);
    int n_self = 0;
    for (Unit* u : Leaves(a)) n_self += RG(u, p)->FindConFromIdx(u) >= 0;
    if (self_con) EXPECT_GT(n_self, 0);
    else EXPECT_EQ(n_self, 0);
  }
}

TEST(PolarRndPrjn, UnitFromOffsetTable) {
  NetFixture f;
  Layer* s10 = f.AddLayer("s10", 10, 6);
  Layer* s20 = f.AddLayer("s20", 20, 4);
  Layer* r10 = f.AddLayer("r10", 10, 4);
  Projection* same = f.AddPrjn(r10, s10);
  Projection* wide = f.AddPrjn(r10, s20);
  // Needed before the table is used, because the expected senders are looked up as units of the
  // built layers.
  f.net->Build();
  using P = PolarRndPrjnSpec;
  // Neither NaN nor 3.0e9 fits an int, and converting them would be undefined in C++, so such
  // offsets must be rejected before conversion, even with wrap on.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A negative sx marks a case that must find no unit. The receiver's place is (rx, ry), the drawn
  // offset (ox, oy), the expected sender (sx, sy).
  struct Case { const char* nm; P::UnitDistType t; bool wrap; Projection* prjn; int rx, ry; float ox, oy; int sx, sy; };
  // In the xy modes the offset is cut to whole steps before it is added: 1.9 becomes 1 and -0.9
  // becomes 0, so (2, 3) leads to (3, 3). Cutting the sum instead would give row 2. Wrapping takes
  // 8 + 3 = 11 to 1 in width 10, and 0 - 2 to 4 in height 6. In the norm mode positions are
  // fractions of the layer: (5 / 10 + 0.25) * 20 = 15.
  const Case cases[] = {
      {"xy", P::XY_DIST, false, same, 2, 3, 1.0f, 0.0f, 3, 3},
      {"xy truncates", P::XY_DIST, false, same, 2, 3, 1.9f, -0.9f, 3, 3},
      {"xy off the layer", P::XY_DIST, false, same, 8, 3, 3.0f, 0.0f, -1, -1},
      {"xy wrapped", P::XY_DIST, true, same, 8, 3, 3.0f, 0.0f, 1, 3},
      {"xy wrapped below 0", P::XY_DIST, true, same, 0, 0, 0.0f, -2.0f, 0, 4},
      {"norm 10 -> 20 wide", P::XY_DIST_NORM, false, wide, 5, 2, 0.0f, 0.0f, 10, 2},
      {"norm offset", P::XY_DIST_NORM, false, wide, 5, 2, 0.25f, 0.0f, 15, 2},
      // rg centre (5, 2), sg centre (10, 2): (2, 1) - (5, 2) + (10, 2) + (1, 0)
      {"center", P::XY_DIST_CENTER, false, wide, 2, 1, 1.0f, 0.0f, 8, 1},
      // s = (0, 0) + ((5, 2) - (5, 2)) / (5, 2) = 0 -> the sending centre (10, 2)
      {"center norm", P::XY_DIST_CENTER_NORM, false, wide, 5, 2, 0.0f, 0.0f, 10, 2},
      // s = (0.5, 0) + (0, -0.5) -> (0.5 * 10 + 10, -0.5 * 2 + 2) = (15, 1)
      {"center norm offset", P::XY_DIST_CENTER_NORM, false, wide, 5, 1, 0.5f, 0.0f, 15, 1},
      {"not a number", P::XY_DIST, true, same, 1, 1, nan, 0.0f, -1, -1},
      {"too far to place", P::XY_DIST, true, same, 1, 1, 3.0e9f, 0.0f, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nm);
    Unit* su = P::GetUnitFmOff(c.t, c.wrap, c.prjn, taVector2i(c.rx, c.ry), taVector2f(c.ox, c.oy));
    if (c.sx < 0) {
      EXPECT_EQ(su, nullptr);
    } else {
      ASSERT_NE(su, nullptr);
      EXPECT_EQ(su, c.prjn->from->UnitAtCoord(c.sx, c.sy));
    }
  }
  // A null projection gives null as well, instead of being dereferenced.
  EXPECT_EQ(P::GetUnitFmOff(P::XY_DIST, false, nullptr, taVector2i(0, 0), taVector2f(0, 0)), nullptr);
}

TEST(PolarRndPrjn, UnitDistTable) {
  NetFixture f;
  Layer* s = f.AddLayer("s", 20, 4);
  Layer* r = f.AddLayer("r", 10, 4);
  Projection* p = f.AddPrjn(r, s);
  f.net->Build();
  using P = PolarRndPrjnSpec;
  struct Case { P::UnitDistType t; int rx, ry, sx, sy; float d; };
  // UnitDist works on bare coordinates and looks up no unit: the first case uses row 5 of a layer
  // only 4 high and still gets the length of (-3, -4), which is 5. In the second case the centred
  // positions differ by (2, -1), hence sqrt(5).
  const Case cases[] = {
      {P::XY_DIST, 1, 1, 4, 5, 5.0f},
      // (1, 1) - (5, 2) = (-4, -1); (4, 2) - (10, 2) = (-6, 0)
      {P::XY_DIST_CENTER, 1, 1, 4, 2, std::sqrt(5.0f)},
      // (0.5, 0.25) and (0.5, 0.5)
      {P::XY_DIST_NORM, 5, 1, 10, 2, 0.25f},
      // (5,2)->(0,0); (20... (0, 3) -> ((0 - 10) / 10, (3 - 2) / 2) = (-1, 0.5)
      {P::XY_DIST_CENTER_NORM, 5, 2, 0, 3, std::sqrt(1.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.t);
    EXPECT_NEAR(P::UnitDist(c.t, p, taVector2i(c.rx, c.ry), taVector2i(c.sx, c.sy)), c.d, 1e-6);
  }
}

TEST(PolarRndPrjn, InitWtsUseTheDistanceDensity) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 5, 5);
  Layer* b = f.AddLayer("b", 5, 5);
  Projection* p = f.AddPrjn(b, a);
  PolarRndPrjnSpec* sp = UseSpec<PolarRndPrjnSpec>(p);
  sp->init_wts = true;
  sp->p_con = 0.4f;
  // With a uniform distance the density factor is 1 at each drawn connection, so the weight comes
  // out as p_con itself, 0.4.
  sp->rnd_dist.type = Random::UNIFORM;
  sp->rnd_dist.mean = 0.0;
  sp->rnd_dist.var = 1.0;
  taMsgCapture cap;   // short of room within reach, some receivers warn
  f.net->Build();
  Network* net = f.net;
  ASSERT_GT(NCons(p), 0);
  for (Unit* ru : Leaves(b)) {
    RecvCons* cg = RG(ru, p);
    for (int i = 0; i < cg->size; ++i) EXPECT_FLOAT_EQ(cg->Cn(i, BaseCons::WT, net), 0.4f);
  }
  // a gaussian distance: p_con times the normal density at the connection's distance
  sp->rnd_dist.type = Random::GAUSSIAN;
  sp->rnd_dist.var = 0.5;
  // Distance must be in grid units to match the position differences taken below; in the default
  // mode it would be relative to the layer size.
  sp->dist_type = PolarRndPrjnSpec::XY_DIST;
  sp->Connect(p);
  ASSERT_GT(NCons(p), 0);
  for (Unit* ru : Leaves(b)) {
    RecvCons* cg = RG(ru, p);
    for (int i = 0; i < cg->size; ++i) {
      Unit* su = cg->Un(i, net);
      const double d = std::hypot(ru->pos.x - su->pos.x, ru->pos.y - su->pos.y);
      // The normal density with a standard deviation of 0.5, hence 0.25 as its square. At d = 1 it
      // is exp(-2) / 1.2533, about 0.108, and times p_con that makes a weight of about 0.043.
      const double den = std::exp(-0.5 * d * d / 0.25) / (0.5 * std::sqrt(2.0 * M_PI));
      EXPECT_NEAR(cg->Cn(i, BaseCons::WT, net), 0.4 * den, 1e-5);
    }
  }
}

// with wrap the sending layer is a torus: all eight neighbouring copies count, so two
// positions that mirror each other across the layer get the same density
TEST(PolarRndPrjn, WrappedDensityIsSymmetric) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 4, 4);
  Layer* b = f.AddLayer("b", 4, 4);
  Projection* p = f.AddPrjn(b, a);
  PolarRndPrjnSpec* sp = UseSpec<PolarRndPrjnSpec>(p);
  sp->dist_type = PolarRndPrjnSpec::XY_DIST;
  sp->rnd_dist.var = 1.0;
  sp->wrap = true;
  f.net->Build();
  // (0, 3) <- (3, 0) is nearest through the (-W, +H) copy, (0, 0) <- (3, 3) through (-W, -H)
  const float up = sp->GetDistProb(p, b->UnitAtCoord(0, 3), a->UnitAtCoord(3, 0));
  const float down = sp->GetDistProb(p, b->UnitAtCoord(0, 0), a->UnitAtCoord(3, 3));
  EXPECT_FLOAT_EQ(up, down);
  // the nearest copy is at distance sqrt(2): its term alone is already p_con * density
  EXPECT_GT(up, 0.25 * std::exp(-1.0) / std::sqrt(2.0 * M_PI));
  // GetDistProb reads wrap at the time of the call, so no reconnect is needed. Only the direct
  // distance is left, with 3 * 3 + 3 * 3 = 18 as its square.
  sp->wrap = false;
  const double direct = 0.25 * std::exp(-0.5 * 18.0) / std::sqrt(2.0 * M_PI);
  EXPECT_NEAR(sp->GetDistProb(p, b->UnitAtCoord(0, 3), a->UnitAtCoord(3, 0)), direct, 1e-7);
}

// positions are logical layer coordinates: in layers of unit groups a draw of offset 0
// reaches the sender at the receiver's own place, not at its leaf index
TEST(PolarRndPrjn, PositionsFollowUnitGroupLayout) {
  NetFixture f;
  // Groups of 2 x 2 units in a 2 x 2 arrangement make one 4 x 4 grid of coordinates, the range
  // that x and y cover below.
  Layer* a = f.AddLayer("a", 2, 2, 2, 2);
  Layer* b = f.AddLayer("b", 2, 2, 2, 2);
  Projection* p = f.AddPrjn(b, a);
  PolarRndPrjnSpec* sp = UseSpec<PolarRndPrjnSpec>(p);
  sp->dist_type = PolarRndPrjnSpec::XY_DIST;
  sp->rnd_dist.var = 1e-4;   // offsets well within one unit: truncated to (0, 0)
  sp->p_con = 0.0625f;       // 16 * 0.0625 + 0.5 = 1.5: one connection each
  // A few tries are enough: the offset is cut to (0, 0), which already names a valid sender, and
  // with one connection per receiver it cannot be a duplicate.
  sp->max_retries = 3;
  taMsgCapture cap;
  f.net->Build();
  EXPECT_EQ(cap.warnings(), 0);
  for (int x = 0; x < 4; ++x) for (int y = 0; y < 4; ++y) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    Unit* ru = b->UnitAtCoord(x, y);
    ASSERT_TRUE(ru);
    // Asserted first because UnIdx(0) needs at least one connection.
    ASSERT_EQ(RG(ru, p)->size, 1);
    EXPECT_EQ(RG(ru, p)->UnIdx(0), a->UnitAtCoord(x, y)->flat_idx);
  }
}

// a grid point without a unit (a layer of fewer units than its grid) is skipped
TEST(SmallWorldPrjn, GridPointsWithoutUnitsAreSkipped) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3, 3);
  Layer* b = f.AddLayer("b", 3, 3);
  for (Layer* l : {a, b}) {
    // Gives each 3 x 3 grid only 7 units, leaving two points empty. The change has to be applied
    // by UpdateAfterEdit before Build creates the units.
    l->un_geom.n_not_xy = true;
    l->un_geom.n = 7;
    l->UpdateAfterEdit();
  }
  Projection* p = f.AddPrjn(b, a);
  UseSpec<SmallWorldPrjnSpec>(p)->lambda = 1.0e6f;
  taMsgCapture cap;
  f.net->Build();
  // Guards the counts below: with all 9 grid points filled, nothing would be skipped and the test
  // would lose its point.
  ASSERT_EQ(b->units.leaves, 7);
  EXPECT_EQ(cap.errors(), 0);
  // The huge lambda makes each pair certain, so any number other than 7 means that an empty point
  // was counted or a real unit was missed.
  for (Unit* ru : Leaves(b)) EXPECT_EQ(RG(ru, p)->size, 7);
  for (Unit* su : Leaves(a)) EXPECT_EQ(SG(su, p)->size, 7);
}
