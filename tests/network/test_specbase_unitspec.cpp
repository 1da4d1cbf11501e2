// Unit spec: activation, error statistics, net input from both directions, lesioned
// senders, configuration checks; and the layer spec base.

#include <gtest/gtest.h>

#include "Connection.h"
#include "LayerSpec.h"
#include "MTRnd.h"
#include "PRerrVals.h"
#include "UnitSpec.h"
#include "cons_fixture.h"
#include "taMsgSink.h"

// Checks a unit spec's activation and error statistics on a bare unit, then net input, weight
// initialisation and learning on a three-by-three network in both ownership arrangements, and
// finally configuration checks, bias rebuilding and the layer spec base. Net input is reached by
// two routes that must agree: a receiver sums over its own groups, or the senders add their shares
// to a buffer and the receiver then takes the sum from it. The bias is added on the receiver's
// side in both routes. Bias connections appear when units are built after a bias type has been
// set, so that order matters throughout.
TEST(UnitSpecStats, ActivationFollowsTheExternalFlag) {
  struct Case {
    int flags;
    float expect;
  } cases[] = {
      {Unit::NO_EXTERNAL, 0.7f}, {Unit::EXT, 0.2f}, {Unit::TARG_EXT, 0.2f}, {Unit::TARG, 0.7f}, {Unit::COMP, 0.7f},
  };
  UnitSpec us;
  Unit u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    u.ext_flag = (Unit::ExtType)c.flags;
    u.net = 0.7f;
    u.ext = 0.2f;
    // EXT and TARG_EXT pass ext (0.2) to act, while the other flags pass net (0.7), with no
    // squashing in between. A null network is enough for this.
    us.Compute_Act(&u, nullptr, -1);
    EXPECT_FLOAT_EQ(u.act, c.expect);
  }
}

TEST(UnitSpecStats, SquaredErrorAndPrecisionRecallCounts) {
  // tp is the smaller of target and activation, fp the excess of activation, fn its shortfall, and
  // tn is 1 minus the larger. Target 0.2 with activation 0.6 gives tp 0.2, fp 0.4, fn 0 and tn
  // 0.4.
  struct Case {
    int flags;
    float tol, targ, act;
    bool has_targ;
    float sse, tp, fp, fn, tn;
  } cases[] = {
      {Unit::TARG, 0.0f, 1.0f, 1.0f, true, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},      // exact match
      {Unit::TARG, 0.0f, 1.0f, 0.9f, true, 0.01f, 0.9f, 0.0f, 0.1f, 0.0f},     // any difference counts
      {Unit::TARG, 0.5f, 1.0f, 0.6f, true, 0.0f, 0.6f, 0.0f, 0.4f, 0.0f},      // within the tolerance
      {Unit::TARG, 0.5f, 1.0f, 0.5f, true, 0.25f, 0.5f, 0.0f, 0.5f, 0.0f},     // at the tolerance
      {Unit::COMP, 0.0f, 0.0f, 0.3f, true, 0.09f, 0.0f, 0.3f, 0.0f, 0.7f},
      {Unit::TARG_EXT, 0.0f, 0.2f, 0.6f, true, 0.16f, 0.2f, 0.4f, 0.0f, 0.4f},
      {Unit::EXT, 0.0f, 1.0f, 0.0f, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},      // no target
      {Unit::NO_EXTERNAL, 0.0f, 1.0f, 0.0f, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  UnitSpec us;
  Unit u;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " targ " << c.targ << " act " << c.act);
    // The tolerance affects the squared error alone: at 0.5, an activation of 0.6 against 1 gives
    // an error of 0 but still counts 0.4 as fn. A difference equal to the tolerance is not
    // forgiven, so 0.5 against 1 gives 0.25.
    us.sse_tol = c.tol;
    u.ext_flag = (Unit::ExtType)c.flags;
    u.targ = c.targ;
    u.act = c.act;
    // Starts as the opposite of the expected value, so a call that failed to write the flag would
    // be caught; the -1 values below do the same for the counts.
    bool has_targ = !c.has_targ;
    EXPECT_NEAR(us.Compute_SSE(&u, nullptr, has_targ), c.sse, 1e-6);
    EXPECT_EQ(has_targ, c.has_targ);
    float tp = -1, fp = -1, fn = -1, tn = -1;
    EXPECT_EQ(us.Compute_PRerr(&u, nullptr, tp, fp, fn, tn), c.has_targ);
    EXPECT_NEAR(tp, c.tp, 1e-6);
    EXPECT_NEAR(fp, c.fp, 1e-6);
    EXPECT_NEAR(fn, c.fn, 1e-6);
    EXPECT_NEAR(tn, c.tn, 1e-6);
    // the script forms give the same
    bool script_targ = !c.has_targ;
    EXPECT_NEAR(us.Compute_SSE_Script(&u, nullptr, script_targ), c.sse, 1e-6);
    EXPECT_EQ(script_targ, c.has_targ);
  }
}

