// The Cs project and wizard, the activation-function graph of the Cs unit specs, and XOR
// learned through the standard Cs programs of the library.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "BoltzUnitSpec.h"
#include "CsConSpec.h"
#include "CsLayer.h"
#include "CsNetwork.h"
#include "CsProject.h"
#include "CsUnitSpec.h"
#include "CsWizard.h"
#include "DumpFile.h"
#include "LinearCsUnitSpec.h"
#include "MTRnd.h"
#include "Projection.h"
#include "family_project_fixture.h"
#include "taMsgSink.h"

namespace {

using CsProjFixture = FamilyProjectFixture<CsProject, CsWizard, CsNetwork, CsLayer>;

// the net inputs GraphActFun visits: min, min + 0.01 ... in single precision
std::vector<float> Sweep(float min, float max) {
  std::vector<float> xs;
  for (float x = min; x <= max; x += 0.01f) xs.push_back(x);
  return xs;
}

}  // namespace

TEST_F(CsProjFixture, NewProjectHasOneCsWizardAndMakesCsNetworks) { ExpectFamilyProject(); }

TEST_F(CsProjFixture, GraphActFunSettlesEachRule) {
  NewNet("net");
  auto* base = static_cast<CsUnitSpec*>(net->specs.New(1, CsUnitSpec::StatTypeDef()));
  base->SetName("Base");
  auto* boltz = static_cast<BoltzUnitSpec*>(net->specs.New(1, BoltzUnitSpec::StatTypeDef()));
  auto* lin = static_cast<LinearCsUnitSpec*>(net->specs.New(1, LinearCsUnitSpec::StatTypeDef()));
  lin->step = 1.0f;
  lin->UpdateAfterEdit();

  // a new table of the project, named after the spec, one row per net input
  base->GraphActFun(nullptr);
  DataTable* dt = Table("Base_ActFun");
  ASSERT_NE(dt, nullptr);
  const std::vector<float> xs = Sweep(-5.0f, 5.0f);
  ASSERT_EQ(dt->rows, (int)xs.size());
  int zero_row = 0;
  for (int r = 0; r < dt->rows; ++r) {
    EXPECT_EQ(dt->GetValAsFloat("Netin", r), xs[r]);
    if (std::fabs(xs[r]) < std::fabs(xs[zero_row])) zero_row = r;
  }
  // the middle of the range is the rule's fixed point at net input 0; 50 steps of 0.05 bring
  // net input 2 most of the way to its fixed point tanh(1) (the rule alone, unclipped)
  EXPECT_NEAR(dt->GetValAsFloat("Act", zero_row), 0.0f, 1e-4);
  EXPECT_NEAR(dt->GetValAsFloat("Act", zero_row + 200), std::tanh(1.0f), 0.05f);
  EXPECT_NEAR(dt->GetValAsFloat("Act", zero_row - 200), -std::tanh(1.0f), 0.05f);

  DataTable tbl;
  MTRnd::GetRnd()->seed(5);
  boltz->GraphActFun(&tbl, -2.0f, 2.0f, 5);
  ASSERT_EQ(tbl.rows, (int)Sweep(-2.0f, 2.0f).size());
  for (int r = 0; r < tbl.rows; ++r) EXPECT_EQ(std::fabs(tbl.GetValAsFloat("Act", r)), 1.0f) << r;

  // the same table again: its rows are replaced, its columns reused
  lin->GraphActFun(&tbl, -1.0f, 1.0f);
  EXPECT_EQ(tbl.cols(), 2);
  ASSERT_EQ(tbl.rows, (int)Sweep(-1.0f, 1.0f).size());
  for (int r = 0; r < tbl.rows; ++r) EXPECT_FLOAT_EQ(tbl.GetValAsFloat("Act", r), tbl.GetValAsFloat("Netin", r));

  lin->GraphActFun(&tbl, 1.0f, -1.0f);
  EXPECT_EQ(tbl.rows, 0);
  EXPECT_EQ(tbl.cols(), 2);

  // sweeps that would not end (steps of 0.01 that no longer move a large x, endless rows or
  // cycles) are refused and leave the table alone
  lin->GraphActFun(&tbl, -1.0f, 1.0f);
  const int rows = tbl.rows;
  taMsgCapture cap;
  lin->GraphActFun(&tbl, 1.0e8f, 2.0e8f);
  lin->GraphActFun(&tbl, -1.0e9f, 1.0e9f);
  lin->GraphActFun(&tbl, -5.0f, 5.0f, 2000000000);
  lin->GraphActFun(&tbl, -INFINITY, 0.0f);
  EXPECT_EQ(cap.errors(), 4);
  EXPECT_TRUE(cap.Contains("is refused: at most a million steps of 0.01")) << cap.Last();
  EXPECT_EQ(tbl.rows, rows);
}

