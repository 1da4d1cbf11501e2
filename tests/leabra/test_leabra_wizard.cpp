// The Leabra wizard: the standard spec set, the standard network through the dialog's
// defaults, argument errors, and the standard programs of the library training the
// wizard-made network to zero errors.
#include <gtest/gtest.h>

#include <functional>

#include "BaseSpec_Group.h"
#include "DataTable.h"
#include "LeabraBiasSpec.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnit.h"
#include "LeabraWizard.h"
#include "Program.h"
#include "Projection.h"
#include "family_project_fixture.h"
#include "taMsgSink.h"

namespace {

struct LeabraWizFixture : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  BaseSpec* Spec(const char* nm) { return net->specs.FindSpecName(nm); }
  LeabraLayer* Lay(int i) { return static_cast<LeabraLayer*>(net->layers.Leaf(i)); }

  // the wizard's standard network (Input, Hidden, Output), sized for a 4-to-4 association
  // with a weaker projection back from the output
  void WizardNet() {
    ASSERT_TRUE(wiz->StdNetwork());
    net = static_cast<LeabraNetwork*>(prj->networks.Leaf(0));
    ASSERT_EQ(net->layers.leaves, 3);
    Layer* in = Lay(0);
    Layer* hid = Lay(1);
    Layer* out = Lay(2);
    in->SetLayerUnitGeom(4, 1);
    hid->SetLayerUnitGeom(8, 1);
    out->SetLayerUnitGeom(4, 1);
    net->FindMakePrjn(hid, in);
    net->FindMakePrjn(out, hid);
    Projection* back = net->FindMakePrjn(hid, out);
    BuildNet();
    // made connected (each layer receiving from the one before), the network had its
    // connection spec when StdNetwork made the standard set: it holds "TopDownCons"
    ASSERT_NE(Spec("TopDownCons"), nullptr);
    back->SetConSpec(static_cast<ConSpec*>(Spec("TopDownCons")));
    BuildNet();
  }
  // input unit p on, output unit (3p + 2) mod 4 the target
  DataTable* AssocData() {
    std::vector<std::vector<std::vector<float>>> rows;
    for (int p = 0; p < 4; ++p) {
      std::vector<float> i(4, 0.0f), o(4, 0.0f);
      i[p] = 1.0f;
      o[(3 * p + 2) % 4] = 1.0f;
      rows.push_back({i, o});
    }
    return InputData({"Input", "Output"}, rows);
  }
};

}  // namespace

TEST_F(LeabraWizFixture, StdLeabraSpecsMakesTheStandardSetOnceAndKeepsTheUsersArrangement) {
  NewNet("net");
  Layer* hid_lay = AddLayer("Hidden", 4, Layer::HIDDEN);
  // without a projection there is no connection spec: no "TopDownCons", and still true
  BuildNet();
  ASSERT_TRUE(wiz->StdLeabraSpecs(net));
  EXPECT_EQ(Spec("TopDownCons"), nullptr);
  ASSERT_NE(Spec("Input_Output"), nullptr);
  net->FindMakePrjn(hid_lay, AddLayer("Input", 4, Layer::INPUT));
  BuildNet();   // now with the default connection spec
  BaseSpec* lay_spec = net->specs.FindType(LeabraLayerSpec::StatTypeDef());
  ASSERT_NE(lay_spec, nullptr);
  lay_spec->SetName("MyLayers");
  ASSERT_TRUE(wiz->StdLeabraSpecs(net));
  EXPECT_EQ(Spec("HiddenLayer"), lay_spec);   // the existing layer spec is renamed, not copied
  auto* io = dynamic_cast<LeabraLayerSpec*>(Spec("Input_Output"));
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->FindParent(), lay_spec);
  EXPECT_EQ(io->inhib.type, LeabraInhibSpec::KWTA_INHIB);
  EXPECT_FLOAT_EQ(io->inhib.kwta_pt, 0.25f);
  EXPECT_EQ(io->kwta.k_from, KWTASpec::USE_PAT_K);
  // the unique values hold against the parent
  auto* hid = static_cast<LeabraLayerSpec*>(lay_spec);
  hid->inhib.kwta_pt = 0.6f;
  hid->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(io->inhib.kwta_pt, 0.25f);

  BaseSpec* bias = net->specs.FindSpecType(LeabraBiasSpec::StatTypeDef());
  ASSERT_NE(bias, nullptr);
  BaseSpec* cons = net->specs.FindSpecTypeNotMe(LeabraConSpec::StatTypeDef(), bias);
  ASSERT_NE(cons, nullptr);
  EXPECT_EQ(bias->FindParent(), cons);
  auto* td = dynamic_cast<LeabraConSpec*>(Spec("TopDownCons"));
  ASSERT_NE(td, nullptr);
  EXPECT_EQ(td->FindParent(), cons);
  EXPECT_FLOAT_EQ(td->wt_scale.rel, 0.2f);
  EXPECT_TRUE(td->GetUnique("wt_scale"));
  EXPECT_TRUE(td->desc.contains("wt_scale.rel = .2"));

  // a second run finds everything it made; the bias spec now has a parent, so it stops
  // after the layer specs and leaves the connection specs alone
  const int n_specs = net->specs.leaves;
  td->wt_scale.rel = 0.3f;
  io->inhib.kwta_pt = 0.4f;
  EXPECT_FALSE(wiz->StdLeabraSpecs(net));
  EXPECT_EQ(net->specs.leaves, n_specs);
  EXPECT_FLOAT_EQ(io->inhib.kwta_pt, 0.25f);
  EXPECT_FLOAT_EQ(td->wt_scale.rel, 0.3f);
  EXPECT_EQ(Spec("TopDownCons"), td);
}

