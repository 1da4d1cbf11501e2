// Leabra learning over four fully connected layers of 2048 units (12.6M connections): the
// XCAL weight change after the plus phase and the soft-bounded weight update through the
// contrast tables, each over the sending groups' own value arrays, beside a STREAM triad
// over arrays as large as the weights in the same run; 1, 2, 4, 8 and all threads. Bytes:
// the change reads and writes dwt (8 per connection), the update reads five values and
// writes four (36 per connection).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "MTRnd.h"
#include "bench_chain.h"
#include "bench_triad.h"

namespace {

constexpr int kSide = 64;   // 64 x 32 = 2048 units a layer
constexpr int kUnits = kSide * 32;
constexpr int kLayers = 4;
constexpr int64_t kCons = (int64_t)(kLayers - 1) * kUnits * kUnits;

struct LearnNet {
  LeabraNetwork* net = nullptr;
  LearnNet() {
    net = new LeabraNetwork;
    taBase::Ref(net);
    net->threads.min_units = 1;
    Layer* prev = nullptr;
    for (int i = 0; i < kLayers; ++i)
      prev = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), taString::format("l%d", i),
                           kSide, 32, prev);
    net->Build();
    net->Connect();
    MTRnd::GetRnd()->seed(1);
    net->Init_Weights();
    net->train_mode = Network::TRAIN;
    // spread averages, every sender above the learning threshold
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      LeabraUnit* u = static_cast<LeabraUnit*>(net->units_flat.FastEl(fi));
      u->avg_s = 0.05f + 0.9f * (float)((fi * 7919) % 1000) * 0.001f;
      u->avg_m = 0.05f + 0.9f * (float)((fi * 104729) % 1000) * 0.001f;
      u->avg_l = 0.15f;
    }
  }
  ~LearnNet() { taBase::unRefDone(net); }
  void SetThreads(int n) {
    net->threads.n_threads = n;
    net->threads.UpdateAfterEdit();
  }
};

LearnNet& TheNet() {
  static LearnNet n;
  return n;
}

int AllThreads() { return (int)std::max(1u, std::thread::hardware_concurrency()); }
void ThreadArgs(benchmark::internal::Benchmark* b) {
  for (int t : {1, 2, 4, 8, AllThreads()}) b->Args({t});
  b->UseRealTime();
}

void BM_LeabraXCalDwt(benchmark::State& st) {
  LearnNet& n = TheNet();
  n.SetThreads((int)st.range(0));
  for (auto _ : st) n.net->Compute_dWt_FirstPlus();
  st.SetBytesProcessed(st.iterations() * kCons * 8);
}
BENCHMARK(BM_LeabraXCalDwt)->Apply(ThreadArgs);

void BM_LeabraWeights(benchmark::State& st) {
  LearnNet& n = TheNet();
  n.SetThreads((int)st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    n.net->Compute_dWt_FirstPlus();   // a change to apply each time
    st.ResumeTiming();
    n.net->Compute_Weights();
  }
  st.SetBytesProcessed(st.iterations() * kCons * 36);
}
BENCHMARK(BM_LeabraWeights)->Apply(ThreadArgs);

// a = b + s * c over arrays as large as the weights, split over n threads
void BM_LearnStreamTriad(benchmark::State& st) { BenchTriad(st, (size_t)kCons / 3, (int)st.range(0)); }
BENCHMARK(BM_LearnStreamTriad)->Apply(ThreadArgs);

}  // namespace
