// Cost of one Cs training trial -- two settles of a fixed number of cycles (synchronous
// update), the deterministic aggregation, the weight change and the update -- on an
// input -> hidden <-> output network of side * side units per layer, for 1 .. 4 threads.

#include <benchmark/benchmark.h>

#include "CsLayer.h"
#include "CsNetwork.h"
#include "CsUnit.h"
#include "Network_Group.h"
#include "Projection.h"

namespace {

// The group holds the network and is the one object referenced here, so the destructor's single
// release ends the lifetime of both.
struct CsBenchNet {
  Network_Group* group = nullptr;
  CsNetwork* net = nullptr;
  static Projection* Prjn(Layer* to, Layer* from) {
    Projection* p = to->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = from;
    p->UpdateAfterEdit();
    return p;
  }
  CsBenchNet(int side, int n_threads) {
    group = new Network_Group;
    taBase::Ref(group);
    net = static_cast<CsNetwork*>(group->New(1, CsNetwork::StatTypeDef()));
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    Layer* lays[3];
    const char* names[3] = {"in", "hid", "out"};
    for (int i = 0; i < 3; ++i) {
      lays[i] = net->layers.New(1, CsLayer::StatTypeDef());
      lays[i]->SetName(names[i]);
      lays[i]->un_geom.x = side;
      lays[i]->un_geom.y = side;
      lays[i]->UpdateAfterEdit();
    }
    // All three layers exist before any projection is made, because the hidden layer also receives
    // from the output layer, which comes after it.
    Prjn(lays[1], lays[0]);
    Prjn(lays[2], lays[1]);
    Prjn(lays[1], lays[2]);
    net->Build();
    net->Connect();
    net->Init_Weights();
    lays[0]->ext_flag = Unit::EXT;
    lays[2]->ext_flag = Unit::TARG;
    // Flat indices start at 1. Inputs are -0.9 at each multiple of 3 and 0.9 elsewhere; targets
    // are 0.9 at odd indices and -0.9 at even ones, so the pattern is the same on every run.
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      Unit* u = net->UnFmIdx(fi);
      if (u->own_lay() == lays[0]) {
        u->ext_flag = Unit::EXT;
        u->ext = (fi % 3) ? 0.9f : -0.9f;
      } else if (u->own_lay() == lays[2]) {
        u->ext_flag = Unit::TARG;
        u->targ = (fi % 2) ? 0.9f : -0.9f;
      }
    }
  }
  ~CsBenchNet() { taBase::unRefDone(group); }
};

}  // namespace

static void BM_CsTrainTrial(benchmark::State& st) {
  CsBenchNet b((int)st.range(0), (int)st.range(1));
  const int n_cycles = 20;
  for (auto _ : st) {
    CsNetwork* net = b.net;
    net->Trial_Init();
    // The loop counts in the network's own phase_no and cycle, so the network's methods see the
    // current position.
    for (net->phase_no = 0; net->phase_no < net->phase_max; ++net->phase_no) {
      net->Settle_Init();
      for (int c = 0; c < n_cycles; ++c) {
        net->cycle = c;
        net->Cycle_Run();
      }
      net->Settle_Final();
      // The phase moves on only after a minus-phase settle, so the last settle leaves it unchanged
      // for Trial_Final.
      if (net->phase == CsNetwork::MINUS_PHASE) net->Trial_UpdatePhase();
    }
    net->Trial_Final();
    net->Compute_Weights();
  }
  // Items are connections, counted once per trial and not once per cycle.
  st.SetItemsProcessed(st.iterations() * b.net->n_cons);
}
// Wall time is used because the main thread's CPU time would leave out work done on other threads.
BENCHMARK(BM_CsTrainTrial)->ArgsProduct({{16, 32}, {1, 2, 4}})->UseRealTime();
