// Networks trained with the spec variants: the same weights bit for bit on one and on four
// threads, and a saved network reopens with its specs and every weight as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "CaiSynDepConSpec.h"
#include "CycleSynDepConSpec.h"
#include "DaDeltaConSpec.h"
#include "FastWtConSpec.h"
#include "LeabraExtOnlyUnitSpec.h"
#include "LeabraLinUnitSpec.h"
#include "LeabraXCALSpikeConSpec.h"
#include "SRAvgCaiSynDepConSpec.h"
#include "TrialSynDepConSpec.h"
#include "LeabraDeltaConSpec.h"
#include "LeabraLimPrecConSpec.h"
#include "LeabraNegBiasSpec.h"
#include "LeabraSRAvgCon.h"
#include "MarkerConSpec.h"
#include "XCalSRAvgConSpec.h"
#include "taMsgSink.h"
#include "variants_fixture.h"

namespace {

// a variant set-up: the specs of the two projections and of the hidden layer's bias
struct VariantSetup {
  // Labels the failure messages, since one test loops over all the set-ups.
  const char* name;
  // Runs on a network that is not yet built, because it may change connection types and unit specs
  // that the build relies on.
  std::function<void(VariantNet&)> apply;
};

std::vector<VariantSetup> VariantSetups() {
  return {
      {"xcal_sravg+delta",
       [](VariantNet& f) {
         f.UseConSpec<XCalSRAvgConSpec>(f.out_hid);
         // UseConSpec switches the connection type only when the present one does not inherit from
         // the spec's minimum, so the type wanted here is set outright.
         f.out_hid->con_type = LeabraSRAvgCon::StatTypeDef();
         f.UseConSpec<LeabraDeltaConSpec>(f.hid_in);
         f.net->ct_sravg.force_con = true;
       }},
      {"da_delta+lim_prec+neg_bias",
       [](VariantNet& f) {
         f.UseConSpec<DaDeltaConSpec>(f.hid_in)->da_mod = DaDeltaConSpec::DA_MOD_ABS;
         // The reopening test looks for this same 64 after loading.
         f.UseConSpec<LeabraLimPrecConSpec>(f.out_hid)->prec_levels = 64.0f;
         LeabraNegBiasSpec* nb = f.NewSpec<LeabraNegBiasSpec>();
         nb->decay = 0.05f;
         nb->updt_immed = true;
         nb->dwt_thresh = 0.0f;
         // The bias spec hangs on the unit spec and not on the layer, so it applies wherever this
         // unit spec is used.
         LeabraUnitSpec::FromSpec(f.hid->GetUnitSpec())->bias_spec.SetSpec(nb);
       }},
      {"marker", [](VariantNet& f) { f.UseConSpec<MarkerConSpec>(f.hid_in); }},
      {"trial_syndep+cycle_syndep",
       [](VariantNet& f) {
         f.UseConSpec<TrialSynDepConSpec>(f.hid_in);
         f.UseConSpec<CycleSynDepConSpec>(f.out_hid);
         f.net->net_misc.cyc_syn_dep = true;
         f.net->net_misc.syn_dep_int = 2;
       }},
      {"cai_syndep+sravg_cai_syndep",
       [](VariantNet& f) {
         f.UseConSpec<CaiSynDepConSpec>(f.hid_in);
         f.UseConSpec<SRAvgCaiSynDepConSpec>(f.out_hid);
         f.net->net_misc.cyc_syn_dep = true;
         f.net->ct_sravg.force_con = true;
       }},
      {"fast_wt+xcal_spike (continuous)",
       [](VariantNet& f) {
         f.net->learn_rule = LeabraNetwork::CTLEABRA_XCAL_C;
         // The update follows the change of learning rule and comes before the settings below, so
         // they stand whatever it adjusts.
         f.net->UpdateAfterEdit();
         f.net->ct_sravg.force_con = true;
         f.UseConSpec<FastWtConSpec>(f.hid_in);
         f.UseConSpec<LeabraXCALSpikeConSpec>(f.out_hid);
       }},
      {"ext_only+linear units",
       [](VariantNet& f) {
         LeabraExtOnlyUnitSpec* eo = f.NewSpec<LeabraExtOnlyUnitSpec>();
         eo->opt_thresh.send = 0.05f;
         f.hid->SetUnitSpec(eo);
         LeabraLinUnitSpec* lin = f.NewSpec<LeabraLinUnitSpec>();
         lin->act.gain = 0.5f;
         f.out->SetUnitSpec(lin);
       }},
  };
}

// Builds, trains and discards one network, returning copies of its weights. Six trials on six
// inputs show each pattern once: trial 0 pairs input 0 with target 1, and trial 5 pairs input 5
// with target 0. With save given, the trained network is also written to that stream.
std::vector<float> TrainWith(const VariantSetup& s, int n_threads, std::ostringstream* save = nullptr) {
  VariantNet f(n_threads, 6, 16, 6);
  s.apply(f);
  // The flag is added to those already set, so that the saved text carries the units and with them
  // the trained weights.
  f.net->flags = (Network::NetFlags)(f.net->flags | Network::SAVE_UNITS);
  // Capturing starts before the build, so errors from building and from training both count.
  taMsgCapture cap;
  f.BuildAll(21);
  f.Train(6);
  EXPECT_EQ(cap.errors(), 0) << s.name << ": " << cap.Last() << " / " << (cap.msgs.empty() ? "" : cap.msgs[0].text.chars());
  if (save) {
    EXPECT_TRUE(f.net->Save_strm(*save));
  }
  return f.Values();
}

}  // namespace

