// Zero-sum Hebbian and max-in learning rules.

#include "MaxInConSpec.h"
#include "ZshConSpec.h"
#include "so_fixture.h"

namespace {
// Four senders feed one receiver, so the receiver has a single group, and the tests read
// connection k as coming from input unit k.
struct Net : SoFixture {
  SoLayer* in;
  SoLayer* out;
  Projection* p;
  Net() {
    in = AddLayer("in", 4);
    out = AddLayer("out", 1);
    p = AddPrjn(out, in);
    BuildAll();
  }
  // runs cs on the one receiving group with the given state; returns the changes
  std::vector<float> Run(ZshConSpec* cs, const std::vector<float>& su, float ru, const std::vector<float>& wts) {
    // Each run installs its own spec, so two runs with different specs can stand in one expression
    // in either order.
    if (p->GetConSpec() != cs) {
      EXPECT_TRUE(p->SetConSpec(cs));
    }
    // Activations are written directly with no network pass, so a test that uses the layer average
    // has to set it itself.
    for (int i = 0; i < 4; ++i) U(in, i)->act = su[i];
    U(out, 0)->act = ru;
    SetWts(out, 0, wts, net);
    // Clears what an earlier run left, so the changes read back belong to this call alone.
    net->Init_dWt();
    cs->Compute_dWt(RG(out, 0), U(out, 0), net);
    std::vector<float> r;
    for (int k = 0; k < 4; ++k) r.push_back(Dwt(out, 0, k, net));
    return r;
  }
};
// A size mismatch returns here, before the loop could index past the shorter vector.
void ExpectNear(const std::vector<float>& a, const std::vector<float>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}
}  // namespace

TEST(ZshConSpec, Defaults) {
  ZshConSpec z;
  EXPECT_TRUE(z.soft_wt_bound);
  EXPECT_FLOAT_EQ(z.lrate, 0.1f);
  EXPECT_EQ(z.avg_act_source, SoConSpec::LAYER_AVG_ACT);
  EXPECT_FLOAT_EQ(z.wt_limits.min, 0.0f);
  EXPECT_FLOAT_EQ(z.wt_limits.max, 1.0f);
  MaxInConSpec m;
  EXPECT_FLOAT_EQ(m.k_scl, 1.0f);
}

TEST(ZshConSpec, RuleTable) {
  Net f;
  auto* z = f.NewSpec<ZshConSpec>();
  z->avg_act_source = SoConSpec::COMPUTE_AVG_ACT;
  const std::vector<float> su = {1, 0, 1, 0};
  z->soft_wt_bound = false;
  // Receiver activity times (sender minus average): 1 * (1 - 0.5) = 0.5 and 1 * (0 - 0.5) = -0.5.
  // The learning rate of 0.1 is not part of it.
  ExpectNear(f.Run(z, su, 1.0f, {0.5f, 0.5f, 0.5f, 0.5f}), {0.5f, -0.5f, 0.5f, -0.5f});
  EXPECT_FLOAT_EQ(f.RG(f.out, 0)->avg_in_act, 0.5f);
  ExpectNear(f.Run(z, su, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}), {0, 0, 0, 0});
  z->soft_wt_bound = true;
  // Increases are scaled by 1 - weight and decreases by the weight, here 0.5 * 0.5 = 0.25 both
  // ways.
  ExpectNear(f.Run(z, su, 1.0f, {0.5f, 0.5f, 0.5f, 0.5f}), {0.25f, -0.25f, 0.25f, -0.25f});
  // at the limits: no push past them
  ExpectNear(f.Run(z, su, 1.0f, {1.0f, 0.0f, 0.2f, 0.8f}), {0.0f, 0.0f, 0.4f, -0.4f});
}

TEST(ZshConSpec, LayerAverageNeedNotSumToZero) {
  Net f;
  auto* z = f.NewSpec<ZshConSpec>();
  z->soft_wt_bound = false;
  f.in->avg_act = 0.25f;   // the layer's average, not the group's
  auto d = f.Run(z, {1, 0, 1, 0}, 1.0f, {0.5f, 0.5f, 0.5f, 0.5f});
  // 1 - 0.25 = 0.75 and 0 - 0.25 = -0.25, which add up to 1 over the group.
  ExpectNear(d, {0.75f, -0.25f, 0.75f, -0.25f});
}

TEST(MaxInConSpec, RuleTable) {
  Net f;
  auto* m = f.NewSpec<MaxInConSpec>();
  auto* z = f.NewSpec<ZshConSpec>();
  m->avg_act_source = z->avg_act_source = SoConSpec::COMPUTE_AVG_ACT;
  m->soft_wt_bound = z->soft_wt_bound = false;
  const std::vector<float> su = {1, 0, 1, 0};
  const std::vector<float> w = {0.5f, 0.5f, 0.2f, 0.9f};
  // Adds k_scl * ru * (su - weight) to the zero-sum change: the third is 0.5 + (1 - 0.2) = 1.3,
  // the fourth -0.5 + (0 - 0.9) = -1.4.
  ExpectNear(f.Run(m, su, 1.0f, w), {1.0f, -1.0f, 1.3f, -1.4f});
  m->k_scl = 0.0f;
  ExpectNear(f.Run(m, su, 1.0f, w), f.Run(z, su, 1.0f, w));
  // the soft bound takes the sign of the combined change
  m->k_scl = 1.0f;
  m->soft_wt_bound = true;
  ExpectNear(f.Run(m, su, 1.0f, w), {0.5f, -0.5f, 1.3f * 0.8f, -1.4f * 0.9f});
}
