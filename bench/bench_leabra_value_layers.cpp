// Decoding of value-coded layers, once per cycle per layer, beside the plain Leabra cycle
// statistics of the same layer (which every layer pays) and beside the same decoding written as
// a bare loop over flat arrays (the floor): a scalar-value layer of 64 groups of 12 units, and
// a 21 x 21 two-dimensional value layer read by weighted average (one pair) and by peaks (three).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "MTRnd.h"
#include "ScalarValLayerSpec.h"
#include "TwoDValLayerSpec.h"

namespace {

constexpr int kGroups = 64, kGroupUnits = 12, kSide = 21;

struct ValNets {
  LeabraNetwork* net = nullptr;
  LeabraLayer* scalar = nullptr;
  TwoDValLeabraLayer* twod = nullptr;
  ScalarValLayerSpec* ss = nullptr;
  TwoDValLayerSpec* ts = nullptr;
  ValNets() {
    net = new LeabraNetwork;
    taBase::Ref(net);
    net->threads.n_threads = 1;
    net->threads.UpdateAfterEdit();
    scalar = static_cast<LeabraLayer*>(net->layers.New(1, LeabraLayer::StatTypeDef()));
    scalar->un_geom.x = kGroupUnits;
    scalar->un_geom.y = 1;
    scalar->unit_groups = true;
    scalar->gp_geom.x = 8;
    scalar->gp_geom.y = kGroups / 8;
    scalar->UpdateAfterEdit();
    ss = static_cast<ScalarValLayerSpec*>(net->specs.New(1, ScalarValLayerSpec::StatTypeDef()));
    ss->scalar.rep = ScalarValSpec::GAUSSIAN;
    ss->Defaults_init();
    ss->UpdateAfterEdit();
    scalar->SetLayerSpec(ss);
    twod = static_cast<TwoDValLeabraLayer*>(net->layers.New(1, TwoDValLeabraLayer::StatTypeDef()));
    twod->un_geom.x = kSide;
    twod->un_geom.y = kSide;
    ts = static_cast<TwoDValLayerSpec*>(net->specs.New(1, TwoDValLayerSpec::StatTypeDef()));
    twod->SetLayerSpec(ts);
    twod->UpdateAfterEdit();
    net->Build();
    net->Connect();
    MTRnd::GetRnd()->seed(1);
    net->Init_Weights();
    // smooth activity: a bump per scalar group, three bumps over the grid
    for (int g = 0; g < kGroups; ++g)
      for (int i = 1; i < kGroupUnits; ++i) {
        const float d = (float)(i - 1 - g % 10) / 2.0f;
        static_cast<LeabraUnit*>(scalar->UnitAccess(Layer::ACC_GP, i, g))->act_eq = 0.9f * std::exp(-d * d);
      }
    for (int i = 0; i < kSide * kSide; ++i) {
      const float x = (float)(i % kSide), y = (float)(i / kSide);
      float a = 0.0f;
      for (const float* c : {(const float[]){4, 5}, (const float[]){15, 9}, (const float[]){8, 17}})
        a += std::exp(-((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1])) / 4.0f);
      static_cast<LeabraUnit*>(twod->units.Leaf(i))->act_eq = 0.9f * std::min(1.0f, a);
    }
  }
  ~ValNets() { taBase::unRefDone(net); }
};

ValNets& Nets() {
  static ValNets* n = new ValNets;
  return *n;
}

void BM_ScalarValReadValue(benchmark::State& st) {
  ValNets& n = Nets();
  for (auto _ : st) n.ss->ReadValue(n.scalar, n.net);
  st.SetItemsProcessed(st.iterations() * kGroups * kGroupUnits);
}
BENCHMARK(BM_ScalarValReadValue)->UseRealTime();

// the statistics every Leabra layer computes each cycle, over the same layer
void BM_ScalarLayerBaseCycleStats(benchmark::State& st) {
  ValNets& n = Nets();
  for (auto _ : st) n.ss->LeabraLayerSpec::Compute_CycleStats(n.scalar, n.net);
  st.SetItemsProcessed(st.iterations() * kGroups * kGroupUnits);
}
BENCHMARK(BM_ScalarLayerBaseCycleStats)->UseRealTime();

// floor: the same weighted averages over a dense array of activations
void BM_BareScalarDecode(benchmark::State& st) {
  ValNets& n = Nets();
  std::vector<float> acts(kGroups * kGroupUnits), vals(kGroups);
  for (int g = 0; g < kGroups; ++g)
    for (int i = 0; i < kGroupUnits; ++i)
      acts[g * kGroupUnits + i] = static_cast<LeabraUnit*>(n.scalar->UnitAccess(Layer::ACC_GP, i, g))->act_eq;
  const float incr = 2.0f / (kGroupUnits - 2);
  for (auto _ : st) {
    for (int g = 0; g < kGroups; ++g) {
      const float* a = acts.data() + g * kGroupUnits;
      float sum = 0.0f, wsum = 0.0f;
      for (int i = 1; i < kGroupUnits; ++i) {
        const float v = std::min(0.95f, std::max(0.0f, a[i])) / 0.95f;
        sum += v;
        wsum += v * (-0.5f + (float)(i - 1) * incr);
      }
      vals[g] = wsum / std::max(sum, 0.2f);
    }
    benchmark::DoNotOptimize(vals.data());
  }
  st.SetItemsProcessed(st.iterations() * kGroups * kGroupUnits);
}
BENCHMARK(BM_BareScalarDecode)->UseRealTime();

// arg: number of pairs read (1: weighted average, 3: peaks)
void BM_TwoDValReadValue(benchmark::State& st) {
  ValNets& n = Nets();
  n.ts->twod.n_vals = (int)st.range(0);
  n.twod->UpdateTwoDValsGeom();
  for (auto _ : st) n.ts->ReadValue(n.twod, n.net);
  st.SetItemsProcessed(st.iterations() * kSide * kSide);
  st.SetLabel(st.range(0) == 1 ? "weighted average" : "peaks");
}
BENCHMARK(BM_TwoDValReadValue)->Arg(1)->Arg(3)->UseRealTime();

void BM_TwoDLayerBaseCycleStats(benchmark::State& st) {
  ValNets& n = Nets();
  for (auto _ : st) n.ts->LeabraLayerSpec::Compute_CycleStats(n.twod, n.net);
  st.SetItemsProcessed(st.iterations() * kSide * kSide);
}
BENCHMARK(BM_TwoDLayerBaseCycleStats)->UseRealTime();

// floor: the 2-d weighted average over a dense array
void BM_BareTwoDDecode(benchmark::State& st) {
  ValNets& n = Nets();
  std::vector<float> acts(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) acts[i] = static_cast<LeabraUnit*>(n.twod->units.Leaf(i))->act_eq;
  const float incr = 2.0f / (kSide - 1);
  float out[2];
  for (auto _ : st) {
    float sum = 0.0f, wx = 0.0f, wy = 0.0f;
    for (int i = 0; i < kSide * kSide; ++i) {
      const float v = std::min(0.95f, std::max(0.0f, acts[i])) / 0.95f;
      sum += v;
      wx += v * (-0.5f + (float)(i % kSide) * incr);
      wy += v * (-0.5f + (float)(i / kSide) * incr);
    }
    out[0] = wx / std::max(sum, 0.2f);
    out[1] = wy / std::max(sum, 0.2f);
    benchmark::DoNotOptimize(out);
  }
  st.SetItemsProcessed(st.iterations() * kSide * kSide);
}
BENCHMARK(BM_BareTwoDDecode)->UseRealTime();

}  // namespace
