#pragma once
// A bench Leabra network: a chain of layers of side-wide rows joined by full projections, the
// first layer k-winners-take-all at 20% and clamped to every fifth unit on, tested (no
// learning). Shared by the cycle benches and the table of ratios.

#include <vector>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "MTRnd.h"
#include "UniformRndPrjnSpec.h"
#include "bench_chain.h"

struct LeabraChainNet {
  LeabraNetwork* net = nullptr;
  std::vector<float> pat;
  // p_con < 1: the projections connect each pair with that probability instead of fully
  LeabraChainNet(const std::vector<int>& sizes, int side, float p_con = 1.0f) {
    net = new LeabraNetwork;
    taBase::Ref(net);
    Layer* prev = nullptr;
    UniformRndPrjnSpec* rnd = nullptr;
    if (p_con < 1.0f) {
      rnd = static_cast<UniformRndPrjnSpec*>(net->specs.New(1, UniformRndPrjnSpec::StatTypeDef()));
      rnd->p_con = p_con;
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
      prev = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), taString::format("l%d", (int)i),
                           side, sizes[i] / side, prev);
      if (rnd && prev->projections.size > 0) prev->projections.FastEl(0)->spec.SetSpec(rnd);
    }
    net->Build();
    net->Connect();
    MTRnd::GetRnd()->seed(1);
    LeabraLayerSpec* ls = static_cast<LeabraLayer*>(net->layers.Leaf(0))->GetLeabraLayerSpec();
    ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
    ls->kwta.k_from = KWTASpec::USE_PCT;
    ls->kwta.pct = 0.2f;
    net->train_mode = Network::TEST;
    net->UpdateAfterEdit();
    net->Init_Weights();
    pat.assign(sizes[0], 0.0f);
    for (size_t i = 0; i < pat.size(); i += 5) pat[i] = 1.0f;
  }
  ~LeabraChainNet() { taBase::unRefDone(net); }
  LeabraChainNet(const LeabraChainNet&) = delete;
  LeabraChainNet& operator=(const LeabraChainNet&) = delete;
  // n threads; every_unit: split every step (else the manager's own choice, with its own minimum)
  void Threads(int n, bool every_unit = false) {
    net->threads.n_threads = n;
    net->threads.min_units = every_unit ? 1 : UnitCallThreadMgr().min_units;
    net->threads.UpdateAfterEdit();
    net->BuildUnits_Threads();
  }
  // a fresh settle of the clamped input
  void Start() {
    net->Init_Acts();
    net->Trial_Init();
    Layer* in = net->layers.Leaf(0);
    in->ext_flag = Unit::EXT;
    for (int i = 0; i < in->units.leaves; ++i) {
      Unit* u = in->units.Leaf(i);
      u->ext = pat[i];
      u->ext_flag = Unit::EXT;
    }
    net->Settle_Init();
    net->cycle = 0;
  }
  // one cycle with every sender's activation changed first, so every connection is sent
  // through as in sgemv over the same weights
  void FullCycle(int n_senders, int& it) {
    ChangeSenders(n_senders, it);
    net->Cycle_Run();
  }
  void ChangeSenders(int n_senders, int& it) {
    const float a = (++it & 1) ? 0.6f : 0.5f;
    for (int fi = 1; fi <= n_senders; ++fi) net->units_flat.FastEl(fi)->act = a;
  }
};
