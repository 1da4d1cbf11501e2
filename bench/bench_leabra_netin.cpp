// Leabra's sender-based net input over four fully connected layers of 2048 units, beside
// OpenBLAS sgemv over the same weight matrices and a STREAM triad, all in the same run:
// every sender changed and 10 % of them changed, exact fixed-point rows against float rows,
// 1, 2, 4, 8 and all threads. Bytes are the weights read (4 per connection sent through).

#include <benchmark/benchmark.h>
#include <cblas.h>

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

constexpr int kSide = 64;            // 64 x 32 = 2048 units a layer
constexpr int kUnits = kSide * 32;
constexpr int kLayers = 4;

struct Net {
  LeabraNetwork* net = nullptr;
  Net() {
    net = new LeabraNetwork;
    taBase::Ref(net);
    net->threads.min_units = 1;
    Layer* prev = nullptr;
    for (int i = 0; i < kLayers; ++i)
      prev = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), taString::format("l%d", i), kSide,
                           32, prev);
    net->Build();
    net->Connect();
    MTRnd::GetRnd()->seed(1);
    net->Init_Weights();
    net->Compute_NetinScale(0.15f);
  }
  ~Net() { taBase::unRefDone(net); }
  void SetThreads(int n) {
    net->threads.n_threads = n;
    net->threads.UpdateAfterEdit();
  }
  // senders (layers 0-2) whose flat index falls in every `step`-th place move by 0.1
  void Wiggle(int step, int it) {
    const float a = (it & 1) ? 0.6f : 0.5f;
    for (int fi = 1; fi <= kUnits * (kLayers - 1); ++fi)
      if (fi % step == 0) net->units_flat.FastEl(fi)->act = a;
  }
  int64_t ConsSent(int step) const { return (int64_t)((kLayers - 1) * kUnits / step) * kUnits; }
};

Net& TheNet() {
  static Net n;
  return n;
}

int AllThreads() { return (int)std::max(1u, std::thread::hardware_concurrency()); }

void ThreadArgs(benchmark::internal::Benchmark* b, bool with_pct) {
  for (int t : {1, 2, 4, 8, AllThreads()}) {
    if (with_pct) {
      for (int pct : {100, 10})
        for (int fixed : {1, 0}) b->Args({t, pct, fixed});
    } else {
      b->Args({t});
    }
  }
  b->UseRealTime();
}

void BM_LeabraSendNetin(benchmark::State& st) {
  Net& n = TheNet();
  n.SetThreads((int)st.range(0));
  const int step = st.range(1) == 100 ? 1 : 10;
  n.net->netin_fixed = st.range(2) != 0;
  int it = 0;
  for (int fi = 1; fi < n.net->units_flat.size; ++fi) n.net->units_flat.FastEl(fi)->act = 0.5f;
  n.net->Send_NetinDelta();   // everyone has sent 0.5 once
  for (auto _ : st) {
    n.Wiggle(step, ++it);
    n.net->Send_NetinDelta();
  }
  st.SetBytesProcessed(st.iterations() * n.ConsSent(step) * 4);
  st.counters["senders_sent"] = (double)n.net->send_pct_n;
}
BENCHMARK(BM_LeabraSendNetin)->Apply([](benchmark::internal::Benchmark* b) { ThreadArgs(b, true); });

// the same products as one dense matrix-vector product per projection
void BM_SgemvSameWeights(benchmark::State& st) {
  openblas_set_num_threads((int)st.range(0));
  std::vector<float> w((size_t)kUnits * kUnits), x(kUnits, 0.5f), y(kUnits);
  for (size_t i = 0; i < w.size(); ++i) w[i] = (float)((i * 2654435761u) % 1000) * 0.001f;
  std::vector<std::vector<float>> ws(kLayers - 1, w);
  for (auto _ : st) {
    for (auto& m : ws)
      cblas_sgemv(CblasRowMajor, CblasNoTrans, kUnits, kUnits, 1.0f, m.data(), kUnits, x.data(), 1, 0.0f, y.data(), 1);
    benchmark::DoNotOptimize(y.data());
  }
  st.SetBytesProcessed(st.iterations() * (int64_t)(kLayers - 1) * kUnits * kUnits * 4);
}
BENCHMARK(BM_SgemvSameWeights)->Apply([](benchmark::internal::Benchmark* b) { ThreadArgs(b, false); });

// a = b + s * c over arrays as large as the weights, split over n threads
void BM_StreamTriad(benchmark::State& st) { BenchTriad(st, (size_t)(kLayers - 1) * kUnits * kUnits / 3, (int)st.range(0)); }
BENCHMARK(BM_StreamTriad)->Apply([](benchmark::internal::Benchmark* b) { ThreadArgs(b, false); });

}  // namespace
