// The Leabra project: its network and wizard types, the start-up conversion of project files
// of the older generation (whole names only), an old file loaded through it, and a trained
// Leabra network saved in a project and reopened with the same weights and outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "CalvetraRoot.h"
#include "DataTable.h"
#include "DumpFile.h"
#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "InitProcRegistrar.h"
#include "LeabraProject.h"
#include "LeabraWizard.h"
#include "leabra_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// Each test gets its own root. The reference taken in SetUp is paired with the unRefDone in
// TearDown, and NewProject creates its projects in that root's list.
struct LeabraProj : ::testing::Test {
  CalvetraRoot* root = nullptr;
  void SetUp() override {
    root = new CalvetraRoot;
    taBase::Ref(root);
  }
  void TearDown() override { taBase::unRefDone(root); }
  LeabraProject* NewProject() {
    return static_cast<LeabraProject*>(root->projects.New(1, LeabraProject::StatTypeDef()));
  }
};

// a small trained network: 4 inputs -> 6 hidden -> 2 outputs, a few trials of noisy settling
// and learning; the output activations of one more settle with learning off
std::vector<float> Settle(LeabraNetwork* n, int cycles, int pattern) {
  n->Init_Acts();
  FOREACH_LEAF(Unit, u, n->layers.Leaf(0)->units) {   // after Init_Acts, which clears input
    // Neighbouring units alternate between 0.9 and 0.1, and the next pattern swaps them. With
    // pattern 0 the odd flat_idx values get 0.9. Only parity counts, so patterns 0 and 2 give the
    // same input.
    u->ext = (pattern + u->flat_idx) % 2 ? 0.9f : 0.1f;
    u->ext_flag = Unit::EXT;
  }
  n->Compute_NetinScale(-1.0f);
  for (int c = 0; c < cycles; ++c) {
    // The first ten cycles are the minus phase and the rest the plus phase. cycle restarts at the
    // switch while ct_cycle runs on: at c = 12, cycle is 2 and ct_cycle is 12.
    n->phase = c < 10 ? LeabraNetwork::MINUS_PHASE : LeabraNetwork::PLUS_PHASE;
    n->cycle = c < 10 ? c : c - 10;
    n->ct_cycle = c;
    // The order matters: net input is sent and integrated before the activation is computed from
    // it, and the averages come last so they take in this cycle's activation.
    n->Send_NetinDelta();
    n->Compute_NetinInteg();
    n->Compute_Act();
    n->Compute_SRAvg_State();
    n->Compute_SRAvg();
  }
  std::vector<float> a;
  // Collects every unit from index 1 up, input and hidden units included, so a later comparison
  // covers more than the output layer.
  for (int i = 1; i < n->units_flat.size; ++i) a.push_back(n->units_flat.FastEl(i)->act);
  return a;
}

// Walks units, then their send groups, then the connections in each, with the unit's bias weight
// last. The order is fixed, so the vectors of two networks of the same structure can be compared
// position by position.
std::vector<float> AllWeights(LeabraNetwork* n) {
  std::vector<float> w;
  for (int i = 1; i < n->units_flat.size; ++i) {
    Unit* u = n->units_flat.FastEl(i);
    for (int g = 0; g < u->send.size; ++g)
      for (int c = 0; c < u->send.FastEl(g)->size; ++c) w.push_back(u->send.FastEl(g)->OwnCn(c, BaseCons::WT));
    // A unit without a bias weight still adds a 0, which keeps one bias slot per unit.
    w.push_back(u->bias.size ? u->bias.OwnCn(0, BaseCons::WT) : 0.0f);
  }
  return w;
}

}  // namespace

TEST_F(LeabraProj, NewProjectMakesLeabraNetworksAndWizard) {
  LeabraProject* prj = NewProject();
  ASSERT_EQ(prj->wizards.size, 1);
  EXPECT_EQ(prj->wizards.FastEl(0)->GetTypeDef(), LeabraWizard::StatTypeDef());
  Network* net = prj->GetNewNetwork();
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->GetTypeDef(), LeabraNetwork::StatTypeDef());
  // a copy keeps the element types
  LeabraProject cp(*prj);
  EXPECT_EQ(cp.networks.el_typ, LeabraNetwork::StatTypeDef());
  EXPECT_EQ(cp.wizards.el_typ, LeabraWizard::StatTypeDef());
}

