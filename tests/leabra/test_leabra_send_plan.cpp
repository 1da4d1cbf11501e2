// The send step over flat per-sender tables against every unit's own step: the same
// fixed-point sums bit for bit, cycle after cycle, on 1, 2, 4 and 8 threads, for networks that
// mix the paths (per-receiver scales, a self projection, inhibition, variant specs that send
// their own way or not at all, a unit spec with its own send, a synaptic delay, clamped and
// lesioned receivers and senders) and whose structure, specs and scales change between cycles.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CycleSynDepConSpec.h"
#include "LeabraLayerSpec.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "MTRnd.h"
#include "MarkerConSpec.h"
#include "RandomPrjnSpec.h"
#include "float_CircBuffer.h"
#include "leabra_fixture.h"

// a unit spec that sends through its own (overriding) step
class OwnSendUnitSpec : public LeabraUnitSpec {
 public:
  void Send_NetinDelta(LeabraUnit* u, LeabraNetwork* net, int thread_no) override {
    LeabraUnitSpec::Send_NetinDelta(u, net, thread_no);
  }
  TA_SIMPLE_BASEFUNS(OwnSendUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(OwnSendUnitSpec, LeabraUnitSpec, "a unit spec with its own send step (test)", "") {}

namespace {

struct Net {
  LeabraFixture f;
  std::vector<Layer*> lay;
  std::vector<LeabraPrjn*> prjn;
  explicit Net(int n_threads) : f(n_threads) {}
};

struct Case {
  const char* name;
  std::function<void(Net&)> build;
  std::function<void(Net&, int cycle)> before;   // changes made before a cycle's send (may be empty)
};

// every unit's deltas (and per-projection deltas), act_sent and the send counts after each cycle
std::vector<float> RunCase(const Case& c, int n_threads, bool flat, int n_cycles = 7) {
  Net n(n_threads);
  MTRnd::GetRnd()->seed(3);   // random projections draw while they connect
  c.build(n);
  n.f.net->send_flat = flat;
  n.f.net->Compute_NetinScale(0.2f);
  MTRnd::GetRnd()->seed(91);
  std::vector<float> out;
  Network* net = n.f.net;
  for (int cy = 0; cy < n_cycles; ++cy) {
    if (c.before) c.before(n, cy);
    for (int i = 1; i < net->units_flat.size; ++i) {
      LeabraUnit* u = static_cast<LeabraUnit*>(net->units_flat.FastEl(i));
      const double r = MTRnd::GenRandRes53();
      u->act = r < 0.3 ? 0.05f : (float)r;   // some below the send threshold
      if (u->act_buf) u->act_buf->CircAddLimit(u->act, 2);
    }
    n.f.net->Send_NetinDelta();
    for (int i = 1; i < net->units_flat.size; ++i) {
      LeabraUnit* u = static_cast<LeabraUnit*>(net->units_flat.FastEl(i));
      out.push_back(u->net_delta);
      out.push_back(u->g_i_delta);
      out.push_back(u->act_sent);
      for (int g = 0; g < u->recv.size; ++g) out.push_back(static_cast<LeabraRecvCons*>(u->recv.FastEl(g))->net_delta);
      u->net_delta = u->g_i_delta = 0.0f;
    }
    out.push_back((float)n.f.net->send_pct_n);
    out.push_back((float)n.f.net->send_pct_tot);
  }
  return out;
}

template <class T> void UseConSpec(Net& n, Projection* p) {
  T* cs = n.f.NewSpec<T>();
  if (cs->min_obj_type && !p->con_type->InheritsFrom(cs->min_obj_type)) p->con_type = cs->min_obj_type;
  ASSERT_TRUE(p->SetConSpec(cs));
}

void Chain(Net& n, int n_lay, int x, int y) {
  for (int i = 0; i < n_lay; ++i) n.lay.push_back(n.f.AddLayer(taString::format("l%d", i).chars(), x, y));
  for (int i = 1; i < n_lay; ++i) n.prjn.push_back(n.f.AddLPrjn(n.lay[i], n.lay[i - 1]));
}

}  // namespace

TEST(LeabraSendPlan, SameSumsAsEveryUnitsOwnStepOnAnyThreadCount) {
  const Case cases[] = {
      {"full, random with per-receiver scales, self projection",
       [](Net& n) {
         Chain(n, 4, 12, 10);
         RandomPrjnSpec* rs = n.f.UsePrjnSpec<RandomPrjnSpec>(n.prjn[1]);
         rs->p_con = 0.3f;
         n.f.AddLPrjn(n.lay[2], n.lay[2]);
         n.f.BuildAll(5);
       },
       nullptr},
      {"inhibition, a spec that sends nothing, one that sends its effective weights",
       [](Net& n) {
         Chain(n, 3, 10, 8);
         LeabraPrjn* inh = n.f.AddLPrjn(n.lay[2], n.lay[0]);
         LeabraConSpec* ics = n.f.NewSpec<LeabraConSpec>();
         ics->inhib = true;
         inh->con_spec.SetSpec(ics);
         UseConSpec<MarkerConSpec>(n, n.prjn[0]);
         UseConSpec<CycleSynDepConSpec>(n, n.prjn[1]);
         n.f.BuildAll(6);
         auto* sd = static_cast<CycleSynDepConSpec*>(n.prjn[1]->GetConSpec());
         ASSERT_TRUE(sd->InheritsFrom(CycleSynDepConSpec::StatTypeDef()));
         // effective weights apart from the weights, so a send of the weights would show
         n.f.net->Init_Weights();
         FOREACH_LEAF(Unit, u, n.lay[1]->units) {
           BaseCons* sg = u->send.FastEl(0);
           for (int i = 0; i < sg->size; ++i) sg->OwnCn(i, CycleSynDepConSpec::EFFWT) *= 0.5f;
         }
       },
       nullptr},
      {"a unit spec with its own send, a synaptic delay, clamped and lesioned layers",
       [](Net& n) {
         Chain(n, 5, 10, 6);
         n.lay[1]->SetUnitSpec(n.f.NewSpec<OwnSendUnitSpec>());
         LeabraUnitSpec* ds = n.f.NewSpec<LeabraUnitSpec>();
         ds->syn_delay.on = true;
         ds->syn_delay.delay = 2;
         n.lay[2]->SetUnitSpec(ds);
         n.f.BuildAll(7);
         FOREACH_LEAF(Unit, u, n.lay[2]->units) ds->Init_ActBuff(static_cast<LeabraUnit*>(u));
         static_cast<LeabraLayer*>(n.lay[3])->hard_clamped = true;
         n.lay[4]->Lesion();
         n.lay[0]->units.Leaf(3)->Lesion();
       },
       nullptr},
      {"structure, specs and scales changed between cycles",
       [](Net& n) {
         Chain(n, 3, 12, 8);
         n.f.BuildAll(8);
       },
       [](Net& n, int cy) {
         Layer* in = n.lay[0];
         Layer* hid = n.lay[1];
         Unit* su = in->units.Leaf(5);
         Unit* ru = hid->units.Leaf(7);
         switch (cy) {
           case 1: n.f.net->Compute_NetinScale(0.35f); break;
           case 2:
             ASSERT_TRUE(ru->DisConnectFrom(su, n.prjn[0]));
             hid->units.Leaf(2)->Lesion();
             break;
           case 3: ASSERT_GE(ru->ConnectFrom(su, n.prjn[0]), 0); break;   // into the room left
           case 4: UseConSpec<MarkerConSpec>(n, n.prjn[1]); break;   // sends nothing from now on
           case 5: {
             LeabraConSpec* cs = n.f.NewSpec<LeabraConSpec>();
             cs->inhib = true;
             n.prjn[0]->SetConSpec(cs);
             break;
           }
           case 6: static_cast<LeabraLayer*>(hid)->hard_clamped = true; break;
         }
       }},
      {"a layer before the senders lesioned and restored; connections changed through their groups",
       [](Net& n) {
         Chain(n, 4, 10, 8);
         n.f.BuildAll(9);
       },
       [](Net& n, int cy) {
         Layer* in = n.lay[0];
         Layer* hid = n.lay[1];
         Unit* su = in->units.Leaf(5);
         Unit* ru = hid->units.Leaf(7);
         Projection* p = n.prjn[0];
         switch (cy) {
           case 1: hid->Lesion(); break;   // the later layers move in the flat table
           case 2: hid->UnLesion(); break;
           case 3: ASSERT_TRUE(ru->DisConnectFrom(su, p)); break;
           case 4: ASSERT_GE(ru->recv.FindPrjn(p)->ConnectUnits(ru, su, su->send.FindPrjn(p)), 0); break;
           case 5: ASSERT_TRUE(in->units.Leaf(3)->send.FindPrjn(p)->SetUn(0, hid->units.Leaf(11))); break;
           case 6: ASSERT_GT(n.prjn[1]->LesionCons(0.5f), 0); break;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> ref = RunCase(c, 1, false);
    ASSERT_FALSE(ref.empty());
    for (int thr : {1, 2, 4, 8}) {
      const std::vector<float> got = RunCase(c, thr, true);
      ASSERT_EQ(got.size(), ref.size()) << thr << " threads";
      size_t first = 0;
      while (first < ref.size() && std::memcmp(&got[first], &ref[first], sizeof(float)) == 0) ++first;
      EXPECT_EQ(first, ref.size()) << thr << " threads: first difference at value " << first << ": " << got[first]
                                   << " against " << ref[first];
    }
  }
}
