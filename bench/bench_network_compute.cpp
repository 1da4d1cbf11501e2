// Cost of the network's own compute steps and weights streams: one training trial
// (net input, activation, weight change and update, trial statistics) for 1 .. 8 threads,
// the network's sender-based net input with its row summing, and saving and loading the
// weights of a network as text and as binary.

#include <benchmark/benchmark.h>

#include <sstream>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"

namespace {

// in -> hid -> out, side * side units each, fully connected; out has targets
Network* MakeNet(int side, int n_threads) {
  auto* net = new Network;
  taBase::Ref(net);
  net->threads.n_threads = n_threads;
  net->threads.min_units = 1;
  Layer* prev = nullptr;
  for (const char* nm : {"in", "hid", "out"}) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = side;
    lay->un_geom.y = side;
    lay->UpdateAfterEdit();
    if (prev) {
      Projection* p = lay->projections.New(1, Projection::StatTypeDef());
      p->from_type = Projection::CUSTOM;
      p->from = prev;
      p->UpdateAfterEdit();
    }
    prev = lay;
  }
  net->Build();
  prev->ext_flag = Unit::TARG;
  for (int fi = 1; fi < net->units_flat.size; ++fi) {
    Unit* u = net->UnFmIdx(fi);
    u->act = 0.5f;
    if (u->own_lay() == prev) {
      u->SetExtFlag(Unit::TARG);
      u->targ = (fi % 2) ? 1.0f : 0.0f;
    }
  }
  return net;
}

}  // namespace

static void BM_NetTrainTrial(benchmark::State& st) {
  Network* net = MakeNet((int)st.range(0), (int)st.range(1));
  for (auto _ : st) {
    net->Compute_Netin();
    net->Compute_Act();
    net->Compute_dWt();
    net->Compute_Weights();
    net->Compute_TrialStats();
  }
  st.SetItemsProcessed(st.iterations() * net->n_cons);
  taBase::unRefDone(net);
}
BENCHMARK(BM_NetTrainTrial)->ArgsProduct({{32, 64}, {1, 2, 4, 8}})->UseRealTime();

static void BM_NetSendNetin(benchmark::State& st) {
  Network* net = MakeNet((int)st.range(0), (int)st.range(1));
  for (auto _ : st) net->Send_Netin();
  st.SetItemsProcessed(st.iterations() * net->n_cons);
  taBase::unRefDone(net);
}
BENCHMARK(BM_NetSendNetin)->ArgsProduct({{32, 64}, {1, 4}})->UseRealTime();

static void BM_NetWeightsStream(benchmark::State& st) {
  Network* net = MakeNet(32, 1);
  const auto fmt = (Network::WtSaveFormat)st.range(0);
  size_t bytes = 0;
  for (auto _ : st) {
    std::ostringstream os;
    net->SaveWeights_strm(os, fmt);
    std::istringstream is(os.str());
    benchmark::DoNotOptimize(net->LoadWeights_strm(is, true));
    bytes += os.str().size();
  }
  st.SetBytesProcessed((int64_t)bytes);
  st.SetLabel(fmt == Network::TEXT ? "text" : "binary");
  taBase::unRefDone(net);
}
BENCHMARK(BM_NetWeightsStream)->Arg(Network::TEXT)->Arg(Network::BINARY);