TEST(LeabraVariantNets, TrainedWeightsBitIdenticalForOneAndFourThreads) {
  for (const VariantSetup& s : VariantSetups()) {
    const std::vector<float> one = TrainWith(s, 1);
    const std::vector<float> four = TrainWith(s, 4);
    // The sizes must agree first, since memcmp reads one.size() floats from both arrays.
    ASSERT_EQ(one.size(), four.size()) << s.name;
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(one.data(), four.data(), one.size() * sizeof(float)), 0) << s.name;
  }
}

TEST(LeabraVariantNets, SavedTrainedNetworkReopensWithItsSpecsAndWeights) {
  for (const VariantSetup& s : VariantSetups()) {
    std::ostringstream os;
    const std::vector<float> trained = TrainWith(s, 1, &os);
    VariantNet b(1, 1, 1, 1);
    // The layers are cleared before loading, so whatever is found by name afterwards came from the
    // saved text and not from the 1-1-1 start network.
    b.net->layers.Reset();
    taMsgCapture cap;
    ASSERT_TRUE(DumpFile::LoadText(os.str(), b.net)) << s.name;
    EXPECT_EQ(cap.errors(), 0) << s.name << ": " << cap.Last();
    b.net->Build();
    const std::vector<float> back = b.Values();
    ASSERT_EQ(back.size(), trained.size()) << s.name;
    EXPECT_EQ(std::memcmp(back.data(), trained.data(), back.size() * sizeof(float)), 0) << s.name;
    // the variant specs came back with their settings
    VariantNet a(1, 6, 16, 6);
    // This network is never built or trained; it only shows which spec types the set-up assigns.
    s.apply(a);
    // Input is left out because it receives no projection, so element 0 would not exist.
    for (Layer* lay : {b.net->FindLayer("Hidden"), b.net->FindLayer("Output")}) {
      ASSERT_NE(lay, nullptr);
      Layer* alay = a.net->FindLayer(lay->name);
      ConSpec* bcs = lay->projections.FastEl(0)->con_spec.SPtr();
      ConSpec* acs = alay->projections.FastEl(0)->con_spec.SPtr();
      ASSERT_NE(bcs, nullptr);
      EXPECT_EQ(bcs->GetTypeDef(), acs->GetTypeDef()) << s.name;
    }
    for (const char* ln : {"Hidden", "Output"})
      EXPECT_EQ(b.net->FindLayer(ln)->GetUnitSpec()->GetTypeDef(), a.net->FindLayer(ln)->GetUnitSpec()->GetTypeDef())
          << s.name << " " << ln;
    // effective weights restart from the loaded weights
    if (auto* cy = dynamic_cast<CycleSynDepConSpec*>(b.net->FindLayer("Output")->projections.FastEl(0)->con_spec.SPtr())) {
      (void)cy;
      Layer* bh = b.net->FindLayer("Hidden");
      for (int u = 0; u < bh->units.leaves; ++u) {
        // Send group 0 of a hidden unit holds its connections to Output, the projection that
        // carries the cycle spec.
        SendCons* sg = bh->units.Leaf(u)->send.FastEl(0);
        // The group needs a slot for EFFWT before the loop may read that variable.
        ASSERT_GT(sg->NConVars(), CycleSynDepConSpec::EFFWT);
        for (int c = 0; c < sg->size; ++c) EXPECT_EQ(sg->OwnCn(c, CycleSynDepConSpec::EFFWT), sg->OwnCn(c, BaseCons::WT));
      }
    }
    // The cast gives null for set-ups with another spec on this projection, so only the
    // limited-precision one is checked.
    if (auto* lp = dynamic_cast<LeabraLimPrecConSpec*>(b.net->FindLayer("Output")->projections.FastEl(0)->con_spec.SPtr())) {
      EXPECT_EQ(lp->prec_levels, 64.0f);
    }
  }
}