TEST_F(CsProjFixture, StandardProgramsLearnXor) {
  NewNet("XorNet");
  Layer* in = AddLayer("Input", 2, Layer::INPUT);
  Layer* hid = AddLayer("Hidden", 4, Layer::HIDDEN);
  Layer* out = AddLayer("Output", 1, Layer::TARGET);
  net->FindMakePrjn(hid, in);
  net->FindMakePrjn(out, hid);
  net->FindMakePrjn(hid, out);
  BuildNet();
  auto* us = static_cast<CsUnitSpec*>(hid->unit_spec.SPtr());
  us->step = 0.2f;
  us->sse_tol = 0.9f;   // targets are +-0.9: an output on the right side of 0 is no error
  us->UpdateAfterEdit();
  auto* cs = static_cast<CsConSpec*>(hid->projections.FastEl(0)->con_spec.SPtr());
  cs->lrate = 0.5f;
  cs->rnd.var = 1.0;
  cs->UpdateAfterEdit();
  net->cycle_max = 60;
  const float lo = -0.9f, hi = 0.9f;
  ASSERT_NE(InputData({"Input", "Output"},
                      {{{lo, lo}, {lo}}, {{hi, lo}, {hi}}, {{lo, hi}, {hi}}, {{hi, hi}, {lo}}}),
            nullptr);
  Program* train = StdProgsTrain("CsTrain", 500, 3);
  ASSERT_NE(train, nullptr);
  // the criterion ended the run before max_epoch (below), and its stop request is cleared
  EXPECT_FALSE(train->GetVar("stop_now").toBool());
  EXPECT_GT(net->epoch, 1);
  EXPECT_LT(net->epoch, 500);
  DataTable* epc = Table("EpochOutputData");
  ASSERT_EQ(epc->rows, net->epoch);
  EXPECT_EQ(epc->GetValAsFloat("cnt_err", -1), 0.0f);
  EXPECT_GT(epc->GetValAsFloat("avg_cycles", -1), 0.0f);
  EXPECT_EQ(Table("TrialOutputData")->rows, 4);   // the last epoch's trials

  // three settlings per test trial: still one row per trial, the error of the last sample
  Prog("CsTestTrial")->SetVar("n_samples", 3);
  RunOk("CsTest");
  EXPECT_EQ(net->sample, 2);
  DataTable* ttrl = Table("TrialTestOutputData");
  ASSERT_EQ(ttrl->rows, 4);
  EXPECT_EQ(Table("EpochTestOutputData")->GetValAsFloat("cnt_err", 0), 0.0f);
  EXPECT_EQ(net->train_mode, Network::TRAIN);
  // a phase that runs to cycle_max counts every cycle it ran
  net->maxda_stopcrit = -1.0f;
  net->cycle_max = 12;
  Prog("CsTestTrial")->SetVar("n_samples", 1);
  RunOk("CsTest");
  EXPECT_EQ(ttrl->GetValAsFloat("minus_cycles", -1), 12.0f);
  ExpectEpochsGoOnFromTheNetwork(train);
  ExpectInitEmptiesTheEpochTable(train);
}

// A stochastic network samples its coproducts from start_stats to cycle_max: the settle of the
// standard programs must not stop on maxda (a binary unit clipped to its range always reports
// no change, which ended every settle after its first cycle and left nothing to learn from).
TEST_F(CsProjFixture, StandardProgramsSettleAStochasticNetworkForItsSamplingCycles) {
  NewNet("BoltzNet");
  Layer* in = AddLayer("Input", 2, Layer::INPUT);
  Layer* hid = AddLayer("Hidden", 3, Layer::HIDDEN);
  Layer* out = AddLayer("Output", 1, Layer::TARGET);
  net->FindMakePrjn(hid, in);
  net->FindMakePrjn(out, hid);
  net->FindMakePrjn(hid, out);
  BuildNet();
  auto* boltz = static_cast<BoltzUnitSpec*>(net->specs.New(1, BoltzUnitSpec::StatTypeDef()));
  ASSERT_TRUE(hid->SetUnitSpec(boltz));
  ASSERT_TRUE(out->SetUnitSpec(boltz));
  net->deterministic = false;
  net->cycle_max = 30;
  net->start_stats = 10;
  net->UpdateAfterEdit();
  ASSERT_NE(InputData({"Input", "Output"}, {{{0.9f, -0.9f}, {0.9f}}, {{-0.9f, 0.9f}, {-0.9f}}}), nullptr);
  Program* train = StdProgsTrain("CsTrain", 1, 3);
  ASSERT_NE(train, nullptr);
  DataTable* trl = Table("TrialOutputData");
  ASSERT_EQ(trl->rows, 2);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(trl->GetValAsFloat("minus_cycles", r), 30.0f) << r;
  // 2 x 20 samples per trial reached the weights: the last update moved them (pdw is cleared
  // by Init_Weights and holds the last change)
  const Unit* o = out->units.Leaf(0);
  float moved = 0.0f;
  for (int i = 0; i < o->recv.FastEl(0)->size; ++i) moved += std::fabs(o->recv.FastEl(0)->Cn(i, CsConSpec::PDW, net));
  EXPECT_GT(moved, 0.0f);
  RunOk("CsTest");
  EXPECT_EQ(Table("TrialTestOutputData")->GetValAsFloat("minus_cycles", 0), 30.0f);
}