struct UnitSpecNet : ::testing::TestWithParam<bool> {
  ConsNet cn{GetParam()};
  UnitSpec* us = nullptr;
  void SetUp() override {
    us = cn.out->GetUnitSpec();
    ASSERT_NE(us, nullptr);
    // Must be set before BuildUnits, which creates the one bias connection from this type.
    us->bias_con_type = Connection::StatTypeDef();
    cn.Alloc(cn.prjn, cn.out, cn.in);
    for (int r = 0; r < 3; ++r) {
      cn.Out(r)->BuildUnits();
      ASSERT_EQ(cn.Out(r)->bias.size, 1);
      // The bias connection is owned by the unit in both arrangements, so it is reached with OwnCn
      // and without the network, unlike the weights from the senders.
      cn.Out(r)->bias.OwnCn(0, BaseCons::WT) = 0.5f;
      for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.1f * (r + 1) * (s + 1));
    }
    for (int s = 0; s < 3; ++s) cn.In(s)->act = 1.0f + s;
  }
  float Wt(int r, int s) { return cn.Out(r)->recv.FastEl(0)->Cn(s, BaseCons::WT, cn.net); }
  float Dwt(int r, int s) { return cn.Out(r)->recv.FastEl(0)->Cn(s, BaseCons::DWT, cn.net); }
  // 0.1 (r+1) (1*1 + 2*2 + 3*3) from the senders
  static float Netin(int r) { return 0.1f * (r + 1) * 14.0f; }
};

TEST_P(UnitSpecNet, ReceiverAndSenderNetInputAgreeAndAddTheBias) {
  for (int r = 0; r < 3; ++r) {
    us->Compute_Netin(cn.Out(r), cn.net, -1);
    // Receiver 0 gets 0.1 * 1 + 0.2 * 2 + 0.3 * 3 = 1.4 from the senders, and 1.9 with the bias.
    EXPECT_FLOAT_EQ(cn.Out(r)->net, Netin(r) + 0.5f);
  }
  // thread -1 writes row 0
  cn.net->send_netin_tmp.InitVals(0.0f);
  UnitSpec* in_us = cn.in->GetUnitSpec();
  // Each call adds to what is already in the buffer, so it has to be zeroed first and read after
  // the last sender.
  for (int s = 0; s < 3; ++s) in_us->Send_Netin(cn.In(s), cn.net, -1);
  for (int r = 0; r < 3; ++r) {
    Unit* ru = cn.Out(r);
    EXPECT_FLOAT_EQ(cn.net->send_netin_tmp.FastEl2d(ru->flat_idx, 0), Netin(r));
    // A planted value shows that Compute_SentNetin replaces the old net input instead of adding to
    // it.
    ru->net = -9.0f;
    us->Compute_SentNetin(ru, cn.net, cn.net->send_netin_tmp.FastEl2d(ru->flat_idx, 0));
    EXPECT_FLOAT_EQ(ru->net, Netin(r) + 0.5f);
  }
  // the senders' own net input is left alone by Send_Netin
  for (int s = 0; s < 3; ++s) EXPECT_FLOAT_EQ(cn.In(s)->net, 0.0f);
}

