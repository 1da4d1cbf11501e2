// The connections a pattern builds, pinned: for a table of patterns and geometries (wrapping
// that reaches a sender twice, clipping, subsets of receivers, unit groups, random draws from
// a seed, self projections), the fingerprint of every group of both sides and of the initial
// weights. The values were taken from the pair-by-pair connecting these patterns used before
// they allocated and filled their groups in one pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GaussRFPrjnSpec.h"
#include "FullPrjnSpec.h"
#include "GpMapDivergePrjnSpec.h"
#include "GpRndTesselPrjnSpec.h"
#include "MarkerGpOneToOnePrjnSpec.h"
#include "MTRnd.h"
#include "OneToOnePrjnSpec.h"
#include "PolarRndPrjnSpec.h"
#include "RandomPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "SmallWorldPrjnSpec.h"
#include "SymmetricPrjnSpec.h"
#include "TesselPrjnSpec.h"
#include "TiledGpMapConvergePrjnSpec.h"
#include "TiledGpRFPrjnSpec.h"
#include "TiledNovlpPrjnSpec.h"
#include "TiledRFPrjnSpec.h"
#include "UniformRndPrjnSpec.h"
#include "net_fixture.h"
#include "prjn_fingerprint.h"
#include "taMsgSink.h"

namespace {

// Sets the wanted type first because GetSpecOfType takes no type itself and works from the one
// stored in the pointer. The cast back to T is unchecked, so it relies on that lookup having left
// a spec of type T in place.
template <class T> T* UseSpec(Projection* p) {
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return static_cast<T*>(p->spec.SPtr());
}

// a spec of its own (UseSpec shares one spec per type in the network)
template <class T> T* UseNewSpec(Projection* p, Network* net) {
  // The network holds the new spec, so callers keep a plain pointer and delete nothing. Use this
  // function when a second projection of the same spec type needs other values, since a setting
  // made on a shared spec reaches every projection that uses it.
  T* sp = static_cast<T*>(net->specs.New(1, T::StatTypeDef()));
  p->spec.type = T::StatTypeDef();
  p->spec.SetSpec(sp);
  return sp;
}

// Adds one sending offset with a weight of its own, for shapes that the Make functions do not
// give, such as the same offset listed twice.
void AddOff(TesselPrjnSpec* sp, int x, int y, float wt) {
  TessEl* el = sp->send_offs.New(1);
  el->send_off.SetXY(x, y);
  el->wt_val = wt;
}

// Rows of the table fill these fields by position, so their order matters. `make` runs before the
// build and `after` once the weights are initialised; rows that need no later step leave `after`
// out and it stays null.
struct Case {
  const char* name;
  uint64_t want;
  std::function<void(NetFixture&)> make;   // layers, projections and specs
  std::function<void(NetFixture&)> after = nullptr;   // run on the built network
};

// The lambdas in the table capture nothing, so `make` hands its projection to `after` through this
// variable. It points into the network of the running case and means nothing once that fixture is
// destroyed; a case with an `after` that uses it has to set it first.
Projection* pruned = nullptr;   // the projection a case's `after` works on

// every third connection of each receiver of p removed, then connections added back at random
void PruneAndAdd(NetFixture& f, Projection* p, float p_add) {
  // Receivers that the pattern left without a group for p are passed over.
  FOREACH_LEAF(Unit, ru, p->layer->units) {
    RecvCons* cg = ru->recv.FindPrjn(p);
    if (!cg) continue;
    // The senders are collected before any is removed, because removing one changes the group's
    // size and the indices being stepped through. A group of 5 gives up indices 0 and 3 and keeps
    // three connections.
    std::vector<Unit*> drop;
    for (int i = 0; i < cg->size; i += 3) drop.push_back(cg->Un(i, f.net));
    for (Unit* su : drop) ru->DisConnectFrom(su, p);
  }
  // Seeded again so that the added connections depend on this seed alone, not on how many numbers
  // the build and the weights drew before.
  MTRnd::InitSeeds(11);
  p->spec->ProbAddCons(p, p_add, 0.375f);
}

}  // namespace

