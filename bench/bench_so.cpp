// Cost of one self-organizing training trial (feed-forward pass, competition, weight change)
// plus the weight update: an input layer of side * side units into a competitive layer
// (hard competition, competitive rule) or a map (distance net input, soft-competitive rule,
// 3 x 3 kernel), for 1 .. 4 threads.

#include <benchmark/benchmark.h>

#include "ClConSpec.h"
#include "ClLayerSpec.h"
#include "Network_Group.h"
#include "Projection.h"
#include "SoLayer.h"
#include "SoNetwork.h"
#include "SoftClConSpec.h"
#include "SomLayerSpec.h"
#include "SomUnitSpec.h"

namespace {

// Holds a ready-to-train two-layer network inside a group. Only the group is referenced here, and
// releasing it in the destructor also disposes of the network.
struct SoBenchNet {
  Network_Group* group = nullptr;
  SoNetwork* net = nullptr;
  SoBenchNet(int side, int n_threads, bool som) {
    group = new Network_Group;
    taBase::Ref(group);
    net = static_cast<SoNetwork*>(group->New(1, SoNetwork::StatTypeDef()));
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    SoLayer* in = static_cast<SoLayer*>(net->layers.New(1, SoLayer::StatTypeDef()));
    in->SetName("in");
    in->un_geom.x = in->un_geom.y = side;
    in->UpdateAfterEdit();
    SoLayer* out = static_cast<SoLayer*>(net->layers.New(1, SoLayer::StatTypeDef()));
    out->SetName("out");
    out->un_geom.x = out->un_geom.y = side;
    out->UpdateAfterEdit();
    Projection* p = out->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = in;
    p->UpdateAfterEdit();
    net->Build();
    net->Connect();
    // Both branches replace specs after connecting but before Init_Weights, so the weights are
    // initialized under the connection spec that will train them. The map also needs its own unit
    // spec; the competitive layer keeps the default one.
    if (som) {
      auto* ls = static_cast<SomLayerSpec*>(net->specs.New(1, SomLayerSpec::StatTypeDef()));
      // The kernel's shape comes first, because GaussianKernelActs fills in values for the
      // positions it defines.
      ls->KernelRectangle(3, 3, 0, 0);
      ls->GaussianKernelActs(1.0f, 1.0f);
      out->SetLayerSpec(ls);
      out->SetUnitSpec(static_cast<UnitSpec*>(net->specs.New(1, SomUnitSpec::StatTypeDef())));
      p->SetConSpec(static_cast<ConSpec*>(net->specs.New(1, SoftClConSpec::StatTypeDef())));
    } else {
      out->SetLayerSpec(static_cast<SoLayerSpec*>(net->specs.New(1, ClLayerSpec::StatTypeDef())));
      p->SetConSpec(static_cast<ConSpec*>(net->specs.New(1, ClConSpec::StatTypeDef())));
    }
    net->Init_Weights();
    // The external-input flag is set on the layer as well as on each of its units.
    in->ext_flag = Unit::EXT;
    for (int i = 0; i < in->units.leaves; ++i) {
      Unit* u = in->units.Leaf(i);
      u->ext_flag = Unit::EXT;
      // Every third unit gets 0 and the rest 1: with side 16, 86 of the 256 inputs are 0 and 170
      // are 1. The pattern stays the same for all trials.
      u->ext = (i % 3) ? 1.0f : 0.0f;
    }
    // Training mode makes the trial include the weight change that RunTrials then applies.
    net->train_mode = Network::TRAIN;
  }
  ~SoBenchNet() { taBase::unRefDone(group); }
};

void RunTrials(benchmark::State& st, bool som) {
  SoBenchNet b((int)st.range(0), (int)st.range(1), som);
  for (auto _ : st) {
    b.net->Trial_Run();
    // Applies the trial's changes, so each iteration starts from the weights the one before left
    // behind.
    b.net->Compute_Weights();
  }
  // Items are connections: side 32 gives 1024 * 1024 = 1,048,576 per trial.
  st.SetItemsProcessed(st.iterations() * b.net->n_cons);
}

}  // namespace

static void BM_SoClTrainTrial(benchmark::State& st) { RunTrials(st, false); }
// Wall time is used because the main thread's CPU time would leave out work done on the other
// threads.
BENCHMARK(BM_SoClTrainTrial)->ArgsProduct({{16, 32}, {1, 2, 4}})->UseRealTime();

static void BM_SoSomTrainTrial(benchmark::State& st) { RunTrials(st, true); }
BENCHMARK(BM_SoSomTrainTrial)->ArgsProduct({{16, 32}, {1, 2, 4}})->UseRealTime();