TEST_P(UnitSpecNet, LesionedSendersAreLeftOutOfNetInputAndLearningButStillInitialised) {
  cn.in->SetLayerFlag(Layer::LESIONED);
  Unit* ru = cn.Out(1);
  us->Compute_Netin(ru, cn.net, -1);
  // With its one sending layer lesioned, the unit is left with the bias alone.
  EXPECT_FLOAT_EQ(ru->net, 0.5f);
  // With this activity the senders would cause changes of 1, 2 and 3, so zeros below show that the
  // group was skipped and not that the product vanished.
  ru->act = 1.0f;
  us->Compute_dWt(ru, cn.net, -1);
  us->Compute_Weights(ru, cn.net, -1);
  for (int s = 0; s < 3; ++s) {
    EXPECT_FLOAT_EQ(Dwt(1, s), 0.0f);
    EXPECT_FLOAT_EQ(Wt(1, s), 0.2f * (s + 1));
  }
  // sending groups into a lesioned receiver send nothing
  cn.in->ClearLayerFlag(Layer::LESIONED);
  cn.out->SetLayerFlag(Layer::LESIONED);
  cn.net->send_netin_tmp.InitVals(0.0f);
  cn.in->GetUnitSpec()->Send_Netin(cn.In(0), cn.net, -1);
  EXPECT_FLOAT_EQ(cn.net->send_netin_tmp.FastEl2d(ru->flat_idx, 0), 0.0f);
  cn.out->ClearLayerFlag(Layer::LESIONED);

  cn.in->SetLayerFlag(Layer::LESIONED);
  ru->snap = 3.0f;
  MTRnd::InitSeeds(9);
  // Initialisation ignores the lesion flag, so a layer whose flag is cleared later already has
  // freshly drawn weights.
  us->Init_Weights(ru, cn.net);
  EXPECT_FLOAT_EQ(ru->snap, 0.0f);
  bool changed = false;
  for (int s = 0; s < 3; ++s) changed |= Wt(1, s) != 0.2f * (s + 1);
  EXPECT_TRUE(changed);
  // the bias was drawn as well, and its change cleared
  EXPECT_NE(ru->bias.OwnCn(0, BaseCons::WT), 0.5f);
  EXPECT_EQ(ru->bias.OwnCn(0, BaseCons::DWT), 0.0f);
  cn.in->ClearLayerFlag(Layer::LESIONED);
}

TEST_P(UnitSpecNet, LearningGoesThroughTheConnectionSpecs) {
  Unit* ru = cn.Out(0);
  ru->act = 0.5f;
  us->Init_dWt(ru, cn.net);
  us->Compute_dWt(ru, cn.net, -1);
  for (int s = 0; s < 3; ++s) EXPECT_FLOAT_EQ(Dwt(0, s), 0.5f * (1.0f + s));
  us->Compute_Weights(ru, cn.net, -1);
  for (int s = 0; s < 3; ++s) {
    // The results are 0.6, 1.2 and 1.8; no limit type is set, so values above 1 stay.
    EXPECT_FLOAT_EQ(Wt(0, s), 0.1f * (s + 1) + 0.5f * (1.0f + s));
    EXPECT_FLOAT_EQ(Dwt(0, s), 0.0f);
  }
  // the base class leaves the bias weight as it is
  EXPECT_FLOAT_EQ(ru->bias.OwnCn(0, BaseCons::WT), 0.5f);
  ru->act = 3.0f;
  ru->net = 2.0f;
  ru->ext_flag = Unit::EXT;
  // The external flag is reset too, so after this call Compute_Act follows net until the flag is
  // set again.
  us->Init_Acts(ru, cn.net);
  EXPECT_EQ(ru->act, 0.0f);
  EXPECT_EQ(ru->net, 0.0f);
  EXPECT_EQ(ru->ext_flag, Unit::NO_EXTERNAL);
}

INSTANTIATE_TEST_SUITE_P(Arrangements, UnitSpecNet, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "SendOwns" : "RecvOwns"; });

TEST(UnitSpecConfig, BiasTypeNeedsASpecOfAFittingType) {
  ConsNet cn(false);
  UnitSpec* us = cn.out->GetUnitSpec();
  ASSERT_NE(us, nullptr);
  ASSERT_NE(us->bias_spec.SPtr(), nullptr);   // the network's default connection spec
  EXPECT_TRUE(us->bias_spec->InheritsFrom(ConSpec::StatTypeDef()));
  {
    taMsgCapture cap;
    EXPECT_TRUE(us->CheckConfig(false));   // no bias type: nothing to check
    EXPECT_EQ(cap.errors(), 0);
  }
  us->bias_con_type = Connection::StatTypeDef();
  {
    taMsgCapture cap;
    EXPECT_TRUE(us->CheckConfig(false));
    EXPECT_EQ(cap.errors(), 0);
  }
  // a connection spec that needs more than the bias type offers
  us->bias_spec->min_obj_type = Unit::StatTypeDef();
  {
    taMsgCapture cap;
    // The bias type has to be, or derive from, the spec's min_obj_type, and a Connection is not a
    // Unit.
    EXPECT_FALSE(us->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("is not of the correct type for the bias con spec,which needs at least a:"));
  }
  // The fitting requirement is restored first, so the next failure is due to the missing spec
  // alone. The type message must then be absent, as there is no spec left whose requirement could
  // be read.
  us->bias_spec->min_obj_type = Connection::StatTypeDef();
  us->bias_spec.SetSpec(nullptr);
  {
    taMsgCapture cap;
    EXPECT_FALSE(us->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("Bias con type of: Connection does not have a spec set!"));
    EXPECT_FALSE(cap.Contains("is not of the correct type"));
  }
  {
    taMsgCapture cap;
    EXPECT_FALSE(us->CheckConfig(true));   // quiet: fails without a word
    EXPECT_EQ(cap.errors(), 0);
  }
}