TEST_F(LeabraWizFixture, StdNetworkInBatchMakesTheDefaultNetworkWithTheStandardSpecs) {
  ASSERT_EQ(prj->networks.leaves, 0);
  ASSERT_TRUE(wiz->StdNetwork());
  ASSERT_EQ(prj->networks.leaves, 1);
  net = static_cast<LeabraNetwork*>(prj->networks.Leaf(0));
  EXPECT_EQ(net->layers.leaves, 3);
  EXPECT_NE(Spec("HiddenLayer"), nullptr);
  EXPECT_NE(Spec("Input_Output"), nullptr);
  // connected as the window's standard set-up connects it, so it has a connection spec
  // and with it "TopDownCons"
  ASSERT_EQ(Lay(1)->projections.size, 1);
  ASSERT_EQ(Lay(2)->projections.size, 1);
  EXPECT_EQ(Lay(1)->projections.FastEl(0)->from.ptr(), Lay(0));
  EXPECT_EQ(Lay(2)->projections.FastEl(0)->from.ptr(), Lay(1));
  EXPECT_GT(net->CountRecvCons(), 0);
  EXPECT_NE(Spec("TopDownCons"), nullptr);
  // again: the same network, no second spec set
  const int n_specs = net->specs.leaves;
  wiz->StdNetwork();
  EXPECT_EQ(prj->networks.leaves, 1);
  EXPECT_EQ(net->specs.leaves, n_specs);
}

TEST_F(LeabraWizFixture, ArgumentErrorsAreReportedAndChangeNothing) {
  NewNet("net");
  DataTable* dt = prj->GetNewInputDataTable("In");
  taMsgCapture cap;
  EXPECT_FALSE(wiz->UpdateInputDataFmNet(nullptr, dt));
  EXPECT_TRUE(cap.Last().contains("must specify both a network and a data table")) << cap.Last();
  EXPECT_FALSE(wiz->UpdateInputDataFmNet(net, nullptr));
  const int before = cap.errors();
  // an argument that cannot make a circuit is refused before anything changes
  EXPECT_FALSE(wiz->Hippo(net, 0));
  EXPECT_EQ(cap.errors() - before, 1);
  EXPECT_TRUE(cap.Last().contains("n_ec_slots")) << cap.Last();
  EXPECT_EQ(net->layers.leaves, 0);   // nothing half made
}

