// The wizard's gating circuit on its own PVLV system: a reward given through PVe reaches the
// Matrix units as the learning dopamine, through the gains the wizard sets (the VTA's pv_gain
// and the Matrix layers' da_gain), with the sign of each pathway, and stays there through the
// rest of the plus phase rather than shrinking cycle by cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTrialRun.h"
#include "LeabraUnit.h"
#include "LeabraWizard.h"
#include "MTRnd.h"
#include "MatrixLayerSpec.h"
#include "PVLVDaLayerSpec.h"
#include "PViLayerSpec.h"
#include "family_project_fixture.h"
#include "taMsgSink.h"

namespace {

struct WizPbwmDa : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  LeabraLayer* in = nullptr;
  LeabraLayer* L(const char* nm) { return static_cast<LeabraLayer*>(net->FindLayer(nm)); }
  void Make() {
    NewNet("net");
    in = static_cast<LeabraLayer*>(AddLayer("Input", 4, Layer::INPUT));
    taMsgCapture quiet;
    ASSERT_TRUE(wiz->PBWM(net, 0, 2, 0)) << quiet.Last();   // PVLV first, then the circuit
    net->cycle_max = 20;
    BuildNet();
    MTRnd::GetRnd()->seed(3);
    net->Init_Weights();
    net->Init_Acts();
  }
  static void Set(LeabraLayer* l, Unit::ExtType flag, float v) {
    l->ext_flag = flag;
    Unit* u = l->units.Leaf(0);
    u->ext = u->targ = v;
    u->ext_flag = flag;
  }
};

}  // namespace

TEST_F(WizPbwmDa, RewardReachesTheMatrixUnitsThroughTheWizardsGains) {
  Make();
  LeabraLayer* go = L("Matrix_Go_mnt");
  LeabraLayer* nogo = L("Matrix_NoGo_mnt");
  ASSERT_TRUE(go && nogo && L("PVe") && L("VTA"));
  auto* vta_ls = static_cast<PVLVDaLayerSpec*>(L("VTA")->GetLeabraLayerSpec());
  const float pv_gain = vta_ls->da.pv_gain, da_gain = vta_ls->da.da_gain;
  const float mtx_gain = static_cast<MatrixLayerSpec*>(go->GetLeabraLayerSpec())->matrix.da_gain;
  const float min_pvi = static_cast<PViLayerSpec*>(L("PVi")->GetLeabraLayerSpec())->pv.min_pvi;
  EXPECT_FLOAT_EQ(pv_gain, 0.1f);   // the wizard's retuning of PVLV for gating
  EXPECT_FLOAT_EQ(da_gain, 1.0f);

  for (float reward : {1.0f, 0.0f, 1.0f}) {
    SCOPED_TRACE(reward);
    for (LeabraLayer* l : {in, L("PVe")}) l->Init_InputData(net);
    Set(in, Unit::EXT, 1.0f);
    Set(L("PVe"), Unit::TARG, reward);
    float pvi = NAN, vta_da = NAN;
    int n_bad = 0;   // plus-phase cycles on which a Matrix unit's learning value is not the VTA's, scaled once
    RunLeabraTrial(net, [&](int phase_no, int c) {
      if (phase_no == 0) pvi = net->pvlv_pvi;   // the prediction the minus phase ends with
      if (phase_no != 1) return;
      vta_da = net->pvlv_dav;
      for (LeabraLayer* l : {go, nogo}) {
        const float want = (l == go ? 1.0f : -1.0f) * mtx_gain * vta_da;
        FOREACH_LEAF(Unit, u, l->units) n_bad += std::fabs(static_cast<LeabraUnit*>(u)->dav - want) > 1e-6f;
      }
    });
    EXPECT_TRUE(net->ext_rew_avail);
    // the primary-value dopamine: reward minus its (floored) prediction, through both VTA gains
    EXPECT_NEAR(vta_da, da_gain * pv_gain * (reward - std::max(pvi, min_pvi)), 1e-5f);
    EXPECT_GT(std::fabs(vta_da), 0.01f);
    EXPECT_EQ(n_bad, 0);
    net->Compute_Weights();
  }
}
