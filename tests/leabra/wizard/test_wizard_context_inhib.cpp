// The wizard's temporal-context and unit-inhibition circuits on the standard network:
// SRNContext, LeabraTI and UnitInhib, each run twice, and their failures.
#include <gtest/gtest.h>

#include <functional>

#include "BaseSpec_Group.h"
#include "FullPrjnSpec.h"
#include "Layer_Group.h"
#include "LeabraConSpec.h"
#include "LeabraContextLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTICtxtConSpec.h"
#include "LeabraUnitSpec.h"
#include "LeabraWizard.h"
#include "OneToOnePrjnSpec.h"
#include "Projection.h"
#include "family_project_fixture.h"
#include "leabra_fixture.h"
#include "LeabraUnit.h"
#include "taMsgSink.h"

namespace {

struct WizCircuits : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  // the standard Input -> Hidden -> Output network
  void StdNet() {
    ASSERT_TRUE(wiz->StdNetwork());
    net = static_cast<LeabraNetwork*>(prj->networks.Leaf(0));
    ASSERT_EQ(net->layers.leaves, 3);
    Layer* in = L("Input");
    Layer* hid = L("Hidden");
    Layer* out = L("Output");
    ASSERT_TRUE(in && hid && out);
    in->SetLayerUnitGeom(4, 1);
    hid->SetLayerUnitGeom(6, 2);
    out->SetLayerUnitGeom(4, 1);
    net->FindMakePrjn(hid, in);
    net->FindMakePrjn(out, hid);
    BuildNet();
  }
  Layer* L(const taString& nm) { return net->FindLayer(nm); }
  // the cycle A B A C, each element predicting the next, for up to 60 epochs; how many of the
  // four minus-phase predictions are right at the end
  int TrainAbac() {
    const int seq[] = {0, 1, 0, 2};
    auto* lnet = static_cast<LeabraNetwork*>(net);
    MTRnd::GetRnd()->seed(3);
    lnet->Init_Weights();
    lnet->train_mode = Network::TRAIN;
    Layer* in = L("Input");
    Layer* out = L("Output");
    int right = 0;
    for (int epoch = 0; epoch < 60 && right < 4; ++epoch) {
      right = 0;
      for (int t = 0; t < 4; ++t) {
        const int cur = seq[t], nxt = seq[(t + 1) % 4];
        in->Init_InputData(net);
        out->Init_InputData(net);
        std::vector<float> x(4, 0.0f), y(4, 0.0f);
        x[cur] = 1.0f;
        y[nxt] = 1.0f;
        LeabraFixture::SetInput(in, x);
        LeabraFixture::SetTarget(out, y);
        RunLeabraTrial(lnet);
        lnet->Compute_Weights();
        auto act_m = [&](int i) { return static_cast<LeabraUnit*>(out->units.Leaf(i))->act_m; };
        int best = 0;
        for (int i = 1; i < 4; ++i)
          if (act_m(i) > act_m(best)) best = i;
        right += best == nxt;
      }
    }
    return right;
  }
  // n trials, input unit t on in trial t
  void RunTrials(int n) {
    Layer* in = L("Input");
    for (int t = 0; t < n; ++t) {
      in->Init_InputData(net);
      in->ext_flag = Unit::EXT;
      for (int i = 0; i < in->units.leaves; ++i) {
        in->units.Leaf(i)->ext = i == t ? 1.0f : 0.0f;
        in->units.Leaf(i)->ext_flag = Unit::EXT;
      }
      RunLeabraTrial(static_cast<LeabraNetwork*>(net));
    }
  }
  int NPrjns() {
    int n = 0;
    FOREACH_LEAF(Layer, l, net->layers) n += l->projections.size;
    return n;
  }
  static int NFrom(Layer* to, Layer* from) {
    int n = 0;
    for (int i = 0; i < to->projections.size; ++i) n += to->projections.FastEl(i)->from.ptr() == from;
    return n;
  }
  int NSpecs() {
    int n = 0;
    std::function<void(BaseSpec_Group&)> count = [&](BaseSpec_Group& g) {
      FOREACH_LEAF(BaseSpec, s, g) {
        ++n;
        count(s->children);
      }
    };
    count(net->specs);
    return n;
  }
};

}  // namespace