// Builds each row in a network of its own under fixed seeds and compares one hash with the pinned
// value. A mismatch means that the connections or the weights differ, or that random numbers were
// drawn in another order. For a new row, put in any value, run the test and copy the fingerprint
// from the failure message; change an existing value only when the different result is intended.
TEST(PatternBuild, ConnectionsAndWeightsAreThoseOfThePairByPairBuild) {
  const Case cases[] = {
      {"tessel wrapped onto a smaller layer (senders reached twice)", 0xeb1741104c19f340ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 3, 3);
         Layer* r = f.AddLayer("R", 5, 4);
         auto* sp = UseSpec<TesselPrjnSpec>(f.AddPrjn(r, s));
         // Four columns starting at -1 are the offsets -1, 0, 1 and 2. On a sending layer 3 wide,
         // -1 and 2 wrap to the same column: from column 0 both land on 2, which is how a sender
         // is reached twice.
         sp->MakeRectangle(4, 3, -1, -1);
         sp->WeightsFromDist(0.5f);
         sp->send_scale.SetXY(0.5f, 0.5f);
       }},
      {"tessel clipped, a subset of receivers in tiles", 0xc31d78d4305d4d07ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 6, 6);
         Layer* r = f.AddLayer("R", 6, 6);
         auto* sp = UseSpec<TesselPrjnSpec>(f.AddPrjn(r, s));
         sp->wrap = false;
         sp->MakeEllipse(2, 1, 0, 0);
         AddOff(sp, 0, 0, 0.25f);   // a second element onto the centre
         // These four settings together choose which units of R receive, so the build also has to
         // cope with receivers that get no connections.
         sp->recv_off.SetXY(1, 0);
         sp->recv_skip.SetXY(2, 1);
         sp->recv_n.SetXY(2, -1);
         sp->recv_group.SetXY(2, 2);
       }},
      {"tessel onto itself without self connections", 0xfc7cd033d00e0167ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 4, 4);
         auto* sp = UseSpec<TesselPrjnSpec>(f.AddPrjn(s, nullptr));
         sp->MakeRectangle(3, 3, -1, -1);
         // The 3 x 3 rectangle from -1 to 1 includes the offset (0, 0), the unit itself. Without
         // that offset in the shape this flag would have nothing to leave out.
         sp->self_con = false;
       }},
      {"gaussian fields, clipped and wrapped", 0x43773caff357a5b1ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 8, 6);
         Layer* r = f.AddLayer("R", 4, 3);
         Layer* r2 = f.AddLayer("R2", 3, 3);
         auto* a = UseSpec<GaussRFPrjnSpec>(f.AddPrjn(r, s));
         a->rf_width.SetXY(4, 3);
         a->rf_move.SetXY(2.0f, 2.0f);
         auto* b = UseSpec<GaussRFPrjnSpec>(f.AddPrjn(r2, s));
         b->rf_width.SetXY(5, 4);
         b->rf_move.SetXY(3.0f, 1.5f);
         b->wrap = true;
       }},
      {"tiled fields onto unit groups", 0x2c5e8b3f0f2e5149ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 8, 8);
         // The group counts come last in AddLayer: 3 x 3 groups of 2 x 2 units, 36 receivers.
         Layer* r = f.AddLayer("R", 2, 2, 3, 3);
         UseSpec<TiledRFPrjnSpec>(f.AddPrjn(r, s));
       }},
      {"tiled group fields, wrapped", 0x1dfb69f98de05b6aull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 4, 4);
         Layer* r = f.AddLayer("R", 2, 1, 4, 4);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(r, s));
         // A field 2 groups wide on a grid of 4 can wrap round the edge but meets no group twice,
         // unlike the next case.
         sp->send_gp_size.SetXY(2, 2);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
       }},
      {"tiled group fields wrapped past a smaller grid (a group covered twice)", 0x4ec0f33fdda9e11aull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 2, 2);
         Layer* r = f.AddLayer("R", 3, 1, 3, 2);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(r, s));
         // Three groups in a row on a grid only 2 wide come out as 0, 1, 0 when wrapped, so one
         // group is covered twice whatever the start.
         sp->send_gp_size.SetXY(3, 3);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
       }},
      {"tiled group fields, clipped", 0x978256f02a8ff0baull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 1, 5, 4);
         Layer* r = f.AddLayer("R", 2, 2, 3, 2);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(r, s));
         // With steps of 2, the three receiving columns start their fields at 0, 2 and 4. The last
         // would need columns 4, 5 and 6 of a grid that ends at 4, so two of them are clipped; the
         // rows, 0 to 1 and 2 to 3, just fit.
         sp->send_gp_size.SetXY(3, 2);
         sp->send_gp_skip.SetXY(2, 2);
         sp->wrap = false;
       }},
      {"tiled group map converging, wrapped and not", 0x72d44faeddf8eaa1ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 4, 4, 2, 2);
         Layer* r = f.AddLayer("R", 2, 1, 2, 2);
         Layer* r2 = f.AddLayer("R2", 3, 1, 3, 3);
         auto* a = UseSpec<TiledGpMapConvergePrjnSpec>(f.AddPrjn(r, s));
         a->send_tile_size.SetXY(2, 2);
         a->send_tile_skip.SetXY(2, 2);
         auto* b = UseSpec<TiledGpMapConvergePrjnSpec>(f.AddPrjn(r2, s));
         b->send_tile_size.SetXY(2, 3);
         b->send_tile_skip.SetXY(1, 1);
         b->wrap = true;
       }},
      {"tiled group map converging, a tile wider than the group (a position twice)", 0x1d8f52148b62eabdull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 2, 1);
         Layer* r = f.AddLayer("R", 2, 1, 2, 2);
         auto* a = UseSpec<TiledGpMapConvergePrjnSpec>(f.AddPrjn(r, s));
         // On a group 2 wide, a tile of 3 wraps to positions 0, 1, 0, so the first is used twice.
         a->send_tile_size.SetXY(3, 3);
         a->send_tile_skip.SetXY(1, 1);
         a->wrap = true;
       }},
      {"tiled regions without overlap", 0xe1f9cfba5187db6full, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 8, 8);
         Layer* r = f.AddLayer("R", 2, 1, 2, 2);
         // The 8 x 8 senders divide evenly over 2 x 2 receiving groups, a region of 4 x 4 for
         // each. The reciprocal case further down uses sizes that do not divide evenly.
         UseSpec<TiledNovlpPrjnSpec>(f.AddPrjn(r, s));
       }},
      {"polar random, wrapped", 0xb1bac2339afa7645ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 6, 6);
         Layer* r = f.AddLayer("R", 5, 5);
         auto* sp = UseSpec<PolarRndPrjnSpec>(f.AddPrjn(r, s));
         sp->p_con = 0.3f;
         sp->wrap = true;
       }},
      {"uniform random, symmetric onto itself", 0xd02c8c435a9c473full, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 9, 1);
         auto* sp = UseSpec<UniformRndPrjnSpec>(f.AddPrjn(s, nullptr));
         sp->p_con = 0.4f;
         sp->sym_self = true;
       }},
      {"uniform random, symmetric onto itself with self connections, denser", 0x9960042de3af8812ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 5, 5);
         auto* sp = UseSpec<UniformRndPrjnSpec>(f.AddPrjn(s, nullptr));
         sp->p_con = 0.5f;
         sp->sym_self = true;
         // Self connections bring in the pairs of a unit with itself, 25 in this layer, which have
         // no mirror partner and so are a separate case for a symmetric build.
         sp->self_con = true;
       }},
      {"uniform random between layers", 0xb5ef1d21d66da54bull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 7, 1);
         Layer* r = f.AddLayer("R", 6, 1);
         UseSpec<UniformRndPrjnSpec>(f.AddPrjn(r, s))->p_con = 0.5f;
       }},
      {"random between layers, and onto itself without self connections", 0xa2cda337a181098cull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 9, 4);
         Layer* r = f.AddLayer("R", 7, 3);
         UseSpec<RandomPrjnSpec>(f.AddPrjn(r, s))->p_con = 0.3f;
         // Needs its own spec: on the shared one, 0.2 and the self connection flag would replace
         // the settings of the projection above.
         auto* b = UseNewSpec<RandomPrjnSpec>(f.AddPrjn(s, nullptr), f.net);
         b->p_con = 0.2f;
         b->self_con = false;
       }},
      {"uniform random onto itself without self connections, not symmetric, larger", 0x024b851e558ca033ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 30, 20);
         auto* sp = UseSpec<UniformRndPrjnSpec>(f.AddPrjn(s, nullptr));
         // With 600 units and the unit itself left out, each receiver has 599 possible senders and
         // gets about 60 of them.
         sp->p_con = 0.1f;
         sp->sym_self = false;
         sp->self_con = false;
       }},
      {"group map diverging", 0x20bcbae71fdd80b8ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 4, 1);
         Layer* r = f.AddLayer("R", 4, 1, 3, 1);
         UseSpec<GpMapDivergePrjnSpec>(f.AddPrjn(r, s));
       }},
      {"small world", 0xf7432b2215ac6205ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 5, 4);
         Layer* r = f.AddLayer("R", 4, 4);
         UseSpec<SmallWorldPrjnSpec>(f.AddPrjn(r, s))->lambda = 1.5f;
       }},
      {"one to one, offset", 0x360e4d521ca56ffaull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 6, 1);
         Layer* r = f.AddLayer("R", 5, 1);
         auto* sp = UseSpec<OneToOnePrjnSpec>(f.AddPrjn(r, s));
         // Starting at sender 2 leaves four senders, 2 to 5, for five receivers, so the two sides
         // run out at different points.
         sp->send_start = 2;
       }},
      {"tiled group fields, reciprocal, wrapped", 0x3625b54757ab0d82ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 4, 4);
         Layer* r = f.AddLayer("R", 2, 1, 4, 4);
         // The layers and settings are those of the forward case, but S now receives and R sends.
         // The field sizes still describe S's groups, which is what the reciprocal flag is for.
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(s, r));
         sp->send_gp_size.SetXY(2, 2);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
         sp->reciprocal = true;
       }},
      {"tiled group fields, reciprocal, wrapped past a smaller grid", 0x71697c28577d2f46ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 2, 2);
         Layer* r = f.AddLayer("R", 3, 1, 3, 2);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(s, r));
         sp->send_gp_size.SetXY(3, 3);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
         sp->reciprocal = true;
       }},
      {"tiled group map converging, reciprocal, wrapped and a position twice", 0xcee33444ca3aa07bull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 4, 4, 2, 2);
         Layer* r = f.AddLayer("R", 3, 1, 3, 3);
         Layer* s2 = f.AddLayer("S2", 2, 2, 2, 1);
         Layer* r2 = f.AddLayer("R2", 2, 1, 2, 2);
         auto* a = UseSpec<TiledGpMapConvergePrjnSpec>(f.AddPrjn(s, r));
         a->send_tile_size.SetXY(2, 3);
         a->send_tile_skip.SetXY(1, 1);
         a->wrap = true;
         a->reciprocal = true;
         // A separate spec keeps the 3 x 3 tile from replacing the 2 x 3 tile set on the first
         // projection.
         auto* b = UseNewSpec<TiledGpMapConvergePrjnSpec>(f.AddPrjn(s2, r2), f.net);
         b->send_tile_size.SetXY(3, 3);
         b->send_tile_skip.SetXY(1, 1);
         b->wrap = true;
         b->reciprocal = true;
       }},
      {"tiled regions without overlap, reciprocal", 0x5faa5541f8d11659ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 7, 6);
         Layer* r = f.AddLayer("R", 2, 1, 3, 2);
         // Seven columns do not divide by three receiving groups, while six rows divide by two, so
         // this covers both an uneven and an even axis.
         UseSpec<TiledNovlpPrjnSpec>(f.AddPrjn(s, r))->reciprocal = true;
       }},
      {"one to one across receiving groups, offset and limited", 0xf6d936d4ce382241ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 5, 1);
         Layer* r = f.AddLayer("R", 5, 1, 3, 1);
         auto* sp = UseSpec<OneToOnePrjnSpec>(f.AddPrjn(r, s));
         sp->use_gp = true;
         sp->recv_start = 1;
         sp->n_conns = 3;
       }},
      {"one to one across sending groups, offset", 0x44624d9b6fe21558ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 5, 1, 4, 1);
         Layer* r = f.AddLayer("R", 5, 1);
         auto* sp = UseSpec<OneToOnePrjnSpec>(f.AddPrjn(r, s));
         sp->use_gp = true;
         sp->send_start = 1;
       }},
      {"marker groups, receivers dealt out", 0x3798a6deadd9c669ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 1, 3, 1);
         Layer* r = f.AddLayer("R", 5, 1, 2, 1);
         auto* sp = UseSpec<MarkerGpOneToOnePrjnSpec>(f.AddPrjn(r, s));
         sp->send_start = 1;
       }},
      {"symmetric to a random projection, between layers and onto itself", 0x7863e963e6932e34ull, [](NetFixture& f) {
         Layer* a = f.AddLayer("A", 3, 2);
         Layer* b = f.AddLayer("B", 4, 1);
         UseSpec<UniformRndPrjnSpec>(f.AddPrjn(b, a))->p_con = 0.5f;
         // Follows the random projection from A to B in the opposite direction, so its pattern
         // depends on the draws made for that one.
         UseSpec<SymmetricPrjnSpec>(f.AddPrjn(a, b));
         UseNewSpec<UniformRndPrjnSpec>(f.AddPrjn(a, nullptr), f.net)->p_con = 0.4f;
         // Sharing the symmetric spec with the projection above does no harm, as neither use
         // changes a setting on it.
         UseSpec<SymmetricPrjnSpec>(f.AddPrjn(a, nullptr));
       }},
      {"group tessel onto itself: within a group, across groups, mirrored", 0x661bbbb073a41f01ull, [](NetFixture& f) {
         Layer* l = f.AddLayer("L", 3, 2, 3, 1);
         auto* a = UseSpec<GpRndTesselPrjnSpec>(f.AddPrjn(l, nullptr));
         a->def_p_con = 0.5f;
         // The offsets -1, 0 and 1 count unit groups here: 0 connects within a group, the other
         // two across to its neighbours.
         a->MakeRectangle(3, 1, -1, 0);
         auto* b = UseNewSpec<GpRndTesselPrjnSpec>(f.AddPrjn(l, nullptr), f.net);
         b->def_p_con = -1.0f;
         b->MakeRectangle(2, 1, 0, 0);
       }},
      {"full, pruned, connections added at random", 0x124263ab4150f4c1ull,
       [](NetFixture& f) {
         Layer* r = f.AddLayer("R", 4, 2);
         // No spec is chosen, so the projection keeps the one it is created with. Eight receivers
         // with 5 senders each make 40 connections, of which the pruning takes 16.
         pruned = f.AddPrjn(r, f.AddLayer("S", 5, 1));
       },
       [](NetFixture& f) { PruneAndAdd(f, pruned, 0.5f); }},
      {"tiled fields, pruned, connections added at random", 0x1685285eebae037bull,
       [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 8, 8);
         Layer* r = f.AddLayer("R", 2, 2, 3, 3);
         pruned = f.AddPrjn(r, s);
         UseSpec<TiledRFPrjnSpec>(pruned);
       },
       [](NetFixture& f) { PruneAndAdd(f, pruned, 0.6f); }},
      {"tiled group fields reciprocal, pruned, connections added at random", 0x2bc04c0099938c5aull,
       [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 4, 4);
         Layer* r = f.AddLayer("R", 2, 1, 4, 4);
         // S is the receiver here, so the pruning goes through the groups of its 64 units.
         pruned = f.AddPrjn(s, r);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(pruned);
         sp->send_gp_size.SetXY(2, 2);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
         sp->reciprocal = true;
       },
       [](NetFixture& f) { PruneAndAdd(f, pruned, 0.7f); }},
  };
  // Holds the messages that the builds report; a case is judged by its connections and weights
  // alone.
  taMsgCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetFixture f;
    c.make(f);
    // Random patterns draw their connections during Build, so the seed has to be set before it.
    MTRnd::InitSeeds(7);
    f.net->Build();
    // A second seed separates the weights from the build: however many numbers the pattern drew,
    // the weights start from the same point of the generator.
    MTRnd::InitSeeds(9);
    f.net->Init_Weights();
    if (c.after) c.after(f);
    const uint64_t got = prjn_fingerprint::Of(f.net);
    char buf[32];
    // Written as the table writes its values, padded to 16 digits, so it can be pasted in as it
    // is. The text takes 21 characters and a terminator, which fits the buffer.
    std::snprintf(buf, sizeof buf, "0x%016llxull", (unsigned long long)got);
    // A network without connections has a fingerprint too, so a pinned value alone would not show
    // that a pattern connected nothing. Both checks let the loop go on, so one run reports every
    // row that differs.
    EXPECT_GT(prjn_fingerprint::RecvConCount(f.net), 0);
    EXPECT_EQ(got, c.want) << "fingerprint " << buf;
  }
}
