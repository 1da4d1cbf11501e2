#pragma once
// Small Leabra networks for the spec variants: an input, a hidden and an output layer, a
// chosen connection spec on a chosen projection, and whole trials run the way a control
// program runs them (phases of cycles, then the weight update).

#include <sstream>
#include <utility>
#include <vector>

#include "DumpFile.h"
#include "LeabraSendCons.h"
#include "leabra_fixture.h"

struct VariantNet : LeabraFixture {
  LeabraLayer* in = nullptr;
  LeabraLayer* hid = nullptr;
  LeabraLayer* out = nullptr;
  LeabraPrjn* hid_in = nullptr;
  LeabraPrjn* out_hid = nullptr;

  explicit VariantNet(int n_threads = 1, int n_in = 4, int n_hid = 6, int n_out = 4) : LeabraFixture(n_threads) {
    in = AddLayer("Input", n_in);
    hid = AddLayer("Hidden", n_hid);
    out = AddLayer("Output", n_out);
    in->layer_type = Layer::INPUT;
    out->layer_type = Layer::TARGET;
    hid_in = AddLPrjn(hid, in);
    out_hid = AddLPrjn(out, hid);
    net->cycle_max = 20;
  }
  // a new spec of type T in the network, set on p with the connection type it requires
  template <class T> T* UseConSpec(Projection* p) {
    T* cs = NewSpec<T>();
    if (cs->min_obj_type && !p->con_type->InheritsFrom(cs->min_obj_type)) p->con_type = cs->min_obj_type;
    EXPECT_TRUE(p->SetConSpec(cs)) << T::StatTypeDef()->name;
    return cs;
  }
  // one trial of pattern k: input unit k on, output unit (k + 1) mod n the target
  void Trial(int k, bool update = true) {
    const int ni = in->units.leaves, no = out->units.leaves;
    std::vector<float> x(ni, 0.0f), t(no, 0.0f);
    x[k % ni] = 1.0f;
    t[(k + 1) % no] = 1.0f;
    in->Init_InputData(net);
    out->Init_InputData(net);
    SetInput(in, x);
    SetTarget(out, t);
    RunLeabraTrial(net);
    if (update) net->Compute_Weights();
  }
  // the phases of one trial as a control program runs them, n_cycles per phase (0: the
  // network's own cycle_max of the phase)
  static void RunPhases(LeabraNetwork* net, int n_cycles) {
    net->Trial_Init();
    while (net->phase_no < net->phase_max) {
      net->Settle_Init();
      const int nc = n_cycles > 0 ? n_cycles : net->cycle_max;
      for (int c = 0; c < nc; ++c) {
        net->cycle = c;
        net->Cycle_Run();
      }
      net->Settle_Final();
      net->phase_no = net->phase_no + 1;
      net->Trial_UpdatePhase();
    }
    net->Trial_Final();
  }
  // epochs of four one-hot input patterns k = 0..3: set_target(k) gives the trial its target,
  // err(k) scores the minus phase after it; the mean error of the first epoch and of the last
  // (at most max_epochs more, stopping once below goal)
  template <class T, class E>
  std::pair<float, float> TrainPatterns(T set_target, E err, int max_epochs, float goal) {
    net->train_mode = Network::TRAIN;
    auto epoch = [&]() {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        std::vector<float> x(in->units.leaves, 0.0f);
        x[k] = 1.0f;
        in->Init_InputData(net);
        SetInput(in, x);
        set_target(k);
        RunPhases(net, 0);   // the network's own phase lengths
        sum += err(k);
        net->Compute_Weights();
      }
      return sum / 4.0f;
    };
    const float first = epoch();
    float last = first;
    for (int e = 0; e < max_epochs && last > goal; ++e) last = epoch();
    return {first, last};
  }
  void Train(int n_trials) {
    net->train_mode = Network::TRAIN;
    for (int k = 0; k < n_trials; ++k) Trial(k);
  }
  // every value of variable var of every sending group, then every bias weight
  std::vector<float> Values(int var = BaseCons::WT) const {
    std::vector<float> v;
    for (int i = 1; i < net->units_flat.size; ++i) {
      Unit* u = net->units_flat.FastEl(i);
      for (int g = 0; g < u->send.size; ++g) {
        SendCons* sg = u->send.FastEl(g);
        if (sg->NConVars() <= var) continue;
        for (int c = 0; c < sg->size; ++c) v.push_back(sg->OwnCn(c, var));
      }
      if (var == BaseCons::WT && u->bias.size > 0) v.push_back(u->bias.OwnCn(0, BaseCons::WT));
    }
    return v;
  }
  static LeabraSendCons* SendGp(Layer* lay, int unit, int g = 0) {
    return static_cast<LeabraSendCons*>(lay->units.Leaf(unit)->send.FastEl(g));
  }
};