TEST_F(WizCircuits, SrnContextAddsTheContextLayerOnceAndFailsCleanWithoutHidden) {
  StdNet();
  ASSERT_TRUE(wiz->SRNContext(net));
  Layer* hid = L("Hidden");
  auto* ctx = dynamic_cast<LeabraLayer*>(L("Context"));
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(net->layers.FindEl_(ctx), net->layers.FindEl_(hid) + 1);
  EXPECT_TRUE(dynamic_cast<LeabraContextLayerSpec*>(ctx->GetLeabraLayerSpec()));
  EXPECT_EQ(ctx->GetLeabraLayerSpec()->name, "CtxtLayerSpec");
  EXPECT_EQ(ctx->units.leaves, hid->units.leaves);
  ASSERT_EQ(NFrom(ctx, hid), 1);
  EXPECT_TRUE(dynamic_cast<OneToOnePrjnSpec*>(ctx->projections.FastEl(0)->GetPrjnSpec()));
  EXPECT_EQ(NFrom(hid, ctx), 1);
  // every context unit copies its own hidden unit
  for (int i = 0; i < ctx->units.leaves; ++i) {
    Unit* u = ctx->units.Leaf(i);
    ASSERT_EQ(u->recv.FastEl(0)->size, 1);
    EXPECT_EQ(u->recv.FastEl(0)->Un(0, net), hid->units.Leaf(i));
  }

  // again, after the hidden layer grew: nothing new, the geometry copied again
  const int n_layers = net->layers.leaves, n_prjns = NPrjns(), n_specs = NSpecs();
  hid->SetLayerUnitGeom(5, 3);
  ASSERT_TRUE(wiz->SRNContext(net));
  EXPECT_EQ(net->layers.leaves, n_layers);
  EXPECT_EQ(NPrjns(), n_prjns);
  EXPECT_EQ(NSpecs(), n_specs);
  EXPECT_EQ(ctx->units.leaves, 15);

  // without a layer named Hidden: an error, and nothing is made
  NewNet("other");
  AddLayer("Input", 4, Layer::INPUT);
  AddLayer("Middle", 4, Layer::HIDDEN);
  const int other_specs = NSpecs();
  taMsgCapture cap;
  EXPECT_FALSE(wiz->SRNContext(net));
  EXPECT_TRUE(cap.Last().contains("has no layer named Hidden")) << cap.Last();
  EXPECT_EQ(net->layers.leaves, 2);
  EXPECT_EQ(NSpecs(), other_specs);
  EXPECT_FALSE(wiz->SRNContext(nullptr));
  EXPECT_TRUE(cap.Last().contains("must have basic constructed network first")) << cap.Last();
}

TEST_F(WizCircuits, LeabraTIGivesEveryHiddenLayerOneContextSelfProjection) {
  StdNet();
  // a hidden layer inside a layer group is visited too; a context layer is not
  Layer_Group* gp = net->FindMakeLayerGroup("Deep");
  Layer* deep = gp->FindMakeLayer("DeepHidden");
  deep->SetLayerUnitGeom(3, 1);
  net->FindMakePrjn(deep, L("Hidden"));
  ASSERT_TRUE(wiz->SRNContext(net));
  net->learn_rule = LeabraNetwork::LEABRA_CHL;
  net->UpdateAfterEdit();
  ASSERT_TRUE(wiz->LeabraTI(net));
  EXPECT_EQ(net->learn_rule, LeabraNetwork::CTLEABRA_XCAL);
  EXPECT_TRUE(net->ti_mode);
  auto* ti = dynamic_cast<LeabraConSpec*>(net->specs.FindSpecName("LeabraTICtxt"));
  ASSERT_NE(ti, nullptr);
  EXPECT_EQ(ti->FindParent(), net->specs.FindSpecName("LeabraConSpec_0"));
  EXPECT_FLOAT_EQ(ti->wt_scale.rel, 1.0f);
  for (const char* nm : {"Hidden", "DeepHidden"}) {
    Layer* l = L(nm);
    ASSERT_EQ(NFrom(l, l), 1) << nm;
    Projection* self = l->projections.FastEl(l->projections.size - 1);
    EXPECT_EQ(self->GetConSpec(), ti) << nm;
    EXPECT_TRUE(dynamic_cast<FullPrjnSpec*>(self->GetPrjnSpec())) << nm;
    // all the others: a full projection leaves out the unit itself
    EXPECT_EQ(l->units.Leaf(0)->recv.FastEl(self->recv_idx)->size, l->units.leaves - 1) << nm;
  }
  for (const char* nm : {"Input", "Output", "Context"}) EXPECT_EQ(NFrom(L(nm), L(nm)), 0) << nm;
  const int n_prjns = NPrjns(), n_specs = NSpecs();
  ASSERT_TRUE(wiz->LeabraTI(net));
  EXPECT_EQ(NPrjns(), n_prjns);
  EXPECT_EQ(NSpecs(), n_specs);

  // no hidden layers at all: the mode is still switched on
  NewNet("flat");
  AddLayer("Input", 2, Layer::INPUT);
  EXPECT_TRUE(wiz->LeabraTI(net));
  EXPECT_TRUE(net->ti_mode);
  EXPECT_FALSE(wiz->LeabraTI(nullptr));
}

