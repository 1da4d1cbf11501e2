// The Bp wizard and the standard Bp programs of the library: the SRN context layer, the
// documentation link, loading and wiring the programs, and XOR learned through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "BpConSpec.h"
#include "BpContextSpec.h"
#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpProject.h"
#include "BpUnitSpec.h"
#include "BpWizard.h"
#include "family_project_fixture.h"
#include "DataTable.h"
#include "LayerWriter.h"
#include "Loop.h"
#include "UserScript.h"
#include "MTRnd.h"
#include "OneToOnePrjnSpec.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Program_Group.h"
#include "Projection.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

struct BpWizFixture : FamilyProjectFixture<BpProject, BpWizard, BpNetwork, BpLayer> {
  // Input (2) -> Hidden (n_hid) -> Output (1), built and connected
  void MakeNet(int n_hid = 3, bool hidden = true) {
    NewNet("XorNet");
    Layer* in = AddLayer("Input", 2, Layer::INPUT);
    Layer* hid = AddLayer(hidden ? "Hidden" : "Middle", n_hid, Layer::HIDDEN);
    Layer* out = AddLayer("Output", 1, Layer::TARGET);
    net->FindMakePrjn(hid, in);
    net->FindMakePrjn(out, hid);
    BuildNet();
  }
  DataTable* XorData() {
    return InputData({"Input", "Output"}, {{{0, 0}, {0}}, {{1, 0}, {1}}, {{0, 1}, {1}}, {{1, 1}, {0}}});
  }
};

}  // namespace

TEST_F(BpWizFixture, SrnContextAddsAContextLayerAfterHiddenOnce) {
  MakeNet(3);
  ASSERT_TRUE(wiz->SRNContext(net));
  ASSERT_EQ(net->layers.leaves, 4);
  Layer* ctx = net->layers.Leaf(2);
  EXPECT_EQ(ctx->name, taString("Context"));
  Layer* hid = net->FindLayer("Hidden");
  EXPECT_EQ(ctx->un_geom.x, 3);
  EXPECT_EQ(ctx->un_geom.n, hid->un_geom.n);
  EXPECT_TRUE(ctx->unit_spec.SPtr()->InheritsFrom(BpContextSpec::StatTypeDef()));
  EXPECT_EQ(ctx->unit_spec.SPtr()->name, taString("CtxtUnits"));
  ASSERT_EQ(ctx->projections.size, 1);
  Projection* hc = ctx->projections.FastEl(0);
  EXPECT_EQ(hc->from.ptr(), hid);
  EXPECT_TRUE(hc->spec.SPtr()->InheritsFrom(OneToOnePrjnSpec::StatTypeDef()));
  EXPECT_EQ(hc->spec.SPtr()->name, taString("CtxtPrjn"));
  Projection* ch = nullptr;
  for (int i = 0; i < hid->projections.size; ++i)
    if (hid->projections.FastEl(i)->from.ptr() == ctx) ch = hid->projections.FastEl(i);
  ASSERT_NE(ch, nullptr);
  EXPECT_FALSE(ch->spec.SPtr()->InheritsFrom(OneToOnePrjnSpec::StatTypeDef()));
  // built and connected: each context unit receives from its hidden unit
  ASSERT_EQ(ctx->units.leaves, 3);
  EXPECT_EQ(ctx->units.Leaf(0)->recv.FastEl(0)->size, 1);
  EXPECT_EQ(hid->units.Leaf(0)->recv.size, 2);

  const int n_specs = net->specs.leaves;
  const int n_prjns = hid->projections.size + ctx->projections.size;
  ASSERT_TRUE(wiz->SRNContext(net));
  EXPECT_EQ(net->layers.leaves, 4);
  EXPECT_EQ(net->specs.leaves, n_specs);
  EXPECT_EQ(hid->projections.size + ctx->projections.size, n_prjns);
  EXPECT_EQ(net->layers.Leaf(2), ctx);
}

