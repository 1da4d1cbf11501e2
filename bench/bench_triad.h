#pragma once
// The STREAM triad a = b + s * c over n floats, split over nt threads: the memory-bandwidth
// floor that the benches of streaming kernels run beside in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

inline void BenchTriad(benchmark::State& st, size_t n, int nt) {
  std::vector<float> a(n), b(n, 1.0f), c(n, 2.0f);
  for (auto _ : st) {
    std::vector<std::thread> th;
    const size_t chunk = (n + nt - 1) / nt;
    for (int t = 0; t < nt; ++t) {
      th.emplace_back([&, t] {
        const size_t s = t * chunk, e = std::min(n, s + chunk);
        for (size_t i = s; i < e; ++i) a[i] = b[i] + 3.0f * c[i];
      });
    }
    for (auto& x : th) x.join();
    benchmark::DoNotOptimize(a.data());
  }
  st.SetBytesProcessed(st.iterations() * (int64_t)n * 12);
}
