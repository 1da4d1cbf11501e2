// The So project and wizard, the activation-function graph of the So unit specs, and
// competitive learning through the standard So programs of the library.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "ClConSpec.h"
#include "ClLayerSpec.h"
#include "HebbConSpec.h"
#include "Projection.h"
#include "SoftMaxLayerSpec.h"
#include "DumpFile.h"
#include "MTRnd.h"
#include "SoLayer.h"
#include "SoNetwork.h"
#include "SoProject.h"
#include "SoUnitSpec.h"
#include "SoWizard.h"
#include "SoftClUnitSpec.h"
#include "ThreshLinSoUnitSpec.h"
#include "family_project_fixture.h"
#include "taMsgSink.h"

namespace {
using SoProjFixture = FamilyProjectFixture<SoProject, SoWizard, SoNetwork, SoLayer>;
}  // namespace

TEST_F(SoProjFixture, NewProjectHasOneSoWizardAndMakesSoNetworks) { ExpectFamilyProject(); }

TEST_F(SoProjFixture, GraphActFunPlotsEachSpecsActivation) {
  NewNet("net");
  auto* lin = static_cast<SoUnitSpec*>(net->specs.New(1, SoUnitSpec::StatTypeDef()));
  lin->SetName("U");
  auto* thr = static_cast<ThreshLinSoUnitSpec*>(net->specs.New(1, ThreshLinSoUnitSpec::StatTypeDef()));
  thr->threshold = 1.0f;
  auto* soft = static_cast<SoftClUnitSpec*>(net->specs.New(1, SoftClUnitSpec::StatTypeDef()));
  soft->var = 1.0f;
  soft->UpdateAfterEdit();

  lin->GraphActFun(nullptr);
  DataTable* dt = Table("U_ActFun");
  ASSERT_NE(dt, nullptr);
  ASSERT_EQ(dt->rows, 1000);   // -5 up to about 4.99: the step accumulates in single precision
  EXPECT_EQ(dt->GetValAsFloat("Netin", 0), -5.0f);
  EXPECT_LT(dt->GetValAsFloat("Netin", -1), 5.0f);
  for (int r = 0; r < dt->rows; r += 97) EXPECT_EQ(dt->GetValAsFloat("Act", r), dt->GetValAsFloat("Netin", r));

  struct Case { SoUnitSpec* spec; float x; float act; };
  const Case cases[] = {
      {thr, 0.5f, 0.0f}, {thr, 1.0f, 0.0f}, {thr, 3.0f, 2.0f},
      {soft, 0.0f, 0.398942f}, {soft, -2.0f, 0.398942f * std::exp(1.0f)}, {soft, 2.0f, 0.398942f * std::exp(-1.0f)},
  };
  DataTable tbl;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec->GetTypeDef()->name + " at " + taString(c.x));
    c.spec->GraphActFun(&tbl);
    int best = 0;
    for (int r = 0; r < tbl.rows; ++r)
      if (std::fabs(tbl.GetValAsFloat("Netin", r) - c.x) < std::fabs(tbl.GetValAsFloat("Netin", best) - c.x)) best = r;
    EXPECT_NEAR(tbl.GetValAsFloat("Act", best), c.act, 1e-3);
  }
  EXPECT_EQ(tbl.cols(), 2);   // the columns are reused
  thr->GraphActFun(&tbl, 2.0f, 1.0f);
  EXPECT_EQ(tbl.rows, 0);
  // a sweep that would not end (0.01 no longer moves x near 1e8) is refused
  taMsgCapture cap;
  thr->GraphActFun(&tbl, 1.0e8f, 2.0e8f);
  EXPECT_TRUE(cap.Contains("is refused: at most a million steps of 0.01")) << cap.Last();
}

TEST_F(SoProjFixture, StandardProgramsSeparateTwoClusters) {
  NewNet("ClNet");
  Layer* in = AddLayer("Input", 4, Layer::INPUT);
  Layer* out = AddLayer("Winners", 2, Layer::HIDDEN);
  Projection* p = net->FindMakePrjn(out, in);
  BuildNet();
  auto* cs = static_cast<ClConSpec*>(net->specs.New(1, ClConSpec::StatTypeDef()));
  cs->lrate = 0.2f;
  ASSERT_TRUE(p->SetConSpec(cs));
  ASSERT_TRUE(out->SetLayerSpec(static_cast<LayerSpec*>(net->specs.New(1, ClLayerSpec::StatTypeDef()))));
  // two clusters of two noisy patterns each
  ASSERT_NE(InputData({"Input"}, {{{1, 0.9f, 0, 0.1f}}, {{0.9f, 1, 0.1f, 0}}, {{0, 0.1f, 1, 0.9f}}, {{0.1f, 0, 0.9f, 1}}}),
            nullptr);
  Program* train = StdProgsTrain("SoTrain", 60, 7);
  ASSERT_NE(train, nullptr);
  EXPECT_EQ(net->epoch, 60);   // no targets: training runs its epochs
  EXPECT_EQ(Table("EpochOutputData")->rows, 60);

  RunOk("SoTest");
  DataTable* ttrl = Table("TrialTestOutputData");
  ASSERT_EQ(ttrl->rows, 4);
  int win[4];
  for (int r = 0; r < 4; ++r) {
    const float a0 = ttrl->GetValAsFloatM("Winners_act", r, 0), a1 = ttrl->GetValAsFloatM("Winners_act", r, 1);
    EXPECT_NE(a0, a1);
    win[r] = a0 > a1 ? 0 : 1;
  }
  EXPECT_EQ(win[0], win[1]);
  EXPECT_EQ(win[2], win[3]);
  EXPECT_NE(win[0], win[2]);
  ExpectEpochsGoOnFromTheNetwork(train);
  ExpectInitEmptiesTheEpochTable(train);
}