TEST_F(BpWizFixture, SrnContextNeedsANetworkWithAHiddenLayer) {
  taMsgCapture cap;
  EXPECT_FALSE(wiz->SRNContext(nullptr));
  EXPECT_EQ(cap.Last(), taString("SRNContext: must have basic constructed network first"));
  MakeNet(3, false);
  EXPECT_FALSE(wiz->SRNContext(net));
  EXPECT_TRUE(cap.Last().startsWith("SRNContext: network XorNet has no layer named Hidden"));
  // what was made before the missing layer was noticed stays
  EXPECT_NE(net->FindSpecName("CtxtPrjn"), nullptr);
  EXPECT_NE(net->FindSpecName("CtxtUnits"), nullptr);
  Layer* ctx = net->FindLayer("Context");
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->projections.size, 0);
}

TEST_F(BpWizFixture, DocumentationOffersTheSrnLinkAfterTheNetworkEntries) {
  wiz->RenderWizDoc();
  const taString& doc = wiz->wiz_doc;
  const int srn = doc.index("* [[" + wiz->GetPath(prj) + ".SRNContext()|SRN Context]] -- configure a network with a simple-recurrent-network (SRN) context layer\n");
  ASSERT_GE(srn, 0);
  EXPECT_GT(srn, doc.index("Retina Processing Network"));
  EXPECT_LT(srn, doc.index("== Data"));
}

TEST_F(BpWizFixture, StdProgsLoadTheLibraryGroupWiredToTheProject) {
  MakeNet();
  DataTable* input = XorData();
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(wiz->StdProgs());
  for (const char* nm : {"BpTrain", "BpEpoch", "BpTrial", "ApplyInputs", "BpTrialMonitor", "BpEpochMonitor", "SaveWeights"}) {
    SCOPED_TRACE(nm);
    Program* p = Prog(nm);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetVar("network").toBase(), net);
  }
  EXPECT_EQ(Prog("BpTrain")->GetVar("input_data").toBase(), input);
  EXPECT_EQ(Prog("BpTrialMonitor")->GetVar("trial_mon_data").toBase(), Table("TrialOutputData"));
  EXPECT_EQ(Prog("BpEpochMonitor")->GetVar("epoch_mon_data").toBase(), Table("EpochOutputData"));
  auto* lw = static_cast<LayerWriter*>(Prog("ApplyInputs")->objs.FindType(LayerWriter::StatTypeDef()));
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(lw->layer_data.size, 3);   // Input, Output, Name

  // the test twins write into the testing tables and are called from the training loop
  ASSERT_TRUE(wiz->TestProgs(Prog("BpTrain"), true, 1));
  EXPECT_EQ(Prog("BpTestTrialMonitor")->GetVar("trial_mon_data").toBase(), Table("TrialTestOutputData"));
  EXPECT_EQ(Prog("BpTestEpochMonitor")->GetVar("epoch_mon_data").toBase(), Table("EpochTestOutputData"));
  auto* loop = static_cast<Loop*>(Prog("BpTrain")->prog_code.FindType(Loop::StatTypeDef()));
  ASSERT_NE(loop, nullptr);
  auto* call = dynamic_cast<ProgramCall*>(loop->loop_code.SafeEl(-1));
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->GetTarget(), Prog("BpTest"));
}

