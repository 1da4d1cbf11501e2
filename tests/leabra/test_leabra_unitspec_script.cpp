// The unit spec's per-unit steps called from a control program: each script call does to every
// unit what the same call in C++ does on a twin network, and a call with a wrong or missing
// unit is a reported error.

#include <gtest/gtest.h>

#include <functional>

#include "LeabraLayerSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

namespace {

// in (3) -> hid (3) -> out (2), one trial run, then left where the trial ended
struct Trained : LeabraFixture {
  LeabraLayer* in;
  LeabraLayer* hid;
  LeabraLayer* out;
  LeabraUnitSpec* us = nullptr;
  Trained() {
    in = AddLayer("in", 3);
    hid = AddLayer("hid", 3);
    out = AddLayer("out", 2);
    AddLPrjn(hid, in);
    AddLPrjn(out, hid);
    BuildAll();
    SetInput(in, {1, 0, 1});
    SetTarget(out, {0, 1});
    // The trial leaves activations, averages and net inputs away from their starting values, so
    // that steps which reset or decay them have something to change.
    RunLeabraTrial(net);
    // Taken from the hidden layer but applied by the tests to the units of all three layers, on
    // the script side and the C++ side alike.
    us = static_cast<LeabraUnitSpec*>(hid->GetUnitSpec());
  }
  // Visits the layers in a fixed order, in, hid, out, so the texts of two networks line up unit by
  // unit.
  template <class F> void EachUnit(F&& f) {
    for (Layer* lay : {(Layer*)in, (Layer*)hid, (Layer*)out}) {
      FOREACH_LEAF(Unit, u, lay->units) f(static_cast<LeabraUnit*>(u));
    }
  }
  // every reflected member of every unit, as text
  taString State() {
    taString s;
    EachUnit([&](LeabraUnit* u) {
      // Writing out every registered member, not just those a step is known to set, also catches a
      // step that touches a field it should leave alone.
      for (MemberDef* md : u->GetTypeDef()->members()) s += md->name + "=" + md->GetValStr(u) + ";";
      s += "\n";
    });
    return s;
  }
};

using Step = std::function<void(LeabraUnitSpec*, LeabraUnit*, LeabraNetwork*)>;

// Pairs a script line with the C++ call it must match. The script form leaves out the trailing int
// where the C++ call passes -1, so a new row has to supply it on the C++ side only.
struct Case {
  const char* call;   // the script line, with u and net
  Step cpp;           // the same step in C++
  bool changes;       // it changes some unit on this network (so the comparison says something)
};

}  // namespace

