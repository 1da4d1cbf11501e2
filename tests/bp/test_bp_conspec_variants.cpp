// The Bp connection-spec variants: Hebbian change, error scaling, delta-bar-delta rates.

#include "bp_fixture.h"
#include "DeltaBarDeltaBpCon.h"
#include "DeltaBarDeltaBpConSpec.h"
#include "ErrScaleBpConSpec.h"
#include "HebbBpConSpec.h"
#include "RBpConSpec.h"
#include "SymRBpConSpec.h"
#include "init_steps_check.h"
#include "RecvCons.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

namespace {

// in (2) -> out (1), with the projection's spec replaced by one of type td
struct TwoLayer : BpFixture {
  BpLayer* in = nullptr;
  BpLayer* out = nullptr;
  Projection* prj = nullptr;
  BpConSpec* cs = nullptr;
  explicit TwoLayer(TypeDef* td, TypeDef* con_type = nullptr) {
    in = AddLayer("in", 2);
    out = AddLayer("out", 1);
    prj = AddPrjn(out, in);
    if (con_type) prj->con_type = con_type;
    cs = static_cast<BpConSpec*>(net->specs.NewEl(1, td));
    prj->SetConSpec(cs);
    BuildAll();
    SetInput(in, {1.0f, 0.5f});
    SetTarget(out, {1.0f});
  }
  RecvCons* cg() { return U(out, 0)->recv.FastEl(0); }
};

TEST(HebbBpConSpec, LearnsFromTargetNotActivation) {
  TwoLayer t(HebbBpConSpec::StatTypeDef());
  ASSERT_EQ(t.CSpec(t.prj), t.cs);
  t.net->Trial_Run();
  BpUnit* o = t.U(t.out, 0);
  EXPECT_NE(o->act, 1.0f);
  EXPECT_FLOAT_EQ(t.cg()->OwnCn(0, BaseCons::DWT), 1.0f * 1.0f);
  EXPECT_FLOAT_EQ(t.cg()->OwnCn(1, BaseCons::DWT), 1.0f * 0.5f);
  // without a target the receiver's activation is the Hebbian value
  o->ext_flag = Unit::NO_EXTERNAL;
  t.cg()->OwnCn(0, BaseCons::DWT) = 0.0f;
  t.cs->Compute_dWt(t.cg(), o, t.net);
  EXPECT_FLOAT_EQ(t.cg()->OwnCn(0, BaseCons::DWT), o->act);
  // the bias with a Hebbian spec
  HebbBpConSpec hb;
  o->ext_flag = Unit::TARG;
  const float b0 = o->bias.OwnCn(0, BaseCons::DWT);
  hb.B_Compute_dWt(&o->bias, o);
  EXPECT_FLOAT_EQ(o->bias.OwnCn(0, BaseCons::DWT), b0 + 1.0f);
}

TEST(ErrScaleBpConSpec, ScalesOnlyTheErrorSentBack) {
  // in -> hid -> out, the hid -> out projection scales the error
  BpFixture f;
  BpLayer* in = f.AddLayer("in", 1);
  BpLayer* hid = f.AddLayer("hid", 1);
  BpLayer* out = f.AddLayer("out", 1);
  f.AddPrjn(hid, in);
  Projection* ho = f.AddPrjn(out, hid);
  auto* es = static_cast<ErrScaleBpConSpec*>(f.net->specs.NewEl(1, ErrScaleBpConSpec::StatTypeDef()));
  ho->SetConSpec(es);
  f.BuildAll();
  f.SetInput(in, {1.0f});
  f.SetTarget(out, {1.0f});
  const float w = f.U(out, 0)->recv.FastEl(0)->OwnCn(0, BaseCons::WT);
  struct Case {
    float scale;
  } cases[] = {{1.0f}, {0.5f}, {0.0f}};
  for (const Case& c : cases) {
    es->err_scale = c.scale;
    f.net->Init_dWt();
    f.net->Trial_Run();
    BpUnit* o = f.U(out, 0);
    BpUnit* h = f.U(hid, 0);
    EXPECT_NEAR(h->dEdA, c.scale * w * o->dEdNet, 1e-6) << c.scale;
    // the receiving unit still learns, unscaled
    EXPECT_NEAR(o->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), o->dEdNet * h->act, 1e-6);
    EXPECT_NE(o->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), 0.0f);
    if (c.scale == 0.0f) {
      EXPECT_EQ(h->recv.FastEl(0)->OwnCn(0, BaseCons::DWT), 0.0f);
    }
  }
}

