// Costs of connecting: a full projection between two layers (allocation once per group,
// one ConnectFrom per pair) and removing one projection of several, which re-indexes the
// others.

#include <benchmark/benchmark.h>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"

namespace {

Layer* AddLayer(Network* net, int side) {
  Layer* lay = net->layers.New(1, Layer::StatTypeDef());
  lay->un_geom.x = side;
  lay->un_geom.y = side;
  lay->UpdateAfterEdit();
  return lay;
}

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
  for (auto _ : st) p->Connect();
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
    if (!first) first = p;
  }
  net->Build();
  for (auto _ : st) {
    st.PauseTiming();
    first->Connect();
    st.ResumeTiming();
    first->RemoveCons();
  }
  taBase::unRefDone(net);
}
BENCHMARK(BM_PrjnRemoveConsOfOneOfFour)->Arg(10)->Arg(20);
