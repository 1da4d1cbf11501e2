// Costs of connecting: a full projection between two layers (allocation once per group,
// one ConnectFrom per pair), removing one projection of several, which re-indexes the
// others, and connecting through the tessellated, random, polar and tiled pattern specs.

#include <benchmark/benchmark.h>

#include "Layer.h"
#include "Network.h"
#include "PolarRndPrjnSpec.h"
#include "Projection.h"
#include "TesselPrjnSpec.h"
#include "TiledGpRFPrjnSpec.h"
#include "UniformRndPrjnSpec.h"
#include "taMsgSink.h"

namespace {

// The size is set before UpdateAfterEdit so that the call sees the final geometry. The units
// themselves are left to the caller's later net->Build().
Layer* AddLayer(Network* net, int side) {
  Layer* lay = net->layers.New(1, Layer::StatTypeDef());
  lay->un_geom.x = side;
  lay->un_geom.y = side;
  lay->UpdateAfterEdit();
  return lay;
}

// The projection is created in the receiving layer's group, and CUSTOM goes with naming the sender
// directly in from. Both are set before UpdateAfterEdit.
Projection* AddPrjn(Layer* to, Layer* from) {
  Projection* p = to->projections.New(1, Projection::StatTypeDef());
  p->from_type = Projection::CUSTOM;
  p->from = from;
  p->UpdateAfterEdit();
  return p;
}

}  // namespace

static void BM_PrjnFullConnect(benchmark::State& st) {
  const int side = (int)st.range(0);
  auto* net = new Network;
  taBase::Ref(net);
  Layer* in = AddLayer(net, side);
  Layer* out = AddLayer(net, side);
  Projection* p = AddPrjn(out, in);
  net->Build();
  // Connect runs again and again on the same projection, so every pass after the first starts from
  // one that is already connected.
  for (auto _ : st) p->Connect();
  // Each of the side * side receivers takes side * side senders: side 30 gives 900 * 900 = 810,000
  // connections per pass.
  st.SetItemsProcessed(st.iterations() * (int64_t)side * side * side * side);
  taBase::unRefDone(net);
}
BENCHMARK(BM_PrjnFullConnect)->Arg(10)->Arg(20)->Arg(30);

static void BM_PrjnRemoveConsOfOneOfFour(benchmark::State& st) {
  const int side = (int)st.range(0);
  auto* net = new Network;
  taBase::Ref(net);
  Layer* out = AddLayer(net, side);
  Projection* first = nullptr;
  for (int i = 0; i < 4; ++i) {
    Projection* p = AddPrjn(out, AddLayer(net, side));
    // Keeps the earliest projection as the one to remove, leaving three others on the same
    // receiving layer.
    if (!first) first = p;
  }
  net->Build();
  for (auto _ : st) {
    st.PauseTiming();
    // RemoveCons leaves nothing to remove a second time, so the connections are restored before
    // each pass, with the clock stopped.
    first->Connect();
    st.ResumeTiming();
    first->RemoveCons();
  }
  taBase::unRefDone(net);
}
BENCHMARK(BM_PrjnRemoveConsOfOneOfFour)->Arg(10)->Arg(20);

namespace {

// connecting side x side to side x side units through a pattern spec of type T
template <class T, class Setup>
void ConnectPattern(benchmark::State& st, Setup setup, bool groups) {
  taMsgCapture quiet;   // estimated rooms report the draws that find a full sender
  const int side = (int)st.range(0);
  auto* net = new Network;
  taBase::Ref(net);
  Layer* in = AddLayer(net, side);
  Layer* out = AddLayer(net, side);
  if (groups) {
    for (Layer* l : {in, out}) {
      // Splits the same number of units into groups of 4 x 4: side 16 becomes 4 x 4 groups of 16
      // units, still 256. The division drops remainders, so side must be a multiple of 4 to keep
      // the layer size.
      l->un_geom.x = l->un_geom.y = 4;
      l->gp_geom.x = l->gp_geom.y = side / 4;
      l->unit_groups = true;
      l->UpdateAfterEdit();
    }
  }
  Projection* p = AddPrjn(out, in);
  auto* ps = static_cast<T*>(net->specs.New(1, T::StatTypeDef()));
  // The spec is configured and attached before Build, so the timed Connect calls already run with
  // the finished pattern.
  setup(ps);
  p->spec.SetSpec(ps);
  net->Build();
  for (auto _ : st) p->Connect();
  // A pattern's connection count does not follow from side alone, so it is read from the network,
  // whose only projection is this one.
  st.SetItemsProcessed(st.iterations() * (int64_t)net->n_cons);
  taBase::unRefDone(net);
}

}  // namespace


static void BM_PrjnTesselEllipse(benchmark::State& st) {
  ConnectPattern<TesselPrjnSpec>(st, [](TesselPrjnSpec* s) { s->MakeEllipse(3, 3, 0, 0); }, false);
}
BENCHMARK(BM_PrjnTesselEllipse)->Arg(16)->Arg(32);

static void BM_PrjnUniformRandom(benchmark::State& st) {
  ConnectPattern<UniformRndPrjnSpec>(st, [](UniformRndPrjnSpec* s) { s->p_con = 0.1f; }, false);
}
BENCHMARK(BM_PrjnUniformRandom)->Arg(16)->Arg(32);

static void BM_PrjnPolarRandom(benchmark::State& st) {
  ConnectPattern<PolarRndPrjnSpec>(st, [](PolarRndPrjnSpec* s) { s->p_con = 0.02f; }, false);
}
BENCHMARK(BM_PrjnPolarRandom)->Arg(16)->Arg(32);

static void BM_PrjnTiledGroupFields(benchmark::State& st) {
  // This spec is set in units of sending groups, so it passes true for groups to give both layers
  // a group geometry.
  ConnectPattern<TiledGpRFPrjnSpec>(st, [](TiledGpRFPrjnSpec* s) {
    s->send_gp_size.x = s->send_gp_size.y = 2;
    s->send_gp_skip.x = s->send_gp_skip.y = 1;
  }, true);
}
BENCHMARK(BM_PrjnTiledGroupFields)->Arg(16)->Arg(32);