TEST(UnitSpecConfig, BuildBiasConsRebuildsTheOwningNetworksUnits) {
  {
    UnitSpec loose;
    taMsgCapture cap;
    loose.BuildBiasCons();   // outside any network: nothing
    EXPECT_EQ(cap.errors(), 0);
  }
  ConsNet cn(false);
  UnitSpec* us = cn.out->GetUnitSpec();
  ASSERT_EQ(cn.Out(0)->bias.size, 0);
  us->bias_con_type = Connection::StatTypeDef();
  // Setting the type does not change units that already exist; this call rebuilds them, giving
  // each output unit one bias connection.
  us->BuildBiasCons();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(cn.Out(r)->bias.size, 1) << r;
  // Rebuilding with a null type removes the connections again, so the call works in both
  // directions.
  us->bias_con_type = nullptr;
  us->BuildBiasCons();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(cn.Out(r)->bias.size, 0) << r;
}

TEST(UnitSpecConfig, RegisteredWithTheTypesItFits) {
  TypeDef* td = UnitSpec::StatTypeDef();
  for (const char* m : {"act_range", "bias_con_type", "bias_spec", "sse_tol"})
    EXPECT_NE(td->FindMemberName(m), nullptr) << m;
  for (const char* m : {"Init_Acts", "Init_dWt", "Init_Weights", "Init_Weights_post", "Compute_Netin", "Send_Netin",
                        "Compute_SentNetin", "Compute_Act", "Compute_dWt", "Compute_Weights", "Compute_SSE",
                        "Compute_PRerr", "BuildBiasCons", "CheckConfig_Unit"})
    EXPECT_NE(td->FindMethodName(m), nullptr) << m;
  EXPECT_TRUE(td->FindMethodName("BuildBiasCons")->HasOption("MENU_ON_Actions"));
  UnitSpec us;
  EXPECT_FLOAT_EQ(us.act_range.min, 0.0f);
  EXPECT_FLOAT_EQ(us.act_range.max, 1.0f);
  EXPECT_EQ(us.bias_con_type, nullptr);
  EXPECT_FLOAT_EQ(us.sse_tol, 0.0f);
  // Layers hold unit specs as well, as GetUnitSpec on cn.out shows, so Layer has to pass the type
  // check.
  EXPECT_TRUE(us.CheckType(Layer::StatTypeDef()));
  Layer lay;
  EXPECT_TRUE(us.CheckObjectType(&lay));
}

TEST(LayerSpecBase, ChildrenAreLayerSpecsAndTheCheckPasses) {
  LayerSpec ls;
  EXPECT_EQ(ls.GetTypeDecoKey(), "LayerSpec");
  // The base check has no conditions of its own and passes even with a null layer.
  EXPECT_TRUE(ls.CheckConfig_Layer(nullptr, false));
  ConsNet cn(false);
  BaseSpec* sp = cn.net->specs.New(1, LayerSpec::StatTypeDef());
  ASSERT_NE(sp, nullptr);
  // No type is given, so the group's default type decides what is made; the cast relies on that
  // being LayerSpec, which is checked below.
  LayerSpec* child = static_cast<LayerSpec*>(sp->children.New(1));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetTypeDef(), LayerSpec::StatTypeDef());
  EXPECT_EQ(child->FindParent(), sp);
  EXPECT_NE(LayerSpec::StatTypeDef()->FindMethodName("CheckConfig_Layer"), nullptr);
}
