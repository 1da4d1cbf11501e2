// Cost of one per-unit step through the unit-call manager: receiver-based and sender-based
// net input (with the row summing) over a fully connected network, for 1 .. 8 threads, and
// the manager's own overhead on a unit method that does almost nothing.

#include <benchmark/benchmark.h>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"
#include "UnitCallThreadMgr.h"

namespace {

// in -> hid -> out, side * side units each, fully connected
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
  for (int fi = 1; fi < net->units_flat.size; ++fi) net->UnFmIdx(fi)->act = 0.5f;
  return net;
}

}  // namespace

static void BM_UcallRecvNetin(benchmark::State& st) {
  Network* net = MakeNet((int)st.range(0), (int)st.range(1));
  UnitCallMeth mc(&Unit::Compute_Netin);
  for (auto _ : st) net->threads.Run(&mc, 1.0f);
  st.SetItemsProcessed(st.iterations() * net->n_cons);
  taBase::unRefDone(net);
}
BENCHMARK(BM_UcallRecvNetin)->ArgsProduct({{32, 64}, {1, 2, 4, 8}})->UseRealTime();

static void BM_UcallSendNetin(benchmark::State& st) {
  Network* net = MakeNet((int)st.range(0), (int)st.range(1));
  UnitCallMeth mc(&Unit::Send_Netin);
  float_Matrix& buf = net->send_netin_tmp;
  for (auto _ : st) {
    net->threads.Run(&mc, 1.0f);
    const int t = net->threads.using_threads ? buf.dim(1) : 1;
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      float s = 0.0f;
      for (int k = 0; k < t; ++k) s += buf.FastEl2d(fi, k);
      net->UnFmIdx(fi)->Compute_SentNetin(net, s);
    }
    buf.InitVals(0.0f);
  }
  st.SetItemsProcessed(st.iterations() * net->n_cons);
  taBase::unRefDone(net);
}
BENCHMARK(BM_UcallSendNetin)->ArgsProduct({{32, 64}, {1, 2, 4, 8}})->UseRealTime();

// the light activation step, forced onto the threads: what starting and joining them costs
static void BM_UcallOverhead(benchmark::State& st) {
  Network* net = MakeNet(32, (int)st.range(0));
  net->threads.compute_thr = 0.0f;
  UnitCallMeth mc(&Unit::Compute_Act);
  for (auto _ : st) net->threads.Run(&mc, 0.2f);
  st.SetItemsProcessed(st.iterations() * (net->units_flat.size - 1));
  taBase::unRefDone(net);
}
BENCHMARK(BM_UcallOverhead)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
