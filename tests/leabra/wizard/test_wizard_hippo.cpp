// The wizard's theta-phase hippocampus: the circuit it lays out, a second run, and a network
// trained with it recalling a stored pattern from half of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BaseSpec_Group.h"
#include "CA1LayerSpec.h"
#include "ECinLayerSpec.h"
#include "ECoutLayerSpec.h"
#include "GpOneToOnePrjnSpec.h"
#include "Layer_Group.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnit.h"
#include "LeabraWizard.h"
#include "MTRnd.h"
#include "Projection.h"
#include "XCalCHLConSpec.h"
#include "family_project_fixture.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

namespace {

// Runs the wizard's Hippo() on a fresh network, first to inspect what it lays out and then to
// train the result and test recall. The first test looks layers, specs and projections up by name,
// then runs the wizard again on the same network to show that it reuses what it finds. The second
// test adds an input layer to a two-slot circuit, learns five patterns and presents each with its
// second slot blanked. It does this once with one thread and once with four, reseeding before the
// build, so the two recalls can be compared value for value.
struct WizHippo : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  LeabraLayer* L(const char* nm) { return dynamic_cast<LeabraLayer*>(net->FindLayer(nm)); }
  BaseSpec* S(const char* nm) { return net->specs.FindSpecName(nm); }
  static Projection* From(Layer* to, Layer* from) {
    for (int i = 0; i < to->projections.size; ++i)
      if (to->projections.FastEl(i)->from.ptr() == from) return to->projections.FastEl(i);
    return nullptr;
  }
  // The lookup by layer pair stops at its first match and would miss a duplicate pathway, so a
  // repeated run is judged by this total instead.
  int NPrjns() {
    int n = 0;
    FOREACH_LEAF(Layer, l, net->layers) n += l->projections.size;
    return n;
  }
};

}  // namespace