TEST(DeltaBarDeltaBpConSpec, LocalRatesFollowSignAgreement) {
  TwoLayer t(DeltaBarDeltaBpConSpec::StatTypeDef(), DeltaBarDeltaBpCon::StatTypeDef());
  auto* dbd = static_cast<DeltaBarDeltaBpConSpec*>(t.cs);
  ASSERT_EQ(t.CSpec(t.prj), t.cs);
  EXPECT_FLOAT_EQ(dbd->act_lrate_incr, 0.02f);
  RecvCons* cg = t.cg();
  ASSERT_EQ(cg->NConVars(), 4);
  EXPECT_FLOAT_EQ(cg->OwnCn(0, DeltaBarDeltaBpConSpec::LRATE), 0.2f);
  EXPECT_EQ(cg->OwnCn(0, BpConSpec::PDW), 0.0f);
  Unit* o = t.U(t.out, 0);
  auto step = [&](float dwt) {
    cg->OwnCn(0, BaseCons::DWT) = dwt;
    dbd->Compute_Weights(cg, o, t.net);
    return cg->OwnCn(0, DeltaBarDeltaBpConSpec::LRATE);
  };
  EXPECT_FLOAT_EQ(step(1.0f), 0.2f);     // pdw 0: unchanged
  EXPECT_FLOAT_EQ(step(1.0f), 0.22f);    // same sign
  EXPECT_FLOAT_EQ(step(-1.0f), 0.198f);  // flip
  // the weight moves by the local rate: the spec's cur_lrate does not reach the connections
  dbd->cur_lrate = 100.0f;
  const float wt0 = cg->OwnCn(0, BaseCons::WT);
  const float lr = step(-1.0f);
  EXPECT_NEAR(cg->OwnCn(0, BaseCons::WT), wt0 + lr * -1.0f, 1e-6);
  // weight init resets the rate
  t.net->Init_Weights();
  EXPECT_FLOAT_EQ(cg->OwnCn(0, DeltaBarDeltaBpConSpec::LRATE), 0.2f);
}

TEST(DeltaBarDeltaBpConSpec, UpdateRateTable) {
  DeltaBarDeltaBpConSpec sp;
  struct Case {
    float dwt, pdw, lr0, want;
  } cases[] = {{1, 1, 0.2f, 0.22f}, {-1, -2, 0.2f, 0.22f}, {1, -1, 0.2f, 0.18f}, {0, 1, 0.2f, 0.2f}, {1, 0, 0.3f, 0.3f}};
  for (const Case& c : cases) {
    float lr = c.lr0;
    sp.C_UpdateLrate(lr, c.dwt, c.pdw);
    EXPECT_FLOAT_EQ(lr, c.want) << c.dwt << " " << c.pdw;
  }
  sp.lrate = 0.5f;
  sp.lrate_incr = 0.2f;
  sp.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(sp.act_lrate_incr, 0.1f);
  sp.Defaults();
  EXPECT_FLOAT_EQ(sp.lrate_incr, 0.1f);
  EXPECT_FLOAT_EQ(sp.lrate_decr, 0.9f);
  EXPECT_FLOAT_EQ(sp.act_lrate_incr, 0.02f);
}

