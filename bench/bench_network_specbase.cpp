// Costs of the base connection spec's group kernels on one full projection: receiver-based
// net input, sender-based net input into the task row, and the weight update. Argument:
// layer size n (n x n connections).

#include <benchmark/benchmark.h>

#include "ConSpec.h"
#include "Layer.h"
#include "MTRnd.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "Unit_Group.h"

namespace {

// Builds the n x n projection by hand, without net->Build(), so the kernels can be called directly
// on single connection groups. The network owns the layers and the projection; the other pointers
// are valid only as long as it lives.
struct FullNet {
  Network* net;
  Layer* in;
  Layer* out;
  Projection* prjn;
  explicit FullNet(int n) {
    net = new Network;
    taBase::Ref(net);
    in = AddLayer("in", n);
    out = AddLayer("out", n);
    prjn = out->projections.New(1, Projection::StatTypeDef());
    prjn->from_type = Projection::CUSTOM;
    prjn->from = in;
    // Comes after both layers have their units, because the flat unit table and the per-thread
    // buffer are sized from them.
    net->UpdtAfterNetMod();
    // Room is reserved on both sides before the first ConnectFrom: each receiver gets n senders
    // and each sender n receivers.
    FOREACH_LEAF(Unit, ru, out->units) ru->RecvConsPreAlloc(n, prjn);
    FOREACH_LEAF(Unit, su, in->units) su->SendConsPreAlloc(n, prjn);
    FOREACH_LEAF(Unit, cu, out->units) {
      FOREACH_LEAF(Unit, fu, in->units) cu->ConnectFrom(fu, prjn);
    }
    // A fixed seed makes random draws during weight initialization repeat from run to run.
    MTRnd::InitSeeds(1);
    // With a single projection, each receiver has one receiving group, at index 0; the benches
    // below rely on the same index.
    FOREACH_LEAF(Unit, wu, out->units) prjn->GetConSpec()->Init_Weights(wu->recv.FastEl(0), wu, net);
    FOREACH_LEAF(Unit, au, in->units) au->act = 0.5f;
  }
  ~FullNet() { taBase::unRefDone(net); }
  Layer* AddLayer(const char* nm, int n) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->name = nm;
    lay->un_geom.x = n;
    lay->un_geom.y = 1;
    lay->UpdateAfterEdit();
    // Units are created at once, since the constructor loops over them to connect them.
    lay->BuildUnits();
    return lay;
  }
};

}  // namespace

static void BM_ConSpecComputeNetin(benchmark::State& st) {
  FullNet fn((int)st.range(0));
  ConSpec* cs = fn.prjn->GetConSpec();
  for (auto _ : st) {
    float sum = 0.0f;
    FOREACH_LEAF(Unit, ru, fn.out->units) sum += cs->Compute_Netin(ru->recv.FastEl(0), ru, fn.net);
    // Using the sum keeps the compiler from dropping the net input calls.
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * st.range(0) * st.range(0));
}
BENCHMARK(BM_ConSpecComputeNetin)->Arg(100)->Arg(400);

// the sending groups point into the receivers' values here, so this is the indirect path
static void BM_ConSpecSendNetinPointing(benchmark::State& st) {
  FullNet fn((int)st.range(0));
  ConSpec* cs = fn.prjn->GetConSpec();
  for (auto _ : st) {
    // The 0 picks the task row to write; all senders run on the calling thread and share it.
    FOREACH_LEAF(Unit, su, fn.in->units) cs->Send_Netin(su->send.FastEl(0), fn.net, 0, su);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0) * st.range(0));
}
BENCHMARK(BM_ConSpecSendNetinPointing)->Arg(100)->Arg(400);

static void BM_ConSpecDwtAndWeights(benchmark::State& st) {
  FullNet fn((int)st.range(0));
  ConSpec* cs = fn.prjn->GetConSpec();
  cs->wt_limits.type = WeightLimits::MIN_MAX;
  // Activations near zero keep any weight change that scales with them tiny, so the weights drift
  // little over many iterations.
  FOREACH_LEAF(Unit, ru, fn.out->units) ru->act = 1e-6f;
  for (auto _ : st) {
    FOREACH_LEAF(Unit, ru, fn.out->units) {
      cs->Compute_dWt(ru->recv.FastEl(0), ru, fn.net);
      // Must follow Compute_dWt for the same group, as it applies the change just computed.
      cs->Compute_Weights(ru->recv.FastEl(0), ru, fn.net);
    }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0) * st.range(0));
}
BENCHMARK(BM_ConSpecDwtAndWeights)->Arg(100)->Arg(400);