TEST_F(LeabraWizFixture, DocumentationListsTheCircuitsInOrder) {
  wiz->RenderWizDoc();
  const taString& doc = wiz->wiz_doc;
  const taString me = wiz->GetPath(prj);
  int at = doc.index("Retina Processing Network");
  ASSERT_GE(at, 0);
  for (const char* entry : {"* [[<>.LeabraTI()|LeabraTI]]", "* [[<>.SRNContext()|SRN Context]]", "* [[<>.UnitInhib()|Unit Inhib]]",
                            "* [[<>.Hippo()|Hippo]]", "* [[<>.TD()|Temporal Differences (TD)]]", "* [[<>.PVLV()|PVLV]]",
                            ":* [[<>.PVLV_ConnectLayer()|PVLV Connect Layer]]", ":* [[<>.PVLV_OutToPVe()|PVLV Connect Output to PVe]]",
                            "* [[<>.PBWM()|PBWM]]", ":* [[<>.PBWM_Defaults()|PBWM Defaults]]",
                            ":* [[<>.PBWM_SetNStripes()|PBWM Set N Stripes]]", ":* [[<>.PBWM_Remove()|PBWM Remove]]"}) {
    SCOPED_TRACE(entry);
    taString e(entry);
    e.gsub("<>", me);
    const int pos = doc.index(e, at);
    ASSERT_GE(pos, at);
    at = pos + 1;
  }
  EXPECT_LT(at, doc.index("== Data"));
  EXPECT_TRUE(doc.contains("('''NOTE: parameters are out of date''')"));
}

TEST_F(LeabraWizFixture, StandardProgramsTrainTheWizardNetworkToZeroErrors) {
  WizardNet();
  ASSERT_NE(AssocData(), nullptr);
  Program* train = StdProgsTrain("LeabraTrain", 100, 7);
  ASSERT_NE(train, nullptr);
  // the criterion ended the run before max_epoch (below), and its stop request is cleared
  EXPECT_FALSE(train->GetVar("stop_now").toBool());
  EXPECT_EQ(net->cnt_err, 0.0f);
  const int epochs = net->epoch;
  EXPECT_GT(epochs, 1);
  EXPECT_LT(epochs, 100);

  // one epoch row per epoch with the monitored columns; errors at first, none at the end
  DataTable* epc = Table("EpochOutputData");
  ASSERT_EQ(epc->rows, epochs);
  for (const char* col : {"epoch", "sum_sse", "cnt_err", "avg_cycles"}) EXPECT_NE(epc->FindColName(col), nullptr) << col;
  EXPECT_EQ(epc->GetValAsInt("epoch", -1), epochs - 1);
  EXPECT_GT(epc->GetValAsFloat("cnt_err", 0), 0.0f);
  EXPECT_EQ(epc->GetValAsFloat("cnt_err", -1), 0.0f);
  EXPECT_GT(epc->GetValAsFloat("avg_cycles", -1), 0.0f);
  DataTable* trl = Table("TrialOutputData");
  // the last epoch's trials only: a long run keeps its memory flat
  EXPECT_EQ(trl->rows, 4);
  EXPECT_EQ(trl->GetValAsInt("epoch", 0), epochs - 1);
  EXPECT_NE(trl->FindColName("minus_cycles"), nullptr);
  // the minus phase runs its ct_time cycles, and the statistics count every one of them
  ASSERT_TRUE(net->ct_time.use);
  EXPECT_EQ(trl->GetValAsFloat("minus_cycles", -1), (float)net->ct_time.minus);
  EXPECT_EQ(epc->GetValAsFloat("avg_cycles", -1), (float)net->ct_time.minus);
  ExpectEpochsGoOnFromTheNetwork(train);

  // the test program gets every pattern right in its minus phase and changes no weight
  const float w0 = Lay(1)->units.Leaf(0)->send.FastEl(0)->OwnCn(0, BaseCons::WT);
  taMsgCapture cap;
  Program* test = Prog("LeabraTest");
  ASSERT_NE(test, nullptr);
  ASSERT_EQ(test->Init(), Program::RV_OK) << cap.Last();
  ASSERT_EQ(test->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(Lay(1)->units.Leaf(0)->send.FastEl(0)->OwnCn(0, BaseCons::WT), w0);
  EXPECT_EQ(net->train_mode, Network::TRAIN);
  DataTable* ttrl = Table("TrialTestOutputData");
  ASSERT_EQ(ttrl->rows, 4);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(ttrl->GetValAsString("trial_name", r), taString("p") + taString(r));   // in order
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ttrl->GetValAsFloatM("Output_act_m", r, k) > 0.5f, k == (3 * r + 2) % 4) << k;
  }
  EXPECT_EQ(Table("EpochTestOutputData")->GetValAsFloat("cnt_err", -1), 0.0f);
  ExpectInitEmptiesTheEpochTable(train);
}