TEST_F(WizCircuits, UnitInhibAddsOneShapedInhibitoryLayerPerNonInputLayer) {
  struct Case {
    int n, x, y, total;
  } cases[] = {{10, 2, 5, 10}, {7, 2, 4, 7}, {21, 4, 6, 21}, {40, 4, 10, 40}, {41, -1, -1, 41}};
  for (const Case& c : cases) {
    StdNet();
    // a sender whose name holds "_inhib" in other letters is itself skipped but still feeds
    Layer* odd = AddLayer("Extra_inhib", 3, Layer::INPUT);
    odd->layer_type = Layer::HIDDEN;
    net->FindMakePrjn(L("Hidden"), odd);
    BuildNet();
    ASSERT_TRUE(wiz->UnitInhib(net, c.n)) << c.n;
    EXPECT_EQ(net->units_flat.size <= 1 || L("Hidden")->units.leaves == 0, true) << "the units are removed";
    EXPECT_EQ(L("Input_Inhib"), nullptr);
    EXPECT_EQ(L("Extra_inhib_Inhib"), nullptr);
    for (const char* nm : {"Hidden", "Output"}) {
      Layer* lay = L(nm);
      auto* il = dynamic_cast<LeabraLayer*>(L((taString(nm) + "_Inhib")));
      ASSERT_NE(il, nullptr) << nm;
      EXPECT_EQ(il->un_geom.n, c.total) << nm << " " << c.n;
      if (c.x > 0) {
        EXPECT_EQ(il->un_geom.x, c.x);
        EXPECT_EQ(il->un_geom.y, c.y);
      }
      EXPECT_EQ(il->GetLeabraLayerSpec()->name, "InhibLayers");
      EXPECT_EQ(il->pos.x, lay->pos.x + lay->disp_geom.x + 1);
      EXPECT_EQ(NFrom(il, lay), 1);
      EXPECT_EQ(NFrom(lay, il), 1);
      EXPECT_EQ(NFrom(il, il), 1);
      for (int i = 0; i < lay->projections.size; ++i) {
        Layer* from = lay->projections.FastEl(i)->from.ptr();
        if (from != il) { EXPECT_EQ(NFrom(il, from), 1) << nm << " from " << from->name; }
      }
    }
    // the input's and the odd layer's connections feed the hidden layer's inhibitory units
    EXPECT_EQ(NFrom(L("Hidden_Inhib"), L("Input")), 1);
    EXPECT_EQ(NFrom(L("Hidden_Inhib"), odd), 1);
    auto* inhib_cons = dynamic_cast<LeabraConSpec*>(net->specs.FindSpecName("InhibCons"));
    ASSERT_NE(inhib_cons, nullptr);
    EXPECT_TRUE(inhib_cons->inhib);
    EXPECT_EQ(net->cycle_max, 300);
    EXPECT_EQ(net->min_cycles, 150);
    auto* ls = dynamic_cast<LeabraLayerSpec*>(net->FindSpecType(LeabraLayerSpec::StatTypeDef()));
    EXPECT_EQ(ls->inhib.type, LeabraInhibSpec::UNIT_INHIB);

    const int n_layers = net->layers.leaves, n_prjns = NPrjns(), n_specs = NSpecs();
    ASSERT_TRUE(wiz->UnitInhib(net, c.n));
    EXPECT_EQ(net->layers.leaves, n_layers);
    EXPECT_EQ(NPrjns(), n_prjns);
    EXPECT_EQ(NSpecs(), n_specs);
    BuildNet();
    EXPECT_EQ(L("Hidden_Inhib")->units.leaves, c.n) << "built with the count asked for";
    prj->networks.RemoveIdx(0);
  }
}