// The standard network competes: on the plain defaults (linear units, Hebbian weights, no
// competition) every weight ran to its limit and every unit answered every pattern alike.
// Trained on five patterns, its hidden layer gives each its own winner; specs chosen by hand
// stay when the wizard runs again.
TEST_F(SoProjFixture, StandardNetworkGivesEachPatternItsOwnWinner) {
  ASSERT_TRUE(wiz->StdSetup());
  net = static_cast<SoNetwork*>(prj->networks.Leaf(0));
  ASSERT_EQ(net->layers.leaves, 3);
  auto* in = static_cast<SoLayer*>(net->layers.Leaf(0));
  auto* hid = static_cast<SoLayer*>(net->layers.Leaf(1));
  auto* out = static_cast<SoLayer*>(net->layers.Leaf(2));
  EXPECT_EQ(in->GetLayerSpec()->GetTypeDef(), SoLayerSpec::StatTypeDef());
  for (SoLayer* lay : {hid, out}) {
    SCOPED_TRACE(lay->name);
    EXPECT_EQ(lay->GetLayerSpec()->GetTypeDef(), ClLayerSpec::StatTypeDef());
    ASSERT_EQ(lay->projections.size, 1);
    EXPECT_EQ(lay->projections.FastEl(0)->con_spec.SPtr()->GetTypeDef(), ClConSpec::StatTypeDef());
  }

  // pattern p: row p of the 5 x 5 input on
  DataTable* dt = Table("StdInputData");
  ASSERT_NE(dt, nullptr);
  dt->EnforceRows(5);
  for (int p = 0; p < 5; ++p) {
    dt->SetValAsString(taString("p") + taString(p), "Name", p);
    for (int k = 0; k < 25; ++k) dt->SetValAsFloatM(k / 5 == p ? 1.0f : 0.0f, "Input", p, k);
  }
  ASSERT_NE(StdProgsTrain("SoTrain", 30, 7), nullptr);
  RunOk("SoTest");
  DataTable* ttrl = Table("TrialTestOutputData");
  ASSERT_EQ(ttrl->rows, 5);
  std::set<int> winners;
  for (int r = 0; r < 5; ++r) {
    int win = -1, n_on = 0;
    for (int k = 0; k < 25; ++k) {
      const float a = ttrl->GetValAsFloatM("Hidden_act", r, k);
      if (a > 0.5f) { win = k; ++n_on; }
    }
    EXPECT_EQ(n_on, 1) << "pattern " << r;
    winners.insert(win);
    // the winner's weights moved toward its own input row: the mean weight from that row
    // stands above the mean from every other row
    if (win < 0) continue;
    RecvCons* cg = hid->units.Leaf(win)->recv.FastEl(0);
    float row_wt[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < 25; ++k) row_wt[k / 5] += cg->Cn(k, ConSpec::WT, net) / 5.0f;
    for (int q = 0; q < 5; ++q) {
      if (q == r) continue;
      EXPECT_GT(row_wt[r], row_wt[q] + 0.05f) << "pattern " << r << " row " << q;
    }
  }
  EXPECT_EQ(winners.size(), 5u);

  // a spec chosen by hand stays when the wizard's standard specs are given again
  auto* soft = static_cast<LayerSpec*>(net->specs.New(1, SoftMaxLayerSpec::StatTypeDef()));
  ASSERT_TRUE(out->SetLayerSpec(soft));
  auto* hebb = static_cast<ConSpec*>(net->specs.New(1, HebbConSpec::StatTypeDef()));
  ASSERT_TRUE(out->projections.FastEl(0)->SetConSpec(hebb));
  EXPECT_FALSE(wiz->StdSoSpecs(net));
  EXPECT_EQ(out->GetLayerSpec(), soft);
  EXPECT_EQ(out->projections.FastEl(0)->con_spec.SPtr(), hebb);
  EXPECT_EQ(hid->GetLayerSpec()->GetTypeDef(), ClLayerSpec::StatTypeDef());
}