TEST_F(LeabraProj, StartUpRegistersTheTableOnceInOrder) {
  // Called twice on purpose: the second call must not add a second Leabra converter to the shared
  // list.
  InitProcRegistrar::CallAll();
  InitProcRegistrar::CallAll();
  DumpFileCvtList& cvts = taMisc::file_converters();
  int found = 0;
  // The comparison adds 1 or 0, so found is the number of converters for this family.
  for (int i = 0; i < cvts.size; ++i) found += cvts.FastEl(i)->proj_type_base == "Leabra";
  EXPECT_EQ(found, 1);
  DumpFileCvt* c = cvts.FindFamily("Leabra");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->key_srch_str, taString("LeabraUnit"));
  // Order is part of what is checked, because later pairs work on the results of earlier ones.
  // Network_MGroup becomes Network_Group by the first pair, LeabraNetwork_Group by the sixth, and
  // Network_Group again by the seventh.
  const char* want[][2] = {{"_MGroup", "_Group"}, {"Project", "V3LeabraProject"},
                           {"V3LeabraProject_Group", "Project_Group"}, {"V3LeabraProjection", "LeabraPrjn"},
                           {"LeabraPrjn_Group", "Projection_Group"}, {"Network", "LeabraNetwork"},
                           {"LeabraNetwork_Group", "Network_Group"}, {"LeabraWiz", "LeabraWizard"},
                           {"WinView_Group", "taBase_Group"}, {"ProjViewState_List", "taBase_List"},
                           {"NetView", "taNBase"}, {"DataTable", "taNBase"}, {"EnviroView", "taNBase"},
                           {"Xform", "taBase"}, {"ImageEnv", "ScriptEnv"}, {"unique", "unique/w="}};
  ASSERT_EQ(c->repl_strs.size, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(c->repl_strs.FastEl(i).name, taString(want[i][0])) << i;
    EXPECT_EQ(c->repl_strs.FastEl(i).value.toString(), taString(want[i][1])) << i;
  }
}

TEST_F(LeabraProj, ConversionReplacesWholeTypeNamesOnly) {
  // Uses a converter made directly, so this test does not depend on the start-up registration. The
  // reference taken next is released at the end.
  DumpFileCvt* c = MakeLeabraFileCvt();
  taBase::Ref(c);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Project", "V3LeabraProject"},
      {"Project_MGroup", "Project_Group"},          // pair 2 undone by pair 3
      {"Projection", "LeabraPrjn"},                 // through pair 2 and pair 4
      {"Projection_MGroup", "Projection_Group"},
      {"Network", "LeabraNetwork"},
      {"Network_MGroup", "Network_Group"},
      {"LeabraWiz", "LeabraWizard"},
      {"NetView", "taNBase"},
      {"unique", "unique/w="},
      // names of this generation and users' unquoted names are left alone
      {"LeabraNetwork", "LeabraNetwork"},
      {"LeabraWizard", "LeabraWizard"},
      {"LeabraPrjn", "LeabraPrjn"},
      {"MyNetworkTrainer", "MyNetworkTrainer"},
      {"uniqueness", "uniqueness"},
      {"DataTableLog", "DataTableLog"},
  };
  for (const Case& k : cases) {
    // The surrounding text leaves the name unquoted and bounded by a space and a semicolon, as a
    // type name stands in a file.
    taString t = taString("x = ") + k.in + ";";
    c->Apply(t);
    EXPECT_EQ(t, taString("x = ") + k.out + ";") << k.in;
  }
  // Only the leading type name may change; the same words inside quotes are the user's text.
  taString q = "Network \"Network of Project\" { desc = \"a Network\"; };";
  c->Apply(q);
  EXPECT_EQ(q, taString("LeabraNetwork \"Network of Project\" { desc = \"a Network\"; };"));
  taBase::unRefDone(c);
}

TEST_F(LeabraProj, OldProjectLoadsThroughTheConversion) {
  // The converter has to be registered before the load, which looks it up for itself.
  InitProcRegistrar::CallAll();
  // Names and desc repeat type names inside quotes to show that they survive. LeabraUnit, the
  // registered converter's key_srch_str, occurs here only in the desc text, so rewording that line
  // would remove the key from the file.
  const char* old_file =
      "Project \"Network Project\" {\n"
      "  name = \"Network Project\";\n"
      "  networks = Network_MGroup {\n"
      "    [1];\n"
      "    Network \"LeabraNetwork one\" {\n"
      "      name = \"LeabraNetwork one\";\n"
      "      layers = Layer_MGroup {\n"
      "        [2];\n"
      "        LeabraLayer \"Input\" { name = \"Input\"; layer_type = INPUT; };\n"
      "        LeabraLayer \"Output\" { name = \"Output\"; layer_type = TARGET; };\n"
      "      };\n"
      "    };\n"
      "  };\n"
      "  desc = \"LeabraUnit layers in a Network\";\n"
      "};\n";
  taMsgCapture cap;
  std::istringstream in(old_file);
  taBase* obj = DumpFile::LoadNew(in, "old.proj");
  ASSERT_NE(obj, nullptr) << cap.Last();
  // LoadNew hands back a new object that this test references and releases itself, apart from the
  // fixture's root.
  taBase::Ref(obj);
  // The table turns Project into V3LeabraProject, so this also checks that loading ends in a real
  // LeabraProject.
  auto* prj = dynamic_cast<LeabraProject*>(obj);
  ASSERT_NE(prj, nullptr) << obj->GetTypeDef()->name;
  EXPECT_EQ(prj->name, taString("Network Project"));
  EXPECT_EQ(prj->desc, taString("LeabraUnit layers in a Network"));
  ASSERT_EQ(prj->networks.leaves, 1);
  Network* net = prj->networks.Leaf(0);
  EXPECT_EQ(net->GetTypeDef(), LeabraNetwork::StatTypeDef());
  EXPECT_EQ(net->name, taString("LeabraNetwork one"));
  ASSERT_EQ(net->layers.leaves, 2);
  EXPECT_TRUE(net->layers.Leaf(0)->InheritsFrom(LeabraLayer::StatTypeDef()));
  EXPECT_EQ(net->layers.Leaf(1)->layer_type, Layer::TARGET);
  taBase::unRefDone(obj);
}