TEST_F(WizCircuits, UnitInhibChecksItsSpecsBeforeTouchingTheNetwork) {
  // a network without projections has no connection or projection spec: refused, its units
  // still there
  NewNet("bare");
  AddLayer("Input", 4, Layer::INPUT);
  Layer* hid = AddLayer("Hidden", 4, Layer::HIDDEN);
  BuildNet();
  ASSERT_EQ(net->units_flat.size, 9);
  ASSERT_EQ(net->specs.FindSpecType(LeabraConSpec::StatTypeDef()), nullptr);
  const int n_specs = NSpecs();
  taMsgCapture cap;
  EXPECT_FALSE(wiz->UnitInhib(net));
  EXPECT_TRUE(cap.Contains("basic LeabraConSpec not found, bailing!")) << cap.Last();
  EXPECT_EQ(hid->units.leaves, 4);
  EXPECT_EQ(net->units_flat.size, 9);
  EXPECT_EQ(NSpecs(), n_specs);
  EXPECT_EQ(net->layers.leaves, 2);
}

TEST_F(WizCircuits, UnitInhibNetworkRunsOnInhibitoryUnits) {
  StdNet();
  ASSERT_TRUE(wiz->UnitInhib(net));
  BuildNet();
  auto* lnet = static_cast<LeabraNetwork*>(net);
  lnet->cycle_max = 60;   // enough to see the inhibitory units act
  RunTrials(2);
  auto* hid = dynamic_cast<LeabraLayer*>(L("Hidden"));
  auto* ih = dynamic_cast<LeabraLayer*>(L("Hidden_Inhib"));
  ASSERT_TRUE(hid && ih);
  EXPECT_GT(ih->acts_m.avg, 0.0f) << "the inhibitory units are driven by the layer's input";
  float g_i = 0.0f;
  for (int i = 0; i < hid->units.leaves; ++i) g_i += static_cast<LeabraUnit*>(hid->units.Leaf(i))->g_i_syn;
  EXPECT_GT(g_i, 0.0f) << "the hidden layer's inhibition comes from its inhibitory units";
  EXPECT_EQ(hid->i_val.g_i, 0.0f) << "and not from the layer-level computation";
}

TEST_F(WizCircuits, LeabraTIContextProjectionsCarryThePreviousTrialIntoTheHiddenLayer) {
  StdNet();
  ASSERT_TRUE(wiz->LeabraTI(net));
  auto* ti = net->specs.FindSpecName("LeabraTICtxt");
  ASSERT_NE(ti, nullptr);
  EXPECT_TRUE(ti->InheritsFrom(LeabraTICtxtConSpec::StatTypeDef())) << ti->GetTypeDef()->name;
  BuildNet();
  static_cast<LeabraNetwork*>(net)->Init_Weights();
  RunTrials(2);
  float ctxt = 0.0f;
  Layer* hid = L("Hidden");
  for (int i = 0; i < hid->units.leaves; ++i) ctxt += static_cast<LeabraUnit*>(hid->units.Leaf(i))->net_ctxt;
  EXPECT_GT(ctxt, 0.0f) << "the self projections send the last trial's activity as context";

  // a "LeabraTICtxt" the user made as another LeabraConSpec type is kept, not replaced
  NewNet("own");
  AddLayer("Hidden", 3, Layer::HIDDEN);
  auto* cons = dynamic_cast<LeabraConSpec*>(net->FindMakeSpec("LeabraConSpec_0", LeabraConSpec::StatTypeDef()));
  ASSERT_NE(cons, nullptr);
  BaseSpec* own = cons->FindMakeChild("LeabraTICtxt", LeabraConSpec::StatTypeDef());
  ASSERT_TRUE(wiz->LeabraTI(net));
  EXPECT_EQ(net->specs.FindSpecName("LeabraTICtxt"), own);
}

// The task a temporal context is for: in the cycle A B A C the element after A depends on the
// one before it, which only a context holds. With the wizard's SRN context layer, or with its
// LeabraTI context projections, the network learns all four predictions; without a context the
// two A steps look the same.
TEST_F(WizCircuits, ContextLearnsASequenceThatNeedsThePreviousStep) {
  StdNet();
  EXPECT_LT(TrainAbac(), 4) << "without context";
  ASSERT_TRUE(wiz->SRNContext(net));
  BuildNet();
  EXPECT_EQ(TrainAbac(), 4) << "SRN context layer";
}

TEST_F(WizCircuits, TemporalIntegrationLearnsASequenceThatNeedsThePreviousStep) {
  StdNet();
  ASSERT_TRUE(wiz->LeabraTI(net));
  BuildNet();
  EXPECT_EQ(TrainAbac(), 4);
}