TEST_F(WizHippo, LaysOutTheCircuitAndFindsItAgain) {
  NewNet("hip");
  taMsgCapture cap;
  ASSERT_TRUE(wiz->Hippo(net));
  // The prompt may or may not be raised; when one is, the first must be the configuration
  // question.
  EXPECT_TRUE(cap.questions.empty() || cap.questions[0].contains("Configuring ThetaPhase Hippocampus"));
  Layer_Group* gp = dynamic_cast<Layer_Group*>(net->layers.gp.FindName("Hippocampus"));
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->pos.z, 1);
  const char* order[] = {"EC_in", "EC_out", "DG", "CA3", "CA1", "Subiculum"};
  ASSERT_EQ(gp->size, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gp->FastEl(i)->name, order[i]);
  // the default eight slots
  for (const char* nm : {"EC_in", "EC_out"}) {
    EXPECT_EQ(L(nm)->gp_geom.n, 8) << nm;
    EXPECT_EQ(L(nm)->un_geom.n, 49) << nm;
    EXPECT_EQ(L(nm)->units.leaves, 8 * 49) << nm;
  }
  EXPECT_EQ(L("CA1")->units.leaves, 8 * 100);
  EXPECT_EQ(L("DG")->units.leaves, 1000);
  EXPECT_EQ(L("CA3")->units.leaves, 225);
  EXPECT_EQ(L("Subiculum")->un_geom.x, 12);
  EXPECT_EQ(L("Subiculum")->un_geom.y, 1);
  EXPECT_EQ(L("CA1")->pos.x, 35);
  EXPECT_EQ(L("CA1")->pos.z, 2);
  EXPECT_EQ(L("DG")->brain_area, ".*/.*/.*/.*/Hippocampus dentate gyrus");

  // the layer spec "EC_in" sits under "EC_out"; the subiculum's spec beside its layer
  ASSERT_NE(S("EC_in"), nullptr);
  // Finding the nested spec by its plain name shows that the search descends into children; the
  // parent check then pins where it sits.
  EXPECT_EQ(S("EC_in")->FindParent(), S("EC_out"));
  EXPECT_TRUE(dynamic_cast<ECinLayerSpec*>(L("EC_in")->GetLeabraLayerSpec()));
  EXPECT_TRUE(dynamic_cast<ECoutLayerSpec*>(L("EC_out")->GetLeabraLayerSpec()));
  EXPECT_TRUE(dynamic_cast<CA1LayerSpec*>(L("CA1")->GetLeabraLayerSpec()));
  EXPECT_EQ(L("Subiculum")->GetLeabraLayerSpec()->name, "Subiculum");
  auto* ca3_ca1 = dynamic_cast<XCalCHLConSpec*>(S("CA3_CA1"));
  ASSERT_NE(ca3_ca1, nullptr);
  EXPECT_FLOAT_EQ(ca3_ca1->lrate, 0.05f);
  EXPECT_FLOAT_EQ(dynamic_cast<LeabraConSpec*>(S("Mossy"))->wt_scale.rel, 8.0f);
  EXPECT_FLOAT_EQ(dynamic_cast<LeabraConSpec*>(S("EC_in_CA1"))->wt_scale.abs, 2.0f);
  EXPECT_FLOAT_EQ(dynamic_cast<LeabraLayerSpec*>(S("CA3"))->kwta.pct, 0.02f);

  // the pathways, EC_out's quiet copy of EC_in included
  struct Row {
    const char* to;
    const char* from;
    const char* cons;
  } rows[] = {{"EC_in", "EC_out", "EC_out_EC_in"}, {"EC_out", "CA1", "CA1_EC_out"}, {"DG", "EC_in", "PerfPath"},
              {"CA3", "EC_in", "PerfPath"},        {"CA3", "DG", "Mossy"},           {"CA3", "CA3", "CA3_CA3"},
              {"CA1", "EC_in", "EC_in_CA1"},       {"CA1", "EC_out", "EC_out_CA1"},  {"CA1", "CA3", "CA3_CA1"},
              {"Subiculum", "EC_in", "ToSubic"},   {"Subiculum", "EC_out", "ToSubic"}, {"EC_out", "EC_in", "EC_in_EC_out"}};
  // Two con specs serve two pathways each (PerfPath and ToSubic), so a row is identified by its
  // layer pair, and the spec name is checked on top to catch a pathway wired with the wrong
  // connections.
  for (const Row& r : rows) {
    Projection* p = From(L(r.to), L(r.from));
    ASSERT_NE(p, nullptr) << r.to << " from " << r.from;
    EXPECT_EQ(p->GetConSpec()->name, r.cons) << r.to << " from " << r.from;
  }
  // EC_out copies EC_in unit by unit; CA1's slots read their own EC slot
  EXPECT_EQ(L("EC_out")->units.Leaf(60)->recv.FastEl(From(L("EC_out"), L("EC_in"))->recv_idx)->Un(0, net),
            L("EC_in")->units.Leaf(60));

  // a second run: nothing new, the wizard's values written again, others left as they were
  const int n_prjns = NPrjns(), n_layers = net->layers.leaves;
  // One value the wizard writes and one it does not: after the second run lrate must be back at
  // 0.05 while err_sb keeps the false set here.
  ca3_ca1->lrate = 0.3f;
  ca3_ca1->lmix.err_sb = false;
  ASSERT_TRUE(wiz->Hippo(net));
  EXPECT_EQ(NPrjns(), n_prjns);
  EXPECT_EQ(net->layers.leaves, n_layers);
  EXPECT_FLOAT_EQ(ca3_ca1->lrate, 0.05f);
  EXPECT_FALSE(ca3_ca1->lmix.err_sb);
  // Pointer equality shows that the spec was reused, so layers and projections that refer to it
  // stay valid.
  EXPECT_EQ(S("CA3_CA1"), ca3_ca1);
}

