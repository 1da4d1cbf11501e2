// Costs of the network's structure steps: rebuilding the flat unit table and the per-thread
// buffer (run after every structure change), the network-wide connection count, and the
// whole build sequence with a full projection.

#include <benchmark/benchmark.h>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"

namespace {

// n_layers layers of side * side units each, built
Network* MakeNet(int n_layers, int side) {
  auto* net = new Network;
  taBase::Ref(net);
  for (int i = 0; i < n_layers; ++i) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->un_geom.x = side;
    lay->un_geom.y = side;
    lay->UpdateAfterEdit();
  }
  net->BuildUnits();
  return net;
}

}  // namespace

static void BM_NetBuildUnitsThreads(benchmark::State& st) {
  Network* net = MakeNet(4, (int)st.range(0));
  for (auto _ : st) net->BuildUnits_Threads();
  st.SetItemsProcessed(st.iterations() * (net->units_flat.size));
  taBase::unRefDone(net);
}
BENCHMARK(BM_NetBuildUnitsThreads)->Arg(10)->Arg(50)->Arg(100);

static void BM_NetUpdtAfterNetMod(benchmark::State& st) {
  Network* net = MakeNet(4, (int)st.range(0));
  for (auto _ : st) net->UpdtAfterNetMod();
  st.SetItemsProcessed(st.iterations() * (net->units_flat.size));
  taBase::unRefDone(net);
}
BENCHMARK(BM_NetUpdtAfterNetMod)->Arg(10)->Arg(50)->Arg(100);

// the whole build sequence of two layers of n units with a full projection between them
static void BM_NetBuildFullPrjn(benchmark::State& st) {
  const int n = (int)st.range(0);
  for (auto _ : st) {
    st.PauseTiming();
    auto* net = new Network;
    taBase::Ref(net);
    Layer* in = net->layers.New(1, Layer::StatTypeDef());
    Layer* out = net->layers.New(1, Layer::StatTypeDef());
    for (Layer* l : {in, out}) {
      l->un_geom.x = n;
      l->un_geom.y = 1;
      l->UpdateAfterEdit();
    }
    Projection* p = out->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = in;
    st.ResumeTiming();
    net->Build();
    st.PauseTiming();
    taBase::unRefDone(net);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * n * n);
}
BENCHMARK(BM_NetBuildFullPrjn)->Arg(100)->Arg(400);
