// One training trial of the wizard's theta-phase hippocampus (two EC slots: EC_in, EC_out,
// DG, CA3, CA1, subiculum; about 210k connections) beside the same network with every layer
// on a plain Leabra layer spec: the same connections and cycles, without the theta-phase
// switching, act_mid recording, EC_out clamping and novelty. One thread.

#include <benchmark/benchmark.h>

#include "CalvetraRoot.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTrialRun.h"
#include "LeabraUnit.h"
#include "LeabraWizard.h"
#include "RecvCons.h"
#include "MTRnd.h"
#include "taMisc.h"

namespace {

struct HippoBenchNet {
  CalvetraRoot* root = nullptr;
  LeabraNetwork* net = nullptr;
  Layer* ecin = nullptr;
  explicit HippoBenchNet(bool theta) {
    taMisc::gui_active = false;
    root = new CalvetraRoot;
    taBase::Ref(root);
    auto* prj = static_cast<LeabraProject*>(root->projects.New(1, LeabraProject::StatTypeDef()));
    auto* wiz = static_cast<LeabraWizard*>(prj->wizards.SafeEl(0));
    net = static_cast<LeabraNetwork*>(prj->GetNewNetwork());
    wiz->Hippo(net, 2);
    if (!theta) {
      auto* plain = static_cast<LeabraLayerSpec*>(net->specs.New(1, LeabraLayerSpec::StatTypeDef()));
      FOREACH_LEAF(Layer, l, net->layers) static_cast<LeabraLayer*>(l)->SetLayerSpec(plain);
    }
    net->threads.n_threads = 1;
    net->threads.UpdateAfterEdit();
    MTRnd::GetRnd()->seed(3);
    net->Build();
    net->Init_Weights();
    ecin = net->FindLayer("EC_in");
  }
  ~HippoBenchNet() { taBase::unRefDone(root); }
  // EC_in clamped to a fixed sparse pattern, then the phases and the weight update
  void Trial() {
    ecin->Init_InputData(net);
    ecin->ext_flag = Unit::EXT;
    for (int i = 0; i < ecin->units.leaves; ++i) {
      Unit* u = ecin->units.Leaf(i);
      u->ext = i % 4 == 0 ? 1.0f : 0.0f;
      u->ext_flag = Unit::EXT;
    }
    RunLeabraTrial(net);
    net->Compute_Weights();
  }
};

void BM_LeabraHippoTrial(benchmark::State& st) {
  HippoBenchNet h(st.range(0) != 0);
  h.net->train_mode = Network::TRAIN;
  for (auto _ : st) h.Trial();
  double cons = 0;
  FOREACH_LEAF(Layer, l, h.net->layers) {
    for (int i = 0; i < l->units.leaves; ++i)
      for (int g = 0; g < l->units.Leaf(i)->recv.size; ++g) cons += l->units.Leaf(i)->recv.FastEl(g)->size;
  }
  st.counters["cons"] = cons;
  st.SetLabel(st.range(0) ? "theta-phase hippocampus" : "same network, plain layer specs");
}
BENCHMARK(BM_LeabraHippoTrial)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