TEST_F(WizHippo, TrainedCircuitRecallsAPatternFromHalfOfItTheSameOnAnyThreadCount) {
  // five patterns of 12 active units in each of two slots of 49
  const int n_pat = 5, n_slot = 49, k = 12;
  std::vector<std::vector<float>> pats(n_pat, std::vector<float>(2 * n_slot, 0.0f));
  MTRnd::GetRnd()->seed(21);
  for (auto& p : pats) {
    for (int s = 0; s < 2; ++s) {
      std::vector<int> idx(n_slot);
      for (int i = 0; i < n_slot; ++i) idx[i] = i;
      // Partial shuffle: step i swaps in an entry from positions i to 48, so the first 12 are
      // distinct. At i = 11 the modulus is 38, giving positions 11 to 48. Each slot therefore has
      // exactly 12 active units, which keeps the overlaps below comparable without scaling.
      for (int i = 0; i < k; ++i) std::swap(idx[i], idx[i + MTRnd::GetRnd()->genrand_int32() % (n_slot - i)]);
      for (int i = 0; i < k; ++i) p[s * n_slot + idx[i]] = 1.0f;
    }
  }
  struct Result {
    int correct = 0;
    std::vector<float> recalled;
  };
  // Each call starts from a new network and the same seed, leaving the thread count as the only
  // difference between two runs.
  auto run = [&](int n_threads) {
    Result r;
    NewNet("hip");
    EXPECT_TRUE(wiz->Hippo(net, 2));
    // the model's input: one-to-one into EC_in with fixed strong weights
    Layer* in = net->FindMakeLayer("Input");
    in->layer_type = Layer::INPUT;
    in->SetNUnitGroups(2);
    in->SetNUnits(n_slot);
    auto* in_cons = dynamic_cast<LeabraConSpec*>(S("Input_EC_in"));
    // Marking the member unique lets this spec hold its own value instead of its parent's. Mean
    // 0.9 with no variance makes the input weights equal, and the zero learning rate below keeps
    // them so during training.
    in_cons->SetUnique("rnd", true);
    in_cons->rnd.mean = 0.9f;
    in_cons->rnd.var = 0.0f;
    in_cons->SetUnique("lrate", true);
    in_cons->lrate = 0.0f;
    net->FindMakePrjn(L("EC_in"), in, dynamic_cast<ProjectionSpec*>(S("OneToOne")), in_cons);
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    net->threads.compute_thr = 0.0f;
    MTRnd::GetRnd()->seed(5);   // the random projections are drawn when the network connects
    net->Build();
    net->Init_Weights();
    // Units with value 0 are flagged as external input too, so a blanked slot is presented as
    // zeros rather than left unset.
    auto trial = [&](const std::vector<float>& x) {
      in->Init_InputData(net);
      in->ext_flag = Unit::EXT;
      for (int i = 0; i < (int)x.size(); ++i) {
        Unit* u = in->units.Leaf(i);
        u->ext = x[i];
        u->ext_flag = Unit::EXT;
      }
      RunLeabraTrial(net);
    };
    net->train_mode = Network::TRAIN;
    for (int epoch = 0; epoch < 10; ++epoch) {
      for (int p = 0; p < n_pat; ++p) {
        trial(pats[p]);
        net->Compute_Weights();
      }
    }
    // the encoder has learned to reproduce EC_in on EC_out
    EXPECT_LT(L("EC_out")->GetUserData("enc_norm_err").toFloat(), 0.1f);
    // familiar items: the subiculum has turned CA3 -> CA1 learning down
    EXPECT_LT(dynamic_cast<LeabraConSpec*>(S("CA3_CA1"))->lrate_sched.default_val, 0.5f);
    // From here on no trial is followed by Compute_Weights, so the cues are tested against the
    // weights training left.
    net->train_mode = Network::TEST;
    LeabraLayer* ecout = L("EC_out");
    for (int p = 0; p < n_pat; ++p) {
      std::vector<float> cue = pats[p];
      std::fill(cue.begin() + n_slot, cue.end(), 0.0f);
      trial(cue);
      // the recalled second slot, against every stored one
      int best = -1;
      float best_ov = -1.0f;
      for (int q = 0; q < n_pat; ++q) {
        float ov = 0.0f;
        // Patterns hold only 0 and 1, so this sums the minus-phase activity over the 12 units that
        // pattern q has active in the second slot.
        for (int i = n_slot; i < 2 * n_slot; ++i) ov += pats[q][i] * static_cast<LeabraUnit*>(ecout->units.Leaf(i))->act_m;
        // The strict test keeps the earliest pattern on a tie. A silent slot gives 0 for every q
        // and so picks pattern 0, which scores one hit out of five; the activity check after the
        // run rules that case out.
        if (ov > best_ov) {
          best_ov = ov;
          best = q;
        }
      }
      r.correct += best == p;
      for (int i = n_slot; i < 2 * n_slot; ++i)
        r.recalled.push_back(static_cast<LeabraUnit*>(ecout->units.Leaf(i))->act_m);
    }
    return r;
  };
  const Result one = run(1);
  // chance is one pattern in five
  EXPECT_GE(one.correct, 3) << "recalled " << one.correct << " of " << n_pat;
  float act = 0.0f;
  for (float v : one.recalled) act += v;
  EXPECT_GT(act, 1.0f) << "the uncued slot must be recalled, not left silent";
  const Result four = run(4);
  // Exact equality of all 5 x 49 = 245 activations, with no tolerance: even a changed order of
  // float additions between threads could break it.
  EXPECT_EQ(one.recalled, four.recalled);
}
