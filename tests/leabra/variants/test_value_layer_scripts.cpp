// Control programs reach the value layers through their script methods: a scalar value is
// clamped and read back, a force is taught and read on a motor-force map, and a pair is set on
// a two-dimensional value layer whose units are labelled.

#include <gtest/gtest.h>

#include <functional>

#include "MotorForceLayerSpec.h"
#include "DecodeTwoDValLayerSpec.h"
#include "TwoDValLayerSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "scalar_val_fixture.h"
#include "taMsgSink.h"

namespace {

// The host must supply each name used here that the text does not declare: the network, the
// layers, the specs and the three result variables. Unit 0 takes the scalar 0.75 and the clamp
// turns it into a pattern over the layer. No cycles run, so the loop copies ext into act_eq for
// units 1 to 11 to give the read-back activations to work on. Its bound of 12 has to match the
// size the test gives the layer.
const char* kScript = R"(
LeabraUnit* u0 = sv.units.Leaf(0);
u0.ext = 0.75;
ss.ClampValue_ugp(sv, Layer::ACC_LAY, 0, net);
for (int i = 1; i < 12; i++) {
  LeabraUnit* u = sv.units.Leaf(i);
  u.act_eq = u.ext;
}
scalar_read = ss.ReadValue_ugp(sv, Layer::ACC_LAY, 0, net);
ms.ClampForce(ml, net, 0.5, 1.0, 0.0);
force_read = ms.ReadForce(ml, net, 1.0, 0.0);
td.SetTwoDVals(0.3, 0.6, TwoDValLeabraLayer::TWOD_EXT, 0);
pair_x = td.GetTwoDVal(TwoDValLeabraLayer::TWOD_X, TwoDValLeabraLayer::TWOD_EXT, 0);
ts.LabelUnitsNet(net);
)";

}  // namespace

TEST(ValueLayerScripts, ProgramClampsReadsAndLabels) {
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, true);
  // Three layers share one network, each with its own spec. Geometry and specs are set before
  // BuildAll, so the units are made to the final layout.
  LeabraLayer* ml = f.AddLayer("Force", 4);
  ml->unit_groups = true;
  ml->gp_geom.x = 5;
  ml->gp_geom.y = 5;
  ml->UpdateAfterEdit();
  auto* ms = f.NewSpec<MotorForceLayerSpec>();
  // With noise on, the force read back could differ from the 0.5 that was clamped, and the
  // comparison below allows only float rounding.
  ms->add_noise = false;
  ml->SetLayerSpec(ms);
  // The layer is made from its type definition because the script calls SetTwoDVals and GetTwoDVal
  // on it, which need a TwoDValLeabraLayer and not the plain LeabraLayer that AddLayer hands out.
  auto* td = static_cast<TwoDValLeabraLayer*>(f.net->layers.New(1, TwoDValLeabraLayer::StatTypeDef()));
  td->SetName("TwoD");
  td->un_geom.x = 3;
  td->un_geom.y = 3;
  auto* ts = f.NewSpec<TwoDValLayerSpec>();
  td->SetLayerSpec(ts);
  td->UpdateAfterEdit();
  f.BuildAll();

  ZscStandaloneHost host;
  host.SetScriptName("values.zsc");
  host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)f.net));
  host.AddVar("sv", LeabraLayer::StatTypeDef(), Variant((taBase*)f.val));
  host.AddVar("ss", ScalarValLayerSpec::StatTypeDef(), Variant((taBase*)f.sp));
  host.AddVar("ml", LeabraLayer::StatTypeDef(), Variant((taBase*)ml));
  host.AddVar("ms", MotorForceLayerSpec::StatTypeDef(), Variant((taBase*)ms));
  host.AddVar("td", TwoDValLeabraLayer::StatTypeDef(), Variant((taBase*)td));
  host.AddVar("ts", TwoDValLayerSpec::StatTypeDef(), Variant((taBase*)ts));
  // The results start at -9, far from the expected 0.75, 0.5 and 0.3, so a script that never
  // assigns one of them fails its check.
  for (const char* v : {"scalar_read", "force_read", "pair_x"}) host.AddVar(v, TypeOf<float>(), Variant(-9.0f));
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile(kScript, &host)) << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // The scalar is rebuilt from the activations of a few units, so it is held to within 0.05, while
  // the force and the x value must match to float precision.
  EXPECT_NEAR(host.GetVar("scalar_read").toFloat(), 0.75f, 0.05f);
  EXPECT_FLOAT_EQ(host.GetVar("force_read").toFloat(), 0.5f);
  EXPECT_FLOAT_EQ(host.GetVar("pair_x").toFloat(), 0.3f);
  // In a 3 by 3 grid leaf 4 is column 1, row 1 (4 = 1 + 1 * 3), the centre, hence the label
  // 0.5,0.5.
  EXPECT_EQ(td->units.Leaf(4)->name, taString("0.5,0.5"));
}

