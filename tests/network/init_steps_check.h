#pragma once
// A connection spec's group-level initialisation against its per-connection steps, for the
// families whose specs extend those steps.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ConSpec.h"
#include "Layer.h"
#include "MTRnd.h"
#include "Network.h"
#include "RecvCons.h"
#include "Unit.h"

// For every receiving group of net (owning or pointing): from the same seed and the same
// starting values, the spec's Init_Weights then Init_Weights_post leave every variable of every
// connection bit for bit as C_Init_Weights, C_Init_dWt and C_Init_Weights_post called
// connection by connection do. Returns the number of groups compared.
inline int ExpectGroupInitMatchesPerConnection(Network* net, uint32_t seed = 5) {
  int n_groups = 0;
  for (int l = 0; l < net->layers.leaves; ++l) {
    Layer* lay = net->layers.Leaf(l);
    for (int k = 0; k < lay->units.leaves; ++k) {
      Unit* u = lay->units.Leaf(k);
      for (int g = 0; g < u->recv.size; ++g) {
        RecvCons* cg = u->recv.FastEl(g);
        ConSpec* cs = cg->GetConSpec();
        if (!cs || cg->size == 0) continue;
        const int nv = cg->OwnCons() ? cg->NConVars() : cg->UnCons(0, net)->NConVars();
        auto start = [&] {   // values no init step leaves, different per slot
          for (int i = 0; i < cg->size; ++i)
            for (int v = 0; v < nv; ++v) cg->Cn(i, v, net) = 3.0f + 0.25f * v + 0.01f * i;
        };
        auto values = [&] {
          std::vector<float> out;
          for (int i = 0; i < cg->size; ++i)
            for (int v = 0; v < nv; ++v) out.push_back(cg->Cn(i, v, net));
          return out;
        };
        start();
        MTRnd::InitSeeds(seed + n_groups);
        cs->Init_Weights(cg, u, net);
        cs->Init_Weights_post(cg, u, net);
        const std::vector<float> group = values();
        start();
        MTRnd::InitSeeds(seed + n_groups);
        for (int i = 0; i < cg->size; ++i) cs->C_Init_Weights(cg, i, u, cg->Un(i, net), net);
        for (int i = 0; i < cg->size; ++i) cs->C_Init_dWt(cg, i, u, cg->Un(i, net), net);
        for (int i = 0; i < cg->size; ++i) cs->C_Init_Weights_post(cg, i, u, cg->Un(i, net), net);
        EXPECT_EQ(group, values()) << lay->name << " unit " << k << " group " << g << " ("
                                   << cs->GetTypeDef()->name << (cg->OwnCons() ? ", owning)" : ", pointing)");
        ++n_groups;
      }
    }
  }
  return n_groups;
}

// The same over a fresh two-layer network of a family's fixture: a spec of type spec_td on the
// projection of 5 senders onto 6 receivers, set up by setup before the build.
template <class Fixture>
void ExpectTwoLayerGroupInitMatches(TypeDef* spec_td, const std::function<void(ConSpec*)>& setup) {
  Fixture f;
  Layer* in = f.AddLayer("In", 5);
  Layer* out = f.AddLayer("Out", 6);
  Projection* p = f.AddPrjn(out, in);
  auto* cs = static_cast<ConSpec*>(f.net->specs.New(1, spec_td));
  ASSERT_TRUE(p->SetConSpec(cs));
  setup(cs);
  f.BuildAll(3);
  EXPECT_EQ(ExpectGroupInitMatchesPerConnection(f.net), 6);
}