TEST_F(BpWizFixture, StandardProgramsLearnXorToZeroErrors) {
  MakeNet(3);
  BpUnitSpec* us = static_cast<BpUnitSpec*>(net->layers.Leaf(1)->unit_spec.SPtr());
  us->sse_tol = 0.5f;   // an output on the right side of 0.5 is no error
  BpConSpec* cs = static_cast<BpConSpec*>(net->layers.Leaf(1)->projections.FastEl(0)->con_spec.SPtr());
  cs->lrate = 0.5f;
  cs->momentum = 0.9f;
  cs->UpdateAfterEdit();
  ASSERT_NE(XorData(), nullptr);
  Program* train = StdProgsTrain("BpTrain", 2000, 7);
  ASSERT_NE(train, nullptr);
  taMsgCapture cap;
  // the criterion ended the run before max_epoch (below), and its stop request is cleared
  EXPECT_FALSE(train->GetVar("stop_now").toBool());
  EXPECT_EQ(net->cnt_err, 0.0f);
  const int epochs = net->epoch;
  EXPECT_LT(epochs, 2000);
  EXPECT_GT(epochs, 1);
  DataTable* epc = Table("EpochOutputData");
  ASSERT_EQ(epc->rows, epochs);
  EXPECT_EQ(epc->GetValAsFloat("cnt_err", -1), 0.0f);
  EXPECT_GT(epc->GetValAsFloat("cnt_err", 0), 0.0f);
  EXPECT_EQ(epc->GetValAsInt("epoch", -1), epochs - 1);
  // the trial table holds the last epoch's trials only: a long run keeps its memory flat
  EXPECT_EQ(Table("TrialOutputData")->rows, 4);
  EXPECT_EQ(Table("TrialOutputData")->GetValAsInt("epoch", 0), epochs - 1);

  // the test program gets every pattern right without changing a weight
  Program* test = Prog("BpTest");
  const float w0 = net->layers.Leaf(2)->units.Leaf(0)->recv.FastEl(0)->OwnCn(0, BaseCons::WT);
  ASSERT_EQ(test->Init(), Program::RV_OK) << cap.Last();
  ASSERT_EQ(test->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(net->layers.Leaf(2)->units.Leaf(0)->recv.FastEl(0)->OwnCn(0, BaseCons::WT), w0);
  EXPECT_EQ(net->train_mode, Network::TRAIN);
  EXPECT_EQ(net->epoch, epochs);
  DataTable* ttrl = Table("TrialTestOutputData");
  ASSERT_EQ(ttrl->rows, 4);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    const bool want = ((p & 1) != 0) != (((p >> 1) & 1) != 0);
    EXPECT_EQ(ttrl->GetValAsFloatM("Output_act", p, 0) > 0.5f, want);
    EXPECT_EQ(ttrl->GetValAsString("trial_name", p), taString("p") + taString(p));
  }
  DataTable* tepc = Table("EpochTestOutputData");
  ASSERT_EQ(tepc->rows, 1);
  EXPECT_EQ(tepc->GetValAsFloat("cnt_err", 0), 0.0f);

  // the weights saved by SaveWeights load back into a fresh network
  Program* sv = Prog("SaveWeights");
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("bpwiz_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  sv->SetVar("tag", "_final");
  EXPECT_EQ(sv->Run(), Program::RV_OK) << cap.Last();
  std::filesystem::current_path(old_cwd);
  const std::filesystem::path wts = dir / ("XorNet_final." + std::to_string(epochs) + ".wts.gz");
  ASSERT_TRUE(std::filesystem::exists(wts));
  net->Init_Weights();
  ASSERT_TRUE(net->LoadWeights(taString(wts.string().c_str())));
  EXPECT_EQ(net->layers.Leaf(2)->units.Leaf(0)->recv.FastEl(0)->OwnCn(0, BaseCons::WT), w0);
  std::filesystem::remove_all(dir);
  ExpectEpochsGoOnFromTheNetwork(train);
  ExpectInitEmptiesTheEpochTable(train);
}

// epoch is not saved, so a reopened trained project starts at epoch 0: its train program's
// Init still asks before it initialises the weights, and "No" leaves them as they were
TEST_F(BpWizFixture, InitOfAReopenedTrainedProjectAsksBeforeItResetsTheWeights) {
  MakeNet(3);
  net->SetNetFlag(Network::SAVE_UNITS);
  ASSERT_NE(XorData(), nullptr);
  ASSERT_NE(StdProgsTrain("BpTrain", 5, 3), nullptr);
  EXPECT_FALSE(net->weights_fresh);
  // every weight's bits (the file's epoch tag aside: epoch is not saved with the project)
  auto weights = [](Network* n) {
    std::ostringstream os;
    EXPECT_TRUE(n->SaveWeights_strm(os, Network::BINARY));
    std::string s = os.str();
    const size_t at = s.find("<Epoch ");
    if (at != std::string::npos) s.erase(at, s.find('\n', at) - at);
    return s;
  };
  const std::string trained = weights(net);
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, prj));
  auto* np = static_cast<BpProject*>(root->projects.New(1, BpProject::StatTypeDef()));
  {
    taMsgCapture cap;
    ASSERT_TRUE(DumpFile::LoadText(taString(os.str().c_str()), np, "xor.proj"));
    ASSERT_EQ(cap.errors(), 0) << cap.Last();
  }
  Network* n2 = np->networks.Leaf(0);
  ASSERT_NE(n2, nullptr);
  EXPECT_EQ(n2->epoch, 0);
  EXPECT_FALSE(n2->weights_fresh);
  ASSERT_EQ(weights(n2), trained);
  auto* train = static_cast<Program*>(np->programs.FindLeafName_("BpTrain"));
  ASSERT_NE(train, nullptr);
  // the epoch table came back with its rows: Init asks about them too, and "No" keeps them
  auto* epc = static_cast<DataTable*>(np->data.FindLeafName_("EpochOutputData"));
  ASSERT_NE(epc, nullptr);
  const int rows = epc->rows;
  ASSERT_GT(rows, 0);
  taMisc::gui_active = true;
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer == 1 ? "no" : "yes");
    taMsgCapture cap;
    cap.choice_default = answer;
    EXPECT_EQ(train->Init(), Program::RV_OK) << cap.Last();
    ASSERT_EQ(cap.questions.size(), 2u);
    EXPECT_TRUE(cap.questions[0].contains("Initialize Network Weights"));
    EXPECT_TRUE(cap.questions[1].contains("clear the epoch output table"));
    if (answer == 1) {
      EXPECT_EQ(weights(n2), trained);
      EXPECT_EQ(epc->rows, rows);
    } else {
      EXPECT_NE(weights(n2), trained);
      EXPECT_TRUE(n2->weights_fresh);
      EXPECT_EQ(epc->rows, 0);
    }
  }
}