namespace {

// every reflected member of the value layer and of its units, as text
taString LayerState(Layer* lay) {
  // The members come from the type definition the object itself reports, so those of derived layer
  // and unit types are included. Flattening them to one string lets a single comparison cover the
  // layer and its units, and a difference shows up as name=value text.
  taString s;
  for (MemberDef* md : lay->GetTypeDef()->members()) s += md->name + "=" + md->GetValStr(lay) + ";";
  FOREACH_LEAF(Unit, u, lay->units) {
    for (MemberDef* md : u->GetTypeDef()->members()) s += md->name + "=" + md->GetValStr(u) + ";";
  }
  return s;
}

using LayStep = std::function<void(LeabraLayerSpec*, LeabraLayer*, LeabraNetwork*)>;

}  // namespace

// the layer steps a scalar-value layer overrides, called from a program, do what the same call
// does in C++ on a twin network
TEST(ValueLayerScripts, LayerStepsDoWhatTheirOperationsDo) {
  using S = ScalarValLayerSpec;
  // Each row pairs a script statement with the same call in C++. The lambdas cast to the
  // scalar-value spec so that its own methods are called, as in the script.
  struct Case {
    const char* call;
    LayStep cpp;
  } cases[] = {
      {"ss.Init_Weights(sv, net);", [](LeabraLayerSpec* s, LeabraLayer* l, LeabraNetwork* n) { static_cast<S*>(s)->Init_Weights(l, n); }},
      {"ss.Settle_Init_Layer(sv, net);", [](LeabraLayerSpec* s, LeabraLayer* l, LeabraNetwork* n) { static_cast<S*>(s)->Settle_Init_Layer(l, n); }},
      {"ss.Compute_HardClamp(sv, net);", [](LeabraLayerSpec* s, LeabraLayer* l, LeabraNetwork* n) { static_cast<S*>(s)->Compute_HardClamp(l, n); }},
      {"ss.Compute_CycleStats(sv, net);", [](LeabraLayerSpec* s, LeabraLayer* l, LeabraNetwork* n) { static_cast<S*>(s)->Compute_CycleStats(l, n); }},
      {"r = ss.Compute_NormErr(sv, net);", [](LeabraLayerSpec* s, LeabraLayer* l, LeabraNetwork* n) { static_cast<S*>(s)->Compute_NormErr(l, n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Both networks are new for each row, so no step sees what an earlier one left behind.
    ScalarValNet a(12, ScalarValSpec::GAUSSIAN, false), b(12, ScalarValSpec::GAUSSIAN, false);
    for (ScalarValNet* f : {&a, &b}) {
      f->BuildAll();
      // A target of 0.6 and five cycles of settling give the step real activations to work on
      // instead of a freshly built layer.
      f->SetValue(0.6f, Unit::TARG);
      f->Settle(5);
    }
    const taString before = LayerState(a.val);
    // The twins must agree before the step, otherwise a difference afterwards would say nothing
    // about the script call.
    ASSERT_EQ(before, LayerState(b.val));
    ZscStandaloneHost host;
    host.SetScriptName("values.zsc");
    host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)a.net));
    host.AddVar("sv", LeabraLayer::StatTypeDef(), Variant((taBase*)a.val));
    host.AddVar("ss", ScalarValLayerSpec::StatTypeDef(), Variant((taBase*)a.sp));
    // Only the Compute_NormErr row assigns r, but it is declared for every row so that one host
    // set-up serves them all.
    host.AddVar("r", TypeOf<float>(), Variant(-9.0f));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.call, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    // The script has already acted on a, so the direct call goes to b and each network takes the
    // step exactly once.
    c.cpp(b.sp, b.val, b.net);
    EXPECT_EQ(LayerState(a.val), LayerState(b.val));
  }
}