// a circuit operation given no network makes its own: the standard layers go into that one,
// and the network the user built is left as it was
TEST_F(LeabraWizFixture, CircuitWithoutANetworkLeavesTheUsersNetworkAlone) {
  struct Case {
    const char* op;
    const char* circuit_layer;
    std::function<bool(LeabraWizard*)> run;
  } cases[] = {
      {"TD", "TD", [](LeabraWizard* w) { return w->TD(nullptr); }},
      {"PVLV", "VTA", [](LeabraWizard* w) { return w->PVLV(nullptr); }},
      {"Hippo", "CA3", [](LeabraWizard* w) { return w->Hippo(nullptr); }},
      {"PBWM", "PFC_mnt", [](LeabraWizard* w) { return w->PBWM(nullptr, 0, 2, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    NewNet("mine");
    for (const char* nm : {"A", "B", "C", "D", "E"}) AddLayer(nm, 2, Layer::HIDDEN);
    LeabraNetwork* mine = net;
    const int n_nets = prj->networks.leaves;
    taMsgCapture cap;
    ASSERT_TRUE(c.run(wiz)) << cap.Last();
    ASSERT_EQ(prj->networks.leaves, n_nets + 1);
    EXPECT_EQ(mine->layers.leaves, 5);
    EXPECT_EQ(mine->FindLayer(c.circuit_layer), nullptr);
    auto* made = static_cast<LeabraNetwork*>(prj->networks.Leaf(prj->networks.leaves - 1));
    EXPECT_NE(made->FindLayer(c.circuit_layer), nullptr);
    EXPECT_NE(made->FindLayer("Input"), nullptr);
  }
  // arguments it refuses make no network (it said "nothing changed" and had made one)
  const int n_nets = prj->networks.leaves;
  taMsgCapture cap;
  EXPECT_FALSE(wiz->PBWM(nullptr, 0, 0, 0));
  EXPECT_FALSE(wiz->PBWM(nullptr, -1, 2, 0));
  EXPECT_EQ(cap.errors(), 2) << cap.Last();
  EXPECT_EQ(prj->networks.leaves, n_nets);
}

// a run that ends at max_epoch without its criterion says so, as a warning (the run did not
// fail); a run that met it says nothing of the kind
TEST_F(LeabraWizFixture, ATrainingRunCutShortByMaxEpochSaysSo) {
  WizardNet();
  ASSERT_NE(AssocData(), nullptr);
  ASSERT_TRUE(wiz->StdProgs());
  Program* train = Prog("LeabraTrain");
  for (int max_epoch : {1, 100}) {
    SCOPED_TRACE(max_epoch);
    train->SetVar("max_epoch", max_epoch);
    MTRnd::GetRnd()->seed(7);
    taMsgCapture cap;
    ASSERT_EQ(train->Init(), Program::RV_OK) << cap.Last();
    ASSERT_EQ(train->Run(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    EXPECT_EQ(cap.Contains("LeabraTrain: stopped at max_epoch 1 without reaching the stopping criterion -- errors"), max_epoch == 1)
        << cap.Last();
    EXPECT_EQ(cap.Contains("stopped at max_epoch"), max_epoch == 1);
  }
}

// a learning rule that needs other connection values: training stops until the network is
// built again, and the message says so
TEST_F(LeabraWizFixture, ASwitchedRuleStopsTrainingUntilTheNetworkIsBuiltAgain) {
  WizardNet();
  ASSERT_NE(AssocData(), nullptr);
  net->learn_rule = LeabraNetwork::CTLEABRA_CAL;
  net->UpdateAfterEdit();
  ASSERT_TRUE(wiz->StdProgs());
  Program* train = Prog("LeabraTrain");
  train->SetVar("max_epoch", 3);
  {
    taMsgCapture cap;
    train->Init();
    train->Run();
    EXPECT_TRUE(cap.Contains("connection type does not match prjn con_type -- should be: LeabraSRAvgCon -- the network must be built again (Build)"))
        << cap.Last();
    EXPECT_TRUE(cap.Contains("LeabraTrain: the network LeabraNetwork_0 fails its check (see above) -- training stopped")) << cap.Last();
    EXPECT_EQ(net->epoch, 0);   // no epoch over the old connections
  }
  BuildNet();
  taMsgCapture cap;
  EXPECT_EQ(train->Init(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(train->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(net->epoch, 3);
}