TEST(LeabraUnitSpecScript, EachStepDoesWhatItsOperationDoes) {
  using S = LeabraUnitSpec;
  // Rows marked false are steps that find nothing to do on this network, for instance because
  // their feature is off. They still check that the script call runs without error and changes
  // nothing.
  const Case cases[] = {
      {"us.Init_Netins(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Init_Netins(u, n); }, true},
      {"us.DecayState(u, net, 0.5);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->DecayState(u, n, 0.5f); }, true},
      {"us.Init_SpikeBuff(u);", [](S* s, LeabraUnit* u, LeabraNetwork*) { s->Init_SpikeBuff(u); }, false},
      {"us.Init_ActBuff(u);", [](S* s, LeabraUnit* u, LeabraNetwork*) { s->Init_ActBuff(u); }, false},
      {"us.Trial_Init_Unit(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Trial_Init_Unit(u, n, -1); }, true},
      {"us.Trial_DecayState(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Trial_DecayState(u, n); }, true},
      {"us.Trial_Init_SRAvg(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Trial_Init_SRAvg(u, n); }, true},
      {"us.Settle_Init_Unit(u, net, 0);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Settle_Init_Unit(u, n, 0); }, true},
      {"us.Settle_Init_TargFlags(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Settle_Init_TargFlags(u, n); }, false},
      {"us.Settle_DecayState(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Settle_DecayState(u, n); }, true},
      {"us.Compute_SelfReg_Cycle(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_SelfReg_Cycle(u, n); }, false},
      {"us.Compute_SelfReg_Trial(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_SelfReg_Trial(u, n); }, false},
      {"us.Compute_ActAdapt_Cycle_rate(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_ActAdapt_Cycle_rate(u, n); }, false},
      {"us.Compute_ActAdapt_Cycle_spike(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_ActAdapt_Cycle_spike(u, n); }, false},
      {"us.Compute_ActAdapt_Trial_rate(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_ActAdapt_Trial_rate(u, n); }, false},
      {"us.Compute_Depress_Cycle(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_Depress_Cycle(u, n); }, false},
      {"us.Compute_Depress_Trial(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_Depress_Trial(u, n); }, false},
      {"us.Compute_MidMinus(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_MidMinus(u, n); }, true},
      {"us.Compute_CycSynDep(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_CycSynDep(u, n, -1); }, false},
      {"us.PostSettle(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->PostSettle(u, n); }, true},
      {"us.Compute_ActTimeAvg(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_ActTimeAvg(u, n); }, true},
      {"us.Compute_DaMod_PlusPost(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_DaMod_PlusPost(u, n); }, false},
      {"us.TI_Send_CtxtNetin(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->TI_Send_CtxtNetin(u, n, -1); }, false},
      {"us.TI_Send_CtxtNetin_Post(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->TI_Send_CtxtNetin_Post(u, n); }, false},
      {"us.TI_Send_Deep5bNetin(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->TI_Send_Deep5bNetin(u, n, -1); }, false},
      {"us.TI_Send_Deep5bNetin_Post(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->TI_Send_Deep5bNetin_Post(u, n); }, false},
      {"us.EncodeState(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->EncodeState(u, n); }, false},
      {"us.Compute_dWt_FirstMinus(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_dWt_FirstMinus(u, n, -1); }, false},
      {"us.Compute_dWt_Norm(u, net);", [](S* s, LeabraUnit* u, LeabraNetwork* n) { s->Compute_dWt_Norm(u, n, -1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Fresh twins for each row keep one step's changes out of the next. The comparison rests on
    // build and trial giving the same result twice, which is checked before any step runs.
    Trained a, b;
    const taString before = a.State();
    ASSERT_EQ(before, b.State()) << "the twins start alike";
    ZscStandaloneHost host;
    host.SetScriptName("unitspec.zsc");
    host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)a.net));
    host.AddVar("us", LeabraUnitSpec::StatTypeDef(), Variant((taBase*)a.us));
    // Declared with its type but no unit, so that the script can be compiled once. The loop below
    // then puts each unit in turn into the variable before running it.
    host.AddVar("u", LeabraUnit::StatTypeDef(), Variant((taBase*)nullptr));
    ZscScript script;
    // Set up before Compile so that compile errors are caught too and can be shown when the
    // assertion fails.
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.call, &host)) << cap.Last();
    a.EachUnit([&](LeabraUnit* u) {
      host.SetVar("u", Variant((taBase*)u));
      EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    });
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    // The second network takes the same step directly in C++, over the same units in the same
    // order.
    b.EachUnit([&](LeabraUnit* u) { c.cpp(b.us, u, b.net); });
    const taString after = a.State();
    EXPECT_EQ(after, b.State());
    // Checked both ways: a row marked true must change some unit, or two untouched networks would
    // pass as equal, and a row marked false must change none.
    EXPECT_EQ(after != before, c.changes);
  }
}

TEST(LeabraUnitSpecScript, AWrongOrMissingUnitIsAnError) {
  // One network serves all three bad calls, since none of them may alter it; the state is compared
  // once at the end.
  Trained a;
  const taString before = a.State();
  // says is a piece of the expected message, enough to tell a null unit, an object of the wrong
  // type and a missing argument apart.
  struct Bad {
    const char* call;
    const char* says;
  } bads[] = {
      {"us.DecayState(NULL, net, 1.0);", "got null"},
      {"us.Trial_DecayState(a_layer, net);", "LeabraUnit"},
      {"us.Init_Netins(a_unit);", "arguments"},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.call);
    ZscStandaloneHost host;
    host.SetScriptName("unitspec.zsc");
    host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)a.net));
    host.AddVar("us", LeabraUnitSpec::StatTypeDef(), Variant((taBase*)a.us));
    host.AddVar("a_layer", LeabraLayer::StatTypeDef(), Variant((taBase*)a.hid));
    host.AddVar("a_unit", LeabraUnit::StatTypeDef(), Variant((taBase*)a.U(a.hid, 0)));
    ZscScript script;
    taMsgCapture cap;
    // The error may come from compiling or from running, depending on the mistake. Either is
    // accepted, so the script runs only if it compiled.
    if (script.Compile(b.call, &host)) script.Run();
    // Has to stop the test when no error was reported, because the next line looks at the last
    // message.
    ASSERT_GE(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains(b.says)) << cap.Last();
  }
  EXPECT_EQ(a.State(), before) << "nothing changed";
}