TEST_F(LeabraProj, TrainedNetworkReopensWithItsWeightsAndOutputs) {
  LeabraProject* prj = NewProject();
  LeabraNetwork* net = static_cast<LeabraNetwork*>(prj->GetNewNetwork());
  net->SetName("trained");
  // Or-ing the flag in keeps those already set, among them AUTO_BUILD, which the reopened network
  // needs.
  net->flags = (Network::NetFlags)(net->flags | Network::SAVE_UNITS);
  auto add = [&](const char* nm, int n) {
    Layer* l = net->layers.New(1, LeabraLayer::StatTypeDef());
    l->SetName(nm);
    l->SetLayerUnitGeom(n, 1);
    return l;
  };
  Layer* in = add("in", 4);
  Layer* hid = add("hid", 6);
  Layer* out = add("out", 2);
  hid->ConnectFrom(in);
  out->ConnectFrom(hid);
  // Layers and projections are declared first; Build then makes the units and Connect the
  // connections, which must exist before Init_Weights can set their weights.
  net->Build();
  net->Connect();
  // Seeded just before the weights are drawn, so each run starts from the same ones.
  MTRnd::GetRnd()->seed(5);
  net->Init_Weights();
  net->ct_sravg.start = 0;
  const std::vector<float> w0 = AllWeights(net);
  for (int t = 0; t < 3; ++t) {
    // The averages of the network and of each layer are reset before every trial, so none carries
    // over into the next one's learning.
    net->sravg_vals.InitVals();
    for (Layer* l : {in, hid, out}) static_cast<LeabraLayer*>(l)->sravg_vals.InitVals();
    Settle(net, 15, t);
    net->Compute_dWt_FirstPlus();
    net->Compute_Weights();
  }
  // Taken after the last weight update. The settle below does not learn, so these are also the
  // weights that get saved.
  const std::vector<float> w = AllWeights(net);
  EXPECT_NE(w, w0);   // the trials did train it
  const std::vector<float> a = Settle(net, 15, 2);
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, prj));

  auto* np = static_cast<LeabraProject*>(root->projects.New(1, LeabraProject::StatTypeDef()));
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(taString(os.str().c_str()), np, "trained.proj"));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  ASSERT_EQ(np->networks.leaves, 1);
  LeabraNetwork* n2 = dynamic_cast<LeabraNetwork*>(np->networks.Leaf(0));
  ASSERT_NE(n2, nullptr);
  ASSERT_GT(n2->n_units, 0);   // built after loading (AUTO_BUILD)
  const std::vector<float> w2 = AllWeights(n2);
  // The sizes must match first, since memcmp reads w.size() floats from both vectors.
  ASSERT_EQ(w2.size(), w.size());
  // Compares bits, not values, so a weight rounded on its way through the text file would fail
  // even if it were very close.
  EXPECT_EQ(std::memcmp(w2.data(), w.data(), w.size() * sizeof(float)), 0);
  // same inputs, same settling: the same bits out
  n2->ct_sravg.start = 0;
  const std::vector<float> a2 = Settle(n2, 15, 2);
  ASSERT_EQ(a2.size(), a.size());
  EXPECT_EQ(std::memcmp(a2.data(), a.data(), a.size() * sizeof(float)), 0);
}

TEST_F(LeabraProj, LearningGraphWithoutATableMakesOneInTheProject) {
  LeabraProject* prj = NewProject();
  LeabraNetwork* net = static_cast<LeabraNetwork*>(prj->GetNewNetwork());
  LeabraConSpec* cs = static_cast<LeabraConSpec*>(net->specs.New(1, LeabraConSpec::StatTypeDef()));
  cs->SetName("cons");
  // With a null table the method makes its own, named after the spec with _XCalFun appended, and
  // puts it in the data group of the project that holds the network.
  cs->GraphXCaldWtFun(nullptr, 0.25f);
  DataTable* dt = prj->data.FindLeafName("cons_XCalFun");
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(dt->rows, 101);
}