// the two-d value forms from a script against the same C++ calls: a unit's preferred values
// (x_min + (i mod x_size) * x_incr, y_min + (i div x_size) * y_incr) and the decoder's
// inhibition and learning tests, which do nothing and never learn
TEST(ValueLayerScripts, TwoDValFormsGiveWhatTheirOperationsGive) {
  auto* sp = new TwoDValLayerSpec;
  auto* dec = new DecodeTwoDValLayerSpec;
  sp->SetBaseFlag(taBase::HEAP_MADE);
  dec->SetBaseFlag(taBase::HEAP_MADE);
  const Variant keep_sp((taBase*)sp), keep_dec((taBase*)dec);   // the last references, after the host's
  // Three units per axis leave two steps: x runs from 0 over a range of 1 in steps of 0.5, y from
  // -1 over a range of 2 in steps of 1.
  sp->twod.InitVal(0.3f, 0.6f, 3, 3, 0.0f, 1.0f, -1.0f, 2.0f);
  float x5 = 0, y5 = 0;
  sp->twod.GetUnitVal(5, x5, y5);
  EXPECT_FLOAT_EQ(x5, 1.0f);   // 5 mod 3 = 2 steps of 0.5
  EXPECT_FLOAT_EQ(y5, 0.0f);   // -1 + 1 step of 1
  ScalarValNet f(12, ScalarValSpec::GAUSSIAN, false);
  f.BuildAll();
  f.SetValue(0.6f, Unit::TARG);
  f.Settle(3);
  // Taken before the table below is built, because filling its want column already calls the
  // decoder in C++ on this layer.
  const taString before = LayerState(f.val);
  ZscStandaloneHost host;
  host.SetScriptName("twod.zsc");
  host.AddVar("sp", TwoDValLayerSpec::StatTypeDef(), Variant((taBase*)sp));
  host.AddVar("dec", DecodeTwoDValLayerSpec::StatTypeDef(), Variant((taBase*)dec));
  host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)f.net));
  host.AddVar("ly", LeabraLayer::StatTypeDef(), Variant((taBase*)f.val));
  struct Row {
    const char* form;
    const char* script;   // returns a String
    // The expected text comes from the C++ call and goes through the same string conversion, so
    // both sides are compared as text.
    taString want;
  } rows[] = {
      {"TwoDValSpec::GetUnitVal", "float x = -9; float y = -9; sp.twod.GetUnitVal(5, x, y); return String(x) + \" \" + y;",
       taString(x5) + " " + taString(y5)},
      {"DecodeTwoDValLayerSpec::Compute_dWt_FirstPlus_Test",
       "return String(dec.Compute_dWt_FirstPlus_Test(ly, net));", taString(dec->Compute_dWt_FirstPlus_Test(f.val, f.net))},
      {"DecodeTwoDValLayerSpec::Compute_dWt_Nothing_Test",
       "return String(dec.Compute_dWt_Nothing_Test(ly, net));", taString(dec->Compute_dWt_Nothing_Test(f.val, f.net))},
      {"DecodeTwoDValLayerSpec::Compute_Inhib", "dec.Compute_Inhib(ly, net); return \"ran\";", "ran"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(r.script, &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(script.return_value().toString(), r.want);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  // Covers the C++ learning tests made while filling the table as well as the scripted calls, so
  // none of them may alter a reflected member of the layer or its units.
  EXPECT_EQ(LayerState(f.val), before) << "the decoder computes no inhibition";
  // the categories the spec gives
  for (const char* m : {"Compute_dWt_FirstPlus_Test", "Compute_dWt_Nothing_Test"})
    EXPECT_EQ(DecodeTwoDValLayerSpec::StatTypeDef()->FindMethodName(m)->options.After("CAT_"), taString("Learning")) << m;
  EXPECT_EQ(DecodeTwoDValLayerSpec::StatTypeDef()->FindMethodName("Compute_Inhib")->options.After("CAT_"), taString("Activation"));
}
