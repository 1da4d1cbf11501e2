// Network-wide weight, lesion and snapshot operations, and projecting one unit's weights
// through the layers.

#include <gtest/gtest.h>

#include <vector>

#include "RecvCons.h"
#include "SendCons.h"
#include "SimpleMathSpec.h"
#include "cons_fixture.h"
#include "net_fixture.h"
#include "taMsgSink.h"

namespace {

// counts the network updates after structure changes
class CountingNetwork : public Network {
 public:
  int n_updt = 0;
  void UpdtAfterNetMod() override {
    ++n_updt;
    Network::UpdtAfterNetMod();
  }
  TA_BASEFUNS_NOCOPY(CountingNetwork, Network);
 private:
  void Initialize() {}
  void Destroy() {}
};

}  // namespace

TA_TYPE_REG(CountingNetwork, Network, "network counting its post-change updates", "") {}

namespace {

// the weight of the connection from su into ru (through prjn, else the first group from
// su's layer)
float& Wt(Network* net, Unit* ru, Unit* su, Projection* prjn = nullptr) {
  for (int g = 0; g < ru->recv.size; ++g) {
    RecvCons* cg = ru->recv.FastEl(g);
    if (prjn ? cg->prjn != prjn : cg->prjn->from.ptr() != su->own_lay()) continue;
    int i = cg->FindConFromIdx(su);
    if (i >= 0) return cg->Cn(i, BaseCons::WT, net);
  }
  ADD_FAILURE() << "no connection";
  return BaseCons::null_rval;
}

std::vector<float> Vals(Layer* lay, float Unit::*var) {
  std::vector<float> v;
  FOREACH_LEAF(Unit, u, lay->units) v.push_back(u->*var);
  return v;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "at " << i;
}

// in (2) -> hid (3) -> out (2), fully connected, plus a layer "far" that nothing reaches
struct ChainNet : NetFixture {
  Layer* in;
  Layer* hid;
  Layer* out;
  Layer* far;
  Projection* ho;
  explicit ChainNet(TypeDef* td = nullptr) : NetFixture(td) {
    in = AddLayer("in", 2);
    hid = AddLayer("hid", 3);
    out = AddLayer("out", 2);
    far = AddLayer("far", 2);
    in->layer_type = Layer::INPUT;
    out->layer_type = Layer::OUTPUT;
    AddPrjn(hid, in);
    ho = AddPrjn(out, hid);
    net->Build();
    const float w_ho[2][3] = {{0.2f, -0.8f, 0.4f}, {0.1f, 0.1f, 0.1f}};
    const float w_ih[3][2] = {{0.5f, 0.1f}, {0.3f, 0.6f}, {-0.2f, 0.9f}};
    for (int o = 0; o < 2; ++o)
      for (int h = 0; h < 3; ++h) Wt(net, O(o), H(h)) = w_ho[o][h];
    for (int h = 0; h < 3; ++h)
      for (int i = 0; i < 2; ++i) Wt(net, H(h), I(i)) = w_ih[h][i];
  }
  Unit* I(int i) { return in->units.Leaf(i); }
  Unit* H(int i) { return hid->units.Leaf(i); }
  Unit* O(int i) { return out->units.Leaf(i); }
};

// ---------------------------------------------------------------- weights and structure

TEST(NetOps, WeightOperationsSkipLesionedLayers) {
  ChainNet c;
  c.out->SetLayerFlag(Layer::LESIONED);
  SimpleMathSpec dbl;
  dbl.opr = SimpleMathSpec::MUL;
  dbl.arg = 2.0;
  c.net->TransformWeights(dbl);
  EXPECT_FLOAT_EQ(Wt(c.net, c.H(0), c.I(0)), 1.0f);
  EXPECT_FLOAT_EQ(Wt(c.net, c.O(0), c.H(1)), -0.8f);   // lesioned layer untouched
  Random noise;
  noise.type = Random::NONE;   // a draw of exactly mean
  noise.mean = 0.5;
  c.net->AddNoiseToWeights(noise);
  EXPECT_FLOAT_EQ(Wt(c.net, c.H(2), c.I(1)), 2.3f);
  EXPECT_FLOAT_EQ(Wt(c.net, c.O(1), c.H(0)), 0.1f);
}

TEST(NetOps, StructureChangesSumTheLayersAndUpdateTheNetworkOnce) {
  ChainNet c(CountingNetwork::StatTypeDef());
  auto* net = static_cast<CountingNetwork*>(c.net);
  ASSERT_EQ(net->n_cons, 12);
  c.far->SetLayerFlag(Layer::LESIONED);

  SimpleMathSpec none;
  net->n_updt = 0;
  // below 0.15: o0-h1 -0.8, o1's three 0.1, h0-i1 0.1, h2-i0 -0.2
  EXPECT_EQ(net->PruneCons(none, Relation::LESSTHAN, 0.15f), 6);
  EXPECT_EQ(net->n_updt, 1);
  EXPECT_EQ(net->n_cons, 6);
  EXPECT_TRUE(ConsConsistent(net));

  net->n_updt = 0;
  EXPECT_EQ(net->LesionCons(1.0f, true), 6);
  EXPECT_EQ(net->n_updt, 1);
  EXPECT_EQ(net->n_cons, 0);

  net->n_updt = 0;
  // half of in's, hid's and out's units, truncated: 1, 1, 1; far is lesioned
  EXPECT_EQ(net->LesionUnits(0.5f, true), 3);
  EXPECT_EQ(net->n_updt, 1);
  auto n_lesioned = [net] {
    int n = 0;
    FOREACH_LEAF(Layer, lay, net->layers) {
      FOREACH_LEAF(Unit, u, lay->units) n += u->lesioned();
    }
    return n;
  };
  EXPECT_EQ(n_lesioned(), 3);

  net->n_updt = 0;
  net->UnLesionUnits();
  EXPECT_EQ(net->n_updt, 1);
  EXPECT_EQ(n_lesioned(), 0);
}

TEST(NetOps, CopyWeightsPairsLayersInLeafOrder) {
  ChainNet a;
  ChainNet b;
  SimpleMathSpec neg;
  neg.opr = SimpleMathSpec::MUL;
  neg.arg = -1.0;
  b.net->TransformWeights(neg);
  // a pair with a lesioned layer on either side is skipped
  b.out->SetLayerFlag(Layer::LESIONED);
  a.net->Copy_Weights(b.net);
  EXPECT_FLOAT_EQ(Wt(a.net, a.H(1), a.I(1)), -0.6f);
  EXPECT_FLOAT_EQ(Wt(a.net, a.O(0), a.H(1)), -0.8f);
  // a shorter source: only the layers it has
  NetFixture small;
  Layer* s_in = small.AddLayer("in", 2);
  Layer* s_hid = small.AddLayer("hid", 3);
  small.AddPrjn(s_hid, s_in);
  small.net->Build();
  FOREACH_LEAF(Unit, u, s_hid->units) u->recv.FastEl(0)->SetCnVal(0.7f, 0, BaseCons::WT);
  a.net->Copy_Weights(small.net);
  EXPECT_FLOAT_EQ(Wt(a.net, a.H(2), a.I(0)), 0.7f);
  EXPECT_FLOAT_EQ(Wt(a.net, a.O(1), a.H(0)), 0.1f);
  a.net->Copy_Weights(nullptr);   // nothing happens
}

TEST(NetOps, VarToValAndCopyCoverNonLesionedLayersAndAlwaysSucceed) {
  ChainNet c;
  c.hid->SetLayerFlag(Layer::LESIONED);
  EXPECT_TRUE(c.net->VarToVal("act", 0.3f));
  EXPECT_EQ(Vals(c.in, &Unit::act), (std::vector<float>{0.3f, 0.3f}));
  EXPECT_EQ(Vals(c.hid, &Unit::act), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(c.net->VarToVarCopy("net", "act"));
  EXPECT_EQ(Vals(c.out, &Unit::net), (std::vector<float>{0.3f, 0.3f}));
  taMsgCapture cap;
  EXPECT_TRUE(c.net->VarToVal("no_such_var", 1.0f));
  EXPECT_TRUE(c.net->VarToVarCopy("act", "no_such_var"));
}

// ---------------------------------------------------------------- snapshots

class NetSnapshot : public ::testing::Test {
 protected:
  static taString view_var;
  static Unit* view_src;
  ChainNet c;
  void SetUp() override {
    view_var = "";
    view_src = nullptr;
    Network::view_var_hook = [](Network*) { return view_var; };
    Network::view_src_u_hook = [](Network*) { return view_src; };
    const float acts[] = {0.2f, 0.7f, 0.5f, 0.9f, 0.1f, 0.6f, 0.4f, 0.8f, 0.3f};
    int i = 0;
    FOREACH_LEAF(Layer, lay, c.net->layers) {
      FOREACH_LEAF(Unit, u, lay->units) u->act = acts[i++];
    }
  }
  void TearDown() override {
    Network::view_var_hook = nullptr;
    Network::view_src_u_hook = nullptr;
  }
};
taString NetSnapshot::view_var;
Unit* NetSnapshot::view_src = nullptr;

TEST_F(NetSnapshot, RefusesWithoutAViewVariableOrSelectedUnit) {
  taMsgCapture cap;
  SimpleMathSpec none;
  EXPECT_FALSE(c.net->Snapshot("", none, false));
  EXPECT_TRUE(cap.Last().contains("No view variable found!")) << cap.Last();
  EXPECT_FALSE(c.net->SnapVar());
  EXPECT_FALSE(c.net->Snapshot("r.wt", none, false));
  EXPECT_TRUE(cap.Last().contains("For r. or s. variables, must have a selected unit in the network view!"));
  EXPECT_TRUE(cap.Last().contains("Snapshot"));
  view_var = "s.wt";
  EXPECT_FALSE(c.net->SnapVar());
  EXPECT_EQ(cap.errors(), 4);
  EXPECT_EQ(Vals(c.in, &Unit::snap), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(NetSnapshot, ShortcutsWorkOnTheViewedVariable) {
  view_var = "act";
  c.far->SetLayerFlag(Layer::LESIONED);
  ASSERT_TRUE(c.net->SnapVar());
  EXPECT_EQ(Vals(c.hid, &Unit::snap), (std::vector<float>{0.5f, 0.9f, 0.1f}));
  EXPECT_EQ(Vals(c.far, &Unit::snap), (std::vector<float>{0.0f, 0.0f}));

  ASSERT_TRUE(c.net->SnapThresh(0.5f));   // above 0.5 only
  EXPECT_EQ(Vals(c.in, &Unit::snap), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(Vals(c.hid, &Unit::snap), (std::vector<float>{0.0f, 1.0f, 0.0f}));

  // snap in = {0, 1}; acts {0.2, 0.7}: AND is the smaller, OR the larger
  ASSERT_TRUE(c.net->SnapAnd());
  EXPECT_EQ(Vals(c.in, &Unit::snap), (std::vector<float>{0.0f, 0.7f}));
  c.in->units.Leaf(0)->snap = 1.0f;
  ASSERT_TRUE(c.net->SnapOr());
  EXPECT_EQ(Vals(c.in, &Unit::snap), (std::vector<float>{1.0f, 0.7f}));

  // an explicit variable wins over the view's
  SimpleMathSpec none;
  ASSERT_TRUE(c.net->Snapshot("net", none, false));
  EXPECT_EQ(Vals(c.out, &Unit::snap), (std::vector<float>{0.0f, 0.0f}));
  // a variable no unit has fails at the first layer
  taMsgCapture cap;
  EXPECT_FALSE(c.net->Snapshot("no_such_var", none, false));
}

TEST_F(NetSnapshot, ConnectionValuesWithTheSelectedUnit) {
  SimpleMathSpec none;
  // "s.": what the selected unit sends to each unit; units it does not reach get 0
  view_src = c.H(1);
  c.in->units.Leaf(0)->snap = 9.0f;
  ASSERT_TRUE(c.net->Snapshot("s.wt", none, false));
  EXPECT_EQ(Vals(c.out, &Unit::snap), (std::vector<float>{-0.8f, 0.1f}));
  EXPECT_EQ(Vals(c.in, &Unit::snap), (std::vector<float>{0.0f, 0.0f}));
  // "r.": what each unit sends to the selected unit, taken from the view when empty
  view_src = c.O(0);
  view_var = "r.wt";
  ASSERT_TRUE(c.net->SnapVar());
  EXPECT_EQ(Vals(c.hid, &Unit::snap), (std::vector<float>{0.2f, -0.8f, 0.4f}));
  EXPECT_EQ(Vals(c.out, &Unit::snap), (std::vector<float>{0.0f, 0.0f}));
}

// ---------------------------------------------------------------- weight projection

TEST(NetProjectWts, ChainScalesEachLayerAndFollowsTheStrongestUnits) {
  struct Case {
    const char* what;
    int top_k_un;
    bool zero_sub_hiddens;
    std::vector<float> hid, in;
  } cases[] = {
      // hid = o0's weights / 0.8; h0 and h2 (the 2 largest) pass on:
      // in = (0.5*0.25 - 0.2*0.5, 0.1*0.25 + 0.9*0.5) = (0.025, 0.475), / 0.475
      {"top 2", 2, false, {0.25f, -1.0f, 0.5f}, {0.025f / 0.475f, 1.0f}},
      {"top 2, zero the rest", 2, true, {0.25f, 0.0f, 0.5f}, {0.025f / 0.475f, 1.0f}},
      // every unit passes on: in = (0.025 - 0.3, 0.475 - 0.6) = (-0.275, -0.125), / 0.275
      {"all", 0, false, {0.25f, -1.0f, 0.5f}, {-1.0f, -0.125f / 0.275f}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    ChainNet c;
    c.far->units.Leaf(0)->wt_prjn = 5.0f;   // cleared first, never reached
    c.net->ProjectUnitWeights(c.O(0), cs.top_k_un, 1, false, cs.zero_sub_hiddens);
    ExpectNear(Vals(c.hid, &Unit::wt_prjn), cs.hid);
    ExpectNear(Vals(c.in, &Unit::wt_prjn), cs.in);
    ExpectNear(Vals(c.out, &Unit::wt_prjn), {0.0f, 0.0f});
    ExpectNear(Vals(c.far, &Unit::wt_prjn), {0.0f, 0.0f});
    EXPECT_TRUE(c.hid->HasLayerFlag(Layer::PROJECT_WTS_DONE));
    EXPECT_TRUE(c.in->HasLayerFlag(Layer::PROJECT_WTS_DONE));
    EXPECT_FALSE(c.far->HasLayerFlag(Layer::PROJECT_WTS_NEXT));
  }
}

TEST(NetProjectWts, SendingWeightsRunForwards) {
  ChainNet c;
  c.net->ProjectUnitWeights(c.I(1), 0, 1, true);
  // hid = i1's sending weights (0.1, 0.6, 0.9) / 0.9; out = sum of w(o, h) * hid
  const float h[3] = {0.1f / 0.9f, 0.6f / 0.9f, 1.0f};
  const float o0 = 0.2f * h[0] - 0.8f * h[1] + 0.4f * h[2];
  const float o1 = 0.1f * (h[0] + h[1] + h[2]);
  ExpectNear(Vals(c.hid, &Unit::wt_prjn), {h[0], h[1], h[2]});
  ExpectNear(Vals(c.out, &Unit::wt_prjn), {o0 / o1, 1.0f});
  ExpectNear(Vals(c.in, &Unit::wt_prjn), {0.0f, 0.0f});
}

TEST(NetProjectWts, DuplicateConnectionsAreAveragedOnce) {
  // a second projection hid -> out duplicates o0's connections from h0 and h1 (not h2):
  // counts 2, 2, 1 average to the plain weights. The hidden layer passes values on, so it
  // stays marked for processing; processing it again would halve h0 and h1 once more.
  ChainNet c;
  Projection* p2 = c.AddPrjn(c.out, c.hid);
  c.net->Build();
  const float w_ho[3] = {0.2f, -0.8f, 0.4f};
  const float w_ih[3][2] = {{0.5f, 0.1f}, {0.3f, 0.6f}, {-0.2f, 0.9f}};
  for (int h = 0; h < 3; ++h) {
    Wt(c.net, c.O(0), c.H(h), c.ho) = w_ho[h];
    Wt(c.net, c.O(0), c.H(h), p2) = w_ho[h];
    for (int i = 0; i < 2; ++i) Wt(c.net, c.H(h), c.I(i)) = w_ih[h][i];
  }
  ASSERT_TRUE(c.O(0)->DisConnectFrom(c.H(2), p2));
  c.net->ProjectUnitWeights(c.O(0), 2, 1, false, false);
  ExpectNear(Vals(c.hid, &Unit::wt_prjn), {0.25f, -1.0f, 0.5f});
  ExpectNear(Vals(c.in, &Unit::wt_prjn), {0.025f / 0.475f, 1.0f});
}

TEST(NetProjectWts, GroupedHiddenLayerPassesOnlyItsStrongestGroups) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* hid = f.AddLayer("hid", 2, 1, 2, 1);   // 2 real groups of 2
  hid->virt_groups = false;
  hid->UpdateAfterEdit();
  Layer* out = f.AddLayer("out", 1);
  in->layer_type = Layer::INPUT;
  out->layer_type = Layer::OUTPUT;
  f.AddPrjn(hid, in);
  f.AddPrjn(out, hid);
  f.net->Build();
  ASSERT_EQ(hid->units.gp.size, 2);
  Unit* o = out->units.Leaf(0);
  const float w_oh[4] = {0.9f, 0.1f, 0.5f, 0.6f};
  for (int h = 0; h < 4; ++h) {
    Wt(f.net, o, hid->units.Leaf(h)) = w_oh[h];
    for (int i = 0; i < 2; ++i) Wt(f.net, hid->units.Leaf(h), in->units.Leaf(i)) = 0.5f / (i + 1) * (h + 1);
  }
  // k over 2 groups x 1 unit = 0.6; group sums above it: 0.9 and 0; only group 0's best
  // unit h0 passes on, so in = h0's weights (0.5, 0.25) scaled
  f.net->ProjectUnitWeights(o, 1, 1, false, true);
  ExpectNear(Vals(hid, &Unit::wt_prjn), {1.0f, 0.0f, 0.0f, 0.0f});
  ExpectNear(Vals(in, &Unit::wt_prjn), {1.0f, 0.5f});
  f.net->ProjectUnitWeights(o, 1, 1, false, false);
  ExpectNear(Vals(hid, &Unit::wt_prjn), {1.0f, 0.1f / 0.9f, 0.5f / 0.9f, 0.6f / 0.9f});
  // top_k_gp 0: the plain per-layer rule, the single best unit
  f.net->ProjectUnitWeights(o, 1, 0, false, false);
  ExpectNear(Vals(in, &Unit::wt_prjn), {1.0f, 0.5f});
  f.net->ProjectUnitWeights(nullptr);   // nothing, no crash
}

}  // namespace