// the per-connection steps from a script: the values they hand back by reference against the
// same call in C++
TEST(DeltaBarDeltaBpConSpec, ScriptFormsOfTheConnectionSteps) {
  auto* sp = new DeltaBarDeltaBpConSpec;
  sp->SetBaseFlag(taBase::HEAP_MADE);
  const Variant keep((taBase*)sp);
  sp->momentum = 0.5f;
  sp->UpdateAfterEdit();
  using Step = void (DeltaBarDeltaBpConSpec::*)(float&, float&, float&, float&);
  struct Row {
    const char* call;
    Step cpp;   // null: C_UpdateLrate
  } rows[] = {
      {"sp.C_UpdateLrate(lr, dwt, pdw);", nullptr},
      {"sp.C_AFT_Compute_Weights(wt, dwt, pdw, lr);", &DeltaBarDeltaBpConSpec::C_AFT_Compute_Weights},
      {"sp.C_BEF_Compute_Weights(wt, dwt, pdw, lr);", &DeltaBarDeltaBpConSpec::C_BEF_Compute_Weights},
      {"sp.C_NRM_Compute_Weights(wt, dwt, pdw, lr);", &DeltaBarDeltaBpConSpec::C_NRM_Compute_Weights},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.call);
    float wt = 0.4f, dwt = 0.3f, pdw = 0.1f, lr = 0.2f;
    if (r.cpp) (sp->*r.cpp)(wt, dwt, pdw, lr);
    else sp->C_UpdateLrate(lr, dwt, pdw);
    ZscStandaloneHost host;
    host.AddVar("sp", DeltaBarDeltaBpConSpec::StatTypeDef(), Variant((taBase*)sp));
    ZscScript script;
    taMsgCapture cap;
    const std::string text = std::string("float wt = 0.4; float dwt = 0.3; float pdw = 0.1; float lr = 0.2;\n") + r.call +
                             "\nreturn String(wt) + \" \" + dwt + \" \" + pdw + \" \" + lr;";
    ASSERT_TRUE(script.Compile(text.c_str(), &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(script.return_value().toString(),
              taString(wt) + " " + taString(dwt) + " " + taString(pdw) + " " + taString(lr));
  }
}

TEST(DeltaBarDeltaBpConSpec, PlainBpConGroupsAndBiasStayInBounds) {
  // a BpCon projection and a BpCon bias under a delta-bar-delta spec: no local rate exists, so
  // the spec's rate is used (nothing is written past the three value arrays)
  taMsgCapture cap;
  TwoLayer t(DeltaBarDeltaBpConSpec::StatTypeDef());
  EXPECT_NE(t.CSpec(t.prj), t.cs);   // the projection refuses it for BpCon connections
  EXPECT_GE(cap.errors(), 1);
  RecvCons* cg = t.cg();
  ASSERT_EQ(cg->NConVars(), 3);
  Unit* o = t.U(t.out, 0);
  const float wt0 = cg->OwnCn(0, BaseCons::WT);
  cg->OwnCn(0, BaseCons::DWT) = 1.0f;
  t.cs->Compute_Weights(cg, o, t.net);
  EXPECT_NEAR(cg->OwnCn(0, BaseCons::WT), wt0 + 0.2f, 1e-6);
  BpUnit* bu = t.U(t.out, 0);
  ASSERT_EQ(bu->bias.NConVars(), 3);
  const float b0 = bu->bias.OwnCn(0, BaseCons::WT);
  bu->bias.OwnCn(0, BaseCons::DWT) = 1.0f;
  t.cs->B_Compute_Weights(&bu->bias, bu);
  EXPECT_NEAR(bu->bias.OwnCn(0, BaseCons::WT), b0 + 0.2f, 1e-6);
}


// Init_Weights of every Bp spec that keeps the family's initial step takes each group in one
// pass and gives what the per-connection steps give, under each draw and limit (start values
// are junk per slot, so a kept weight under no draw is checked too)
TEST(BpConSpecInit, GroupInitEqualsTheConnectionStepsForEveryVariant) {
  struct Case {
    TypeDef* spec;
    Random::Type rnd;
    WeightLimits::LimitType lim;
  };
  const Case cases[] = {{BpConSpec::StatTypeDef(), Random::GAUSSIAN, WeightLimits::MIN_MAX},
                        {BpConSpec::StatTypeDef(), Random::NONE, WeightLimits::GT_MIN},
                        {HebbBpConSpec::StatTypeDef(), Random::UNIFORM, WeightLimits::LT_MAX},
                        {ErrScaleBpConSpec::StatTypeDef(), Random::UNIFORM, WeightLimits::NONE},
                        {RBpConSpec::StatTypeDef(), Random::GAUSSIAN, WeightLimits::NONE},
                        {SymRBpConSpec::StatTypeDef(), Random::UNIFORM, WeightLimits::MIN_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spec->name << " rnd " << c.rnd << " limits " << c.lim);
    ExpectTwoLayerGroupInitMatches<BpFixture>(c.spec, [&](ConSpec* cs) {
      cs->rnd.type = c.rnd;
      cs->rnd.var = 1.0;
      cs->wt_limits.type = c.lim;
      cs->wt_limits.min = -0.4f;
      cs->wt_limits.max = 0.5f;
    });
  }
}

}  // namespace