// what makes a network's weights no longer those of its last initialisation
TEST_F(BpWizFixture, WeightsAreFreshOnlyUntilLearnedLoadedOrCopied) {
  MakeNet(3);
  std::ostringstream os;
  ASSERT_TRUE(net->SaveWeights_strm(os, Network::TEXT));
  net->SaveToFirstWeights();
  auto* other = static_cast<Network*>(prj->GetNewNetwork());
  other->Copy_(*net);
  const struct {
    const char* what;
    std::function<void()> op;
  } cases[] = {
      {"learning", [&] { net->Compute_Weights(); }},
      {"a weights file", [&] {
         std::istringstream is(os.str());
         EXPECT_TRUE(net->LoadWeights_strm(is));
       }},
      {"a weight set", [&] { EXPECT_TRUE(net->LoadFmFirstWeights()); }},
      {"another network", [&] { net->Copy_Weights(other); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    net->Init_Weights();
    EXPECT_TRUE(net->weights_fresh);
    c.op();
    EXPECT_FALSE(net->weights_fresh);
  }
}

// Step on the train program runs one epoch (its epoch program once) and stops; the next
// Step goes on from there, and Run finishes the job
TEST_F(BpWizFixture, StepOnTheTrainProgramRunsOneEpoch) {
  MakeNet(3);
  ASSERT_NE(XorData(), nullptr);
  EXPECT_TRUE(wiz->StdProgs());
  Program* train = Prog("BpTrain");
  ASSERT_NE(train, nullptr);
  train->SetVar("max_epoch", 4);
  taMsgCapture cap;
  ASSERT_EQ(train->Init(), Program::RV_OK) << cap.Last();
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(train->Step(), Program::RV_STOPPED) << cap.Last();
    EXPECT_EQ(net->epoch, step);
    EXPECT_EQ(Table("EpochOutputData")->rows, step);
    EXPECT_EQ(train->run_state, Program::STOP);
    EXPECT_EQ(Program::GetStepProg(), Prog("BpEpoch"));
  }
  EXPECT_EQ(train->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(net->epoch, 4);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // a program that calls none: a step is the whole run
  Program* solo = prj->GetNewProgram("Solo");
  solo->vars.New(1, nullptr, "n")->SetInt(0);
  static_cast<UserScript*>(solo->prog_code.New(1, UserScript::StatTypeDef()))->script = "n = n + 1;";
  EXPECT_EQ(solo->Step(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(solo->GetVar("n").toInt(), 1);
  EXPECT_EQ(solo->run_state, Program::DONE);
}
