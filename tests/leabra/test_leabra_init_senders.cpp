// Init_Weights of a Leabra network with the draw-independent steps on the sending groups
// against the receivers' walk: from the same seed and the same junk start values, every
// variable of every connection and bias comes out bit for bit the same, for networks that mix
// projections that take the senders' pass with ones that cannot (a variant spec, a weight
// pattern, a lesioned sending layer, symmetric weights written across projections).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "FastWtConSpec.h"
#include "GradientWtsPrjnSpec.h"
#include "MTRnd.h"
#include "RandomPrjnSpec.h"
#include "leabra_fixture.h"

namespace {

struct Shape {
  const char* name;
  std::function<void(LeabraFixture&, std::vector<Layer*>&)> build;   // layers, projections, specs
  std::function<void(LeabraFixture&, std::vector<Layer*>&)> after;   // after the build (may be empty)
};

// every connection value of every owning group and every bias, in network order
std::vector<float> AllValues(Network* net) {
  std::vector<float> out;
  for (int fi = 1; fi < net->units_flat.size; ++fi) {
    Unit* u = net->units_flat.FastEl(fi);
    auto group = [&](BaseCons* cg) {
      if (!cg->OwnCons()) return;
      for (int v = 0; v < cg->NConVars(); ++v) out.insert(out.end(), cg->OwnCnVar(v), cg->OwnCnVar(v) + cg->size);
    };
    for (int g = 0; g < u->send.size; ++g) group(u->send.FastEl(g));
    for (int g = 0; g < u->recv.size; ++g) group(u->recv.FastEl(g));
    group(&u->bias);
  }
  return out;
}

void Junk(Network* net) {
  for (int fi = 1; fi < net->units_flat.size; ++fi) {
    Unit* u = net->units_flat.FastEl(fi);
    for (int g = 0; g < u->send.size; ++g) {
      BaseCons* cg = u->send.FastEl(g);
      if (!cg->OwnCons()) continue;
      for (int v = 0; v < cg->NConVars(); ++v)
        for (int i = 0; i < cg->size; ++i) cg->OwnCn(i, v) = 3.0f + 0.25f * v + 0.001f * i + 0.01f * fi;
    }
  }
}

std::vector<float> InitValues(const Shape& s, bool on_senders) {
  LeabraFixture f;
  std::vector<Layer*> lay;
  MTRnd::GetRnd()->seed(13);
  s.build(f, lay);
  f.BuildAll(2);
  if (s.after) s.after(f, lay);
  f.net->init_on_senders = on_senders;
  EXPECT_TRUE(f.net->CheckConfig(true)) << "the network must pass its check, else Init_Weights does nothing";
  Junk(f.net);
  MTRnd::GetRnd()->seed(21);
  f.net->Init_Weights();
  return AllValues(f.net);
}

void Chain(LeabraFixture& f, std::vector<Layer*>& lay, int n, int x, int y) {
  for (int i = 0; i < n; ++i) lay.push_back(f.AddLayer(taString::format("l%d", i).chars(), x, y));
  for (int i = 1; i < n; ++i) f.AddLPrjn(lay[i], lay[i - 1]);
}

}  // namespace

TEST(LeabraInitSenders, SameValuesAsTheReceiversWalk) {
  const Shape shapes[] = {
      {"full and random projections, a self projection, a lesioned unit",
       [](LeabraFixture& f, std::vector<Layer*>& lay) {
         Chain(f, lay, 3, 10, 6);
         LeabraPrjn* rp = f.AddLPrjn(lay[2], lay[0]);
         f.UsePrjnSpec<RandomPrjnSpec>(rp)->p_con = 0.3f;
         f.AddLPrjn(lay[1], lay[1]);
       },
       [](LeabraFixture&, std::vector<Layer*>& lay) { lay[1]->units.Leaf(4)->Lesion(); }},
      {"a variant spec, a weight pattern, symmetric weights both ways",
       [](LeabraFixture& f, std::vector<Layer*>& lay) {
         Chain(f, lay, 3, 8, 5);
         LeabraPrjn* back = f.AddLPrjn(lay[1], lay[2]);
         LeabraConSpec* sym = f.NewSpec<LeabraConSpec>();
         sym->wt_limits.sym = true;
         lay[2]->projections.FastEl(0)->con_spec.SetSpec(sym);
         back->con_spec.SetSpec(sym);
         FastWtConSpec* fw = f.NewSpec<FastWtConSpec>();
         Projection* p0 = lay[1]->projections.FastEl(0);
         if (fw->min_obj_type && !p0->con_type->InheritsFrom(fw->min_obj_type)) p0->con_type = fw->min_obj_type;
         ASSERT_TRUE(p0->SetConSpec(fw));
         LeabraPrjn* pat = f.AddLPrjn(lay[2], lay[0]);
         f.UsePrjnSpec<GradientWtsPrjnSpec>(pat)->init_wts = true;
       },
       nullptr},
      {"lesioned sending and receiving layers",
       [](LeabraFixture& f, std::vector<Layer*>& lay) {
         Chain(f, lay, 4, 9, 4);
         f.AddLPrjn(lay[2], lay[0]);
       },
       [](LeabraFixture& f, std::vector<Layer*>& lay) {
         lay[0]->Lesion();
         lay[3]->Lesion();
         f.net->Build();
         f.net->Connect();
       }},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const std::vector<float> walk = InitValues(s, false);
    const std::vector<float> senders = InitValues(s, true);
    ASSERT_EQ(senders.size(), walk.size());
    ASSERT_FALSE(walk.empty());
    size_t first = 0;
    while (first < walk.size() && std::memcmp(&walk[first], &senders[first], sizeof(float)) == 0) ++first;
    EXPECT_EQ(first, walk.size()) << "first difference at value " << first << ": " << senders[first] << " against "
                                  << walk[first];
  }
}
