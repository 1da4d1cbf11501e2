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

#include "GaussRFPrjnSpec.h"
#include "GpMapDivergePrjnSpec.h"
#include "MTRnd.h"
#include "OneToOnePrjnSpec.h"
#include "PolarRndPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "SmallWorldPrjnSpec.h"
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

template <class T> T* UseSpec(Projection* p) {
  p->spec.type = T::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return static_cast<T*>(p->spec.SPtr());
}

void AddOff(TesselPrjnSpec* sp, int x, int y, float wt) {
  TessEl* el = sp->send_offs.New(1);
  el->send_off.SetXY(x, y);
  el->wt_val = wt;
}

struct Case {
  const char* name;
  uint64_t want;
  std::function<void(NetFixture&)> make;   // layers, projections and specs
};

}  // namespace

TEST(PatternBuild, ConnectionsAndWeightsAreThoseOfThePairByPairBuild) {
  const Case cases[] = {
      {"tessel wrapped onto a smaller layer (senders reached twice)", 0xeb1741104c19f340ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 3, 3);
         Layer* r = f.AddLayer("R", 5, 4);
         auto* sp = UseSpec<TesselPrjnSpec>(f.AddPrjn(r, s));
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
         sp->recv_off.SetXY(1, 0);
         sp->recv_skip.SetXY(2, 1);
         sp->recv_n.SetXY(2, -1);
         sp->recv_group.SetXY(2, 2);
       }},
      {"tessel onto itself without self connections", 0xfc7cd033d00e0167ull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 4, 4);
         auto* sp = UseSpec<TesselPrjnSpec>(f.AddPrjn(s, nullptr));
         sp->MakeRectangle(3, 3, -1, -1);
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
         Layer* r = f.AddLayer("R", 2, 2, 3, 3);
         UseSpec<TiledRFPrjnSpec>(f.AddPrjn(r, s));
       }},
      {"tiled group fields, wrapped", 0x1dfb69f98de05b6aull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 4, 4);
         Layer* r = f.AddLayer("R", 2, 1, 4, 4);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(r, s));
         sp->send_gp_size.SetXY(2, 2);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
       }},
      {"tiled group fields wrapped past a smaller grid (a group covered twice)", 0x4ec0f33fdda9e11aull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 2, 2, 2);
         Layer* r = f.AddLayer("R", 3, 1, 3, 2);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(r, s));
         sp->send_gp_size.SetXY(3, 3);
         sp->send_gp_skip.SetXY(1, 1);
         sp->wrap = true;
       }},
      {"tiled group fields, clipped", 0x978256f02a8ff0baull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 2, 1, 5, 4);
         Layer* r = f.AddLayer("R", 2, 2, 3, 2);
         auto* sp = UseSpec<TiledGpRFPrjnSpec>(f.AddPrjn(r, s));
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
         a->send_tile_size.SetXY(3, 3);
         a->send_tile_skip.SetXY(1, 1);
         a->wrap = true;
       }},
      {"tiled regions without overlap", 0xe1f9cfba5187db6full, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 8, 8);
         Layer* r = f.AddLayer("R", 2, 1, 2, 2);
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
         sp->self_con = true;
       }},
      {"uniform random between layers", 0xb5ef1d21d66da54bull, [](NetFixture& f) {
         Layer* s = f.AddLayer("S", 7, 1);
         Layer* r = f.AddLayer("R", 6, 1);
         UseSpec<UniformRndPrjnSpec>(f.AddPrjn(r, s))->p_con = 0.5f;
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
         sp->send_start = 2;
       }},
  };
  taMsgCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetFixture f;
    c.make(f);
    MTRnd::InitSeeds(7);
    f.net->Build();
    MTRnd::InitSeeds(9);
    f.net->Init_Weights();
    const uint64_t got = prjn_fingerprint::Of(f.net);
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016llxull", (unsigned long long)got);
    EXPECT_GT(prjn_fingerprint::RecvConCount(f.net), 0);
    EXPECT_EQ(got, c.want) << "fingerprint " << buf;
  }
}
