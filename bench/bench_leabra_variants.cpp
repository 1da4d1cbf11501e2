// Leabra spec variants beside the ordinary Leabra connection spec and bare loops, in one run:
// sending net input through effective weights (synaptic depression) against sending through
// the weights; a cycle of depression over every connection against the core's XCAL weight
// change (a pass of the same shape) and against the update written as a bare loop over flat
// arrays; limited-precision weight updates against ordinary ones.
// Three layers of 1024 units, two full projections (2.1M connections), one thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "CycleSynDepConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLimPrecConSpec.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "MTRnd.h"
#include "bench_chain.h"

namespace {

constexpr int kSide = 32;   // 32 x 32 = 1024 units a layer
constexpr int kUnits = kSide * kSide;
constexpr int kLayers = 3;
constexpr int64_t kCons = (int64_t)(kLayers - 1) * kUnits * kUnits;

// spec 0: LeabraConSpec, 1: CycleSynDepConSpec, 2: LeabraLimPrecConSpec on both projections
struct VNet {
  LeabraNetwork* net = nullptr;
  LeabraConSpec* spec = nullptr;
  explicit VNet(int which) {
    net = new LeabraNetwork;
    taBase::Ref(net);
    net->threads.n_threads = 1;
    net->threads.UpdateAfterEdit();
    TypeDef* st = which == 1 ? CycleSynDepConSpec::StatTypeDef()
                  : which == 2 ? LeabraLimPrecConSpec::StatTypeDef()
                               : LeabraConSpec::StatTypeDef();
    if (which > 0) spec = static_cast<LeabraConSpec*>(net->specs.New(1, st));
    Layer* prev = nullptr;
    for (int i = 0; i < kLayers; ++i) {
      prev = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), taString::format("l%d", i),
                           kSide, kSide, prev);
      if (i > 0 && spec) {
        Projection* p = prev->projections.FastEl(0);
        p->con_type = spec->min_obj_type;
        p->SetConSpec(spec);
      }
    }
    net->Build();
    net->Connect();
    MTRnd::GetRnd()->seed(1);
    net->Init_Weights();
    net->Compute_NetinScale(0.15f);
    if (!spec) spec = LeabraConSpec::FromSpec(prev->projections.FastEl(0)->con_spec.SPtr());
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      LeabraUnit* u = static_cast<LeabraUnit*>(net->units_flat.FastEl(fi));
      u->act = u->act_eq = 0.5f;
    }
  }
  ~VNet() { taBase::unRefDone(net); }
  template <class F> void ForSendGroups(F f) {
    for (int fi = 1; fi <= kUnits * (kLayers - 1); ++fi) {
      LeabraUnit* u = static_cast<LeabraUnit*>(net->units_flat.FastEl(fi));
      for (int g = 0; g < u->send.size; ++g) f(static_cast<LeabraSendCons*>(u->send.FastEl(g)), u);
    }
  }
};

VNet& TheNet(int which) {
  static VNet* nets[3] = {};
  if (!nets[which]) nets[which] = new VNet(which);
  return *nets[which];
}

// every sender changes by 0.1 each pass
void BM_LeabraVariantSendNetin(benchmark::State& st) {
  VNet& n = TheNet((int)st.range(0));
  int it = 0;
  n.net->Send_NetinDelta();
  for (auto _ : st) {
    const float a = (++it & 1) ? 0.6f : 0.5f;
    for (int fi = 1; fi <= kUnits * (kLayers - 1); ++fi) n.net->units_flat.FastEl(fi)->act = a;
    n.net->Send_NetinDelta();
  }
  st.SetBytesProcessed(st.iterations() * kCons * 4);
  st.SetLabel(st.range(0) ? "effwt (synaptic depression)" : "wt (LeabraConSpec)");
}
BENCHMARK(BM_LeabraVariantSendNetin)->Arg(0)->Arg(1)->UseRealTime();

// one depression step of every connection, through the spec's group step
void BM_LeabraCycSynDep(benchmark::State& st) {
  VNet& n = TheNet(1);
  auto* cs = static_cast<CycleSynDepConSpec*>(n.spec);
  for (auto _ : st) n.ForSendGroups([&](LeabraSendCons* g, LeabraUnit* u) { cs->Compute_CycSynDep(g, u, n.net); });
  st.SetBytesProcessed(st.iterations() * kCons * 12);   // wt and effwt read, effwt written
}
BENCHMARK(BM_LeabraCycSynDep)->UseRealTime();

// the core's own per-connection pass of the same shape (receivers read through the flat
// unit table): the XCAL weight change of every connection
void BM_LeabraCoreXCalDwt(benchmark::State& st) {
  VNet& n = TheNet(0);
  for (int fi = 1; fi < n.net->units_flat.size; ++fi) {
    LeabraUnit* u = static_cast<LeabraUnit*>(n.net->units_flat.FastEl(fi));
    u->avg_s = u->avg_m = u->avg_l = 0.5f;
  }
  for (auto _ : st)
    n.ForSendGroups([&](LeabraSendCons* g, LeabraUnit* u) { n.spec->Compute_dWt_CtLeabraXCAL(g, u, n.net); });
  st.SetBytesProcessed(st.iterations() * kCons * 8);   // dwt read and written
}
BENCHMARK(BM_LeabraCoreXCalDwt)->UseRealTime();

// the floor: the same update over flat arrays with the receivers' activations dense
void BM_BareDepressLoop(benchmark::State& st) {
  const size_t n = (size_t)kCons;
  std::vector<float> wt(n, 0.5f), eff(n, 0.5f), ract(kUnits, 0.5f);
  const float rec = 0.002f, depl = 0.0012f;
  for (auto _ : st) {
    for (size_t s = 0; s < n / kUnits; ++s) {
      float* e = eff.data() + s * kUnits;
      const float* w = wt.data() + s * kUnits;
      const float su = 0.5f;
      for (int i = 0; i < kUnits; ++i) {
        float v = e[i] + rec * (w[i] - e[i]) - depl * su * ract[i] * e[i];
        v = v > w[i] ? w[i] : v;
        e[i] = v < 0.0f ? 0.0f : v;
      }
    }
    benchmark::DoNotOptimize(eff.data());
  }
  st.SetBytesProcessed(st.iterations() * kCons * 12);
}
BENCHMARK(BM_BareDepressLoop)->UseRealTime();

// the XCAL weight update of every connection (each with a change), rounded or not
void BM_LeabraVariantWeights(benchmark::State& st) {
  VNet& n = TheNet((int)st.range(0));
  for (auto _ : st) {
    n.ForSendGroups([&](LeabraSendCons* g, LeabraUnit*) {
      float* dw = g->OwnCnVar(BaseCons::DWT);
      std::fill(dw, dw + g->size, 0.001f);
    });
    n.ForSendGroups([&](LeabraSendCons* g, LeabraUnit* u) { n.spec->Compute_Weights_CtLeabraXCAL(g, u, n.net); });
  }
  st.SetBytesProcessed(st.iterations() * kCons * 4 * 4);
  st.SetLabel(st.range(0) == 2 ? "limited precision" : "LeabraConSpec");
}
BENCHMARK(BM_LeabraVariantWeights)->Arg(0)->Arg(2)->UseRealTime();

}  // namespace
