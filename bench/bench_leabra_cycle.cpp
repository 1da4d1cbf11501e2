// Leabra settling cycles (net input, inhibition, activation, statistics) of a small network
// (25-100-100-25 units, full projections) and of the large four-layer network of the net-input
// bench, on one thread and with the thread manager's own choice. Peers in the same run: sgemv
// over the small network's weights, and (in bench_leabra_netin) sgemv over the large
// network's weights and the triad.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <vector>

#include "LeabraChainNet.h"

namespace {

using CycleNet = LeabraChainNet;

// one iteration: a settle of 50 cycles from a fresh start (the start is within the timing,
// about one cycle's worth); range(0) 1 = one thread, 0 = the thread manager's choice
void BM_LeabraSmallSettle(benchmark::State& st) {
  static CycleNet n({25, 100, 100, 25}, 5);
  n.Threads(st.range(0) == 1 ? 1 : n.net->threads.DefaultNThreads());
  constexpr int kCycles = 50;
  for (auto _ : st) {
    n.Start();
    for (n.net->cycle = 0; n.net->cycle < kCycles; ++n.net->cycle) n.net->Cycle_Run();
  }
  st.counters["cycles_per_s"] = benchmark::Counter((double)st.iterations() * kCycles, benchmark::Counter::kIsRate);
  st.counters["threads_used"] = n.net->threads.using_threads ? n.net->threads.n_threads : 1;
}
BENCHMARK(BM_LeabraSmallSettle)->Arg(1)->Arg(0)->UseRealTime();

// the small network's three weight matrices as sgemv, once each per cycle
void BM_SgemvSmallWeights(benchmark::State& st) {
  openblas_set_num_threads(1);
  const int rows[] = {100, 100, 25}, cols[] = {25, 100, 100};
  std::vector<std::vector<float>> ws;
  for (int i = 0; i < 3; ++i) ws.emplace_back((size_t)rows[i] * cols[i], 0.3f);
  std::vector<float> x(100, 0.5f), y(100);
  for (auto _ : st) {
    for (int i = 0; i < 3; ++i)
      cblas_sgemv(CblasRowMajor, CblasNoTrans, rows[i], cols[i], 1.0f, ws[i].data(), cols[i], x.data(), 1, 0.0f,
                  y.data(), 1);
    benchmark::DoNotOptimize(y.data());
  }
  st.counters["cycles_per_s"] = benchmark::Counter((double)st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SgemvSmallWeights)->UseRealTime();

// one full cycle of the large network with every sender's activation changed before it, so
// that every connection is sent through as in sgemv over the same weights; range(0) the
// threads (every layer split), 0 = the thread manager's choice
void BM_LeabraLargeCycle(benchmark::State& st) {
  static CycleNet n({2048, 2048, 2048, 2048}, 64);
  n.Threads(st.range(0) >= 1 ? (int)st.range(0) : n.net->threads.DefaultNThreads(), true);
  n.Start();
  int it = 0;
  for (auto _ : st) n.FullCycle(3 * 2048, it);
  st.SetBytesProcessed(st.iterations() * (int64_t)3 * 2048 * 2048 * 4);
  st.counters["cycles_per_s"] = benchmark::Counter((double)st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LeabraLargeCycle)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
