// Cost of one Bp training trial (learning rate, forward pass, backpropagation, weight
// change) plus the weight update, on a three-layer network of side * side units per layer,
// for 1 .. 4 threads.

#include <benchmark/benchmark.h>

#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpUnit.h"
#include "Network_Group.h"
#include "Projection.h"

#include <vector>

namespace {

struct BpBenchNet {
  Network_Group* group = nullptr;
  BpNetwork* net = nullptr;
  BpBenchNet(int side, int n_threads) : BpBenchNet({side * side, side * side, side * side}, side, n_threads) {}
  // layers of sizes[i] units, rows of width side (1: one row per layer)
  BpBenchNet(const std::vector<int>& sizes, int side, int n_threads) {
    group = new Network_Group;
    taBase::Ref(group);
    net = static_cast<BpNetwork*>(group->New(1, BpNetwork::StatTypeDef()));
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    Layer* prev = nullptr;
    int k = 0;
    for (int n : sizes) {
      Layer* lay = net->layers.New(1, BpLayer::StatTypeDef());
      lay->SetName("l" + taString(k++));
      lay->un_geom.x = side;
      lay->un_geom.y = n / side;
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
    net->Connect();
    net->Init_Weights();
    Layer* in = net->layers.Leaf(0);
    in->ext_flag = Unit::EXT;
    prev->ext_flag = Unit::TARG;
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      Unit* u = net->UnFmIdx(fi);
      if (u->own_lay() == in) {
        u->ext_flag = Unit::EXT;
        u->ext = (fi % 3) ? 1.0f : 0.0f;
      } else if (u->own_lay() == prev) {
        u->ext_flag = Unit::TARG;
        u->targ = (fi % 2) ? 1.0f : 0.0f;
      }
    }
  }
  ~BpBenchNet() { taBase::unRefDone(group); }
};

}  // namespace

static void BM_BpTrainTrial(benchmark::State& st) {
  BpBenchNet b((int)st.range(0), (int)st.range(1));
  for (auto _ : st) {
    b.net->Trial_Run();
    b.net->Compute_Weights();
  }
  st.SetItemsProcessed(st.iterations() * b.net->n_cons);
}
BENCHMARK(BM_BpTrainTrial)->ArgsProduct({{16, 32}, {1, 2, 4}})->UseRealTime();

// the hot-path table's online case (256-512-256, one pattern at a time), for profiling
static void BM_BpOnline256_512_256(benchmark::State& st) {
  BpBenchNet b({256, 512, 256}, 1, (int)st.range(0));
  for (auto _ : st) {
    b.net->Trial_Run();
    b.net->Compute_Weights();
  }
  st.SetItemsProcessed(st.iterations() * b.net->n_cons);
}
BENCHMARK(BM_BpOnline256_512_256)->Arg(1)->UseRealTime();

// the table's threaded case (2048-2048-2048), one thread against all of them
static void BM_BpOnline2048(benchmark::State& st) {
  BpBenchNet b({2048, 2048, 2048}, 1, (int)st.range(0));
  for (auto _ : st) {
    b.net->Trial_Run();
    b.net->Compute_Weights();
  }
  st.SetItemsProcessed(st.iterations() * b.net->n_cons);
}
BENCHMARK(BM_BpOnline2048)->Arg(1)->Arg(4)->Arg(15)->UseRealTime();
