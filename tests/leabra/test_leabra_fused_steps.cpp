// The fused cycle passes (net-input post and integration, activation, averages, settling
// measure) of the plain unit spec against the unit-by-unit virtual chain that every other
// spec takes: the same unit state bit for bit, cycle after cycle, for each activation
// function and the options the passes branch on, on 1, 2 and 4 threads, and with a layer of
// another spec among plain ones.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "LeabraLayerSpec.h"
#include "LeabraRecvCons.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

// a spec that changes nothing, so its units take the virtual chain, step by step
class ChainUnitSpec : public LeabraUnitSpec {
 public:
  TA_SIMPLE_BASEFUNS(ChainUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(ChainUnitSpec, LeabraUnitSpec, "a unit spec of its own that changes no step (test)", "") {}

namespace {

struct SpecCase {
  const char* name;
  std::function<void(LeabraUnitSpec*)> set;
  LeabraNetwork::LearnRule rule = LeabraNetwork::CTLEABRA_XCAL;
  bool inhib_prjn = false;   // an inhibitory projection: net input per projection
};

// the hidden layer's spec type and the other layers'
struct Specs {
  TypeDef* hid;
  TypeDef* other;
};

// every unit's state after each cycle of a minus settle and a plus settle of in -> hid <-> out
std::vector<float> RunSettles(const SpecCase& c, int n_threads, Specs sp) {
  taMsgCapture quiet;   // the continuous rule's notes on the layer spec's defaults
  LeabraFixture f(n_threads);
  LeabraNetwork* net = f.net;
  Layer* in = f.AddLayer("in", 6, 2);
  Layer* hid = f.AddLayer("hid", 8, 5);   // more units than a fused pass holds back at once
  Layer* out = f.AddLayer("out", 5);
  f.AddLPrjn(hid, in);
  f.AddLPrjn(out, hid);
  f.AddLPrjn(hid, out);
  if (c.inhib_prjn) {
    LeabraConSpec* ics = f.NewSpec<LeabraConSpec>();
    ics->inhib = true;
    f.AddLPrjn(out, in)->con_spec.SetSpec(ics);
  }
  auto spec = [&](TypeDef* t) {
    auto* us = static_cast<LeabraUnitSpec*>(net->specs.New(1, t));
    c.set(us);
    us->UpdateAfterEdit();
    return us;
  };
  LeabraUnitSpec* other = spec(sp.other);
  hid->SetUnitSpec(spec(sp.hid));
  in->SetUnitSpec(other);
  out->SetUnitSpec(other);
  net->learn_rule = c.rule;
  net->UpdateAfterEdit();
  f.BuildAll(4);
  std::vector<float> st;
  auto take = [&] {
    for (int i = 1; i < net->units_flat.size; ++i) {
      const LeabraUnit* u = static_cast<const LeabraUnit*>(net->units_flat.FastEl(i));
      for (float v : {u->act, u->act_eq, u->act_nd, u->act_lrn, u->v_m, u->net, u->I_net, u->gc.i, u->gc.l, u->gc.h,
                      u->gc.a, u->i_thr, u->adapt, u->spk_amp, u->da, u->avg_ss, u->avg_s, u->avg_m, u->avg_l, u->davg,
                      u->vcb.g_h, u->vcb.g_a, u->net_raw, u->g_i_syn, u->vm_dend})
        st.push_back(v);
      for (int g = 0; g < u->recv.size; ++g) st.push_back(static_cast<LeabraRecvCons*>(u->recv.FastEl(g))->net_raw);
    }
    st.push_back(net->maxda);
  };
  net->Trial_Init();
  for (int phase = 0; phase < 2; ++phase) {
    LeabraFixture::SetInput(in, {1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0});
    if (phase == 1) LeabraFixture::SetInput(out, {0, 1, 0, 0, 1});
    net->Settle_Init();
    for (net->cycle = 0; net->cycle < 18; ++net->cycle) {
      net->Cycle_Run();
      take();
    }
    net->Settle_Final();
    net->Trial_UpdatePhase();
    ++net->phase_no;
  }
  return st;
}

}  // namespace

TEST(LeabraFusedSteps, ThePlainSpecsPassesGiveTheVirtualChainsBits) {
  const std::vector<SpecCase> cases = {
      {"noisy XX1 (the defaults)", [](LeabraUnitSpec*) {}},
      {"XX1 with a learning activation of its own, midpoint potential",
       [](LeabraUnitSpec* s) {
         s->act_fun = LeabraUnitSpec::XX1;
         s->act_lrn_on = true;
         s->act_lrn.gain = 40.0f;
         s->dt.midpoint = true;
       }},
      {"linear, no gelin, threshold without adaptation",
       [](LeabraUnitSpec* s) {
         s->act_fun = LeabraUnitSpec::LINEAR;
         s->act.gelin = false;
         s->act.i_thr = LeabraActFunExSpec::NO_A;
       }},
      {"noisy linear, depression, adaptation, all-channel threshold",
       [](LeabraUnitSpec* s) {
         s->act_fun = LeabraUnitSpec::NOISY_LINEAR;
         s->depress.on = true;
         s->adapt.on = true;
         s->act.i_thr = LeabraActFunExSpec::ALL;
       }},
      {"spikes with adaptation and depression",
       [](LeabraUnitSpec* s) {
         s->act_fun = LeabraUnitSpec::SPIKE;
         s->adapt.on = true;
         s->depress.on = true;
       }},
      {"membrane noise, voltage-gated channels, activation-only settling measure",
       [](LeabraUnitSpec* s) {
         s->noise_type = LeabraUnitSpec::VM_NOISE;
         s->noise.type = Random::GAUSSIAN;
         s->noise.var = 0.01f;
         s->hyst.on = true;
         s->acc.on = true;
         s->maxda.val = MaxDaSpec::DA_ONLY;
       }},
      {"synaptic delay, thalamic gain, net-input noise",
       [](LeabraUnitSpec* s) {
         s->syn_delay.on = true;
         s->syn_delay.delay = 2;
         s->cifer.on = true;
         s->noise_type = LeabraUnitSpec::NETIN_NOISE;
         s->noise.type = Random::GAUSSIAN;
         s->noise.var = 0.02f;
       }},
      {"continuous learning rule, an inhibitory projection", [](LeabraUnitSpec*) {}, LeabraNetwork::CTLEABRA_XCAL_C,
       true},
  };
  TypeDef* plain = LeabraUnitSpec::StatTypeDef();
  TypeDef* chain = ChainUnitSpec::StatTypeDef();
  for (const SpecCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> ref = RunSettles(c, 1, {chain, chain});
    ASSERT_FALSE(ref.empty());
    struct Way {
      int threads;
      Specs sp;
      const char* what;
    };
    for (const Way& w : {Way{1, {plain, plain}, "plain, 1 thread"}, Way{2, {plain, plain}, "plain, 2 threads"},
                         Way{4, {plain, plain}, "plain, 4 threads"}, Way{1, {chain, plain}, "mixed, 1 thread"},
                         Way{4, {chain, plain}, "mixed, 4 threads"}}) {
      const std::vector<float> got = RunSettles(c, w.threads, w.sp);
      ASSERT_EQ(got.size(), ref.size()) << w.what;
      size_t first = 0;
      while (first < ref.size() && std::memcmp(&got[first], &ref[first], sizeof(float)) == 0) ++first;
      EXPECT_EQ(first, ref.size()) << w.what << ": first difference at value " << first << ": " << got[first]
                                   << " against " << ref[first];
    }
  }
}
