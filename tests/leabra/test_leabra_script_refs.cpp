// The script forms of the Leabra operations that hand their results back through reference
// arguments: a voltage-gated channel's update, a 2-D value layer's value pair, the rate-code
// function with its parameter record and table, and the synaptic-depression kernels.
#include <gtest/gtest.h>

#include <functional>

#include "CaiSynDepConSpec.h"
#include "CycleSynDepConSpec.h"
#include "LeabraLayerSpec.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "SRAvgCaiSynDepConSpec.h"
#include "TwoDValLeabraLayer.h"
#include "VChanSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"

namespace {

// Compiles and runs the text against the host's variables and returns the result as a string. The
// checks are EXPECTs because ASSERT needs a void function, so a script that fails to compile is
// still run and the caller still gets a string to compare. The capture exists before Compile, so
// it counts messages from both steps.
taString RunScript(ZscStandaloneHost& host, const char* text) {
  ZscScript script;
  taMsgCapture cap;
  EXPECT_TRUE(script.Compile(text, &host)) << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  return script.return_value().toString();
}

TEST(LeabraScriptRefs, UpdateBasisAndGetTwoDValsSetTheScriptsVariables) {
  VChanSpec vc;
  // With both rates at 0.5 the basis goes half of the remaining way on each call: 0 + 0.5 * (1 -
  // 0) = 0.5, then 0.5 + 0.5 * 0.5 = 0.75, then half of that, 0.375. These are exact in binary, so
  // the printed text can be compared literally.
  vc.b_inc_dt = 0.5f;
  vc.b_dec_dt = 0.5f;
  vc.a_thr = 0.6f;
  // Turning off has its own, lower threshold: at 0.375 the basis is already under a_thr but still
  // over 0.1, so the channel stays on in the third call.
  vc.d_thr = 0.1f;
  vc.g_dt = 1.0f;   // the conductance jumps to the basis while on
  TwoDValLeabraLayer lay;
  lay.twod_vals.SetGeom(5, 2, 11, 2, 1, 1);   // xy, kinds, 2 values, 1 x 1 groups
  // Only value 1 is written. Value 0 keeps its zeros, which the second GetTwoDVals call below
  // reads back.
  lay.SetTwoDVals(0.25f, -0.5f, TwoDValLeabraLayer::TWOD_ACT, 1);
  ZscStandaloneHost host;
  // The host gets pointers to these locals, so a script call works on the same objects that the
  // C++ code reads.
  host.AddVar("vc", VChanSpec::StatTypeDef(), Variant((taBase*)&vc));
  host.AddVar("lay", TwoDValLeabraLayer::StatTypeDef(), Variant((taBase*)&lay));
  // basis 0 -> 0.5 (below a_thr: off, gc 0) -> 0.75 (on, gc = basis) -> toward 0: 0.375, on
  EXPECT_EQ(RunScript(host,
                      "float b = 0; bool on = false; float gc = 0.3;\n"
                      "vc.UpdateBasis(b, on, gc, 1.0);\n"
                      "String s = b + \" \" + on + \" \" + gc;\n"
                      "vc.UpdateBasis(b, on, gc, 1.0);\n"
                      "s += \" | \" + b + \" \" + on + \" \" + gc;\n"
                      "vc.UpdateBasis(b, on, gc, 0.0);\n"
                      "return s + \" | \" + b + \" \" + on + \" \" + gc;"),
            "0.5 false 0 | 0.75 true 0.75 | 0.375 true 0.375");
  // The variables start at 9, so one that the call failed to write would show up in the returned
  // text.
  EXPECT_EQ(RunScript(host,
                      "float x = 9; float y = 9; lay.GetTwoDVals(x, y, TwoDValLeabraLayer::TWOD_ACT, 1);\n"
                      "float x0 = 9; float y0 = 9; lay.GetTwoDVals(x0, y0, TwoDValLeabraLayer::TWOD_ACT, 0, 0, 0);\n"
                      "return x + \" \" + y + \" \" + x0 + \" \" + y0;"),
            "0.25 -0.5 0 0");
}


TEST(LeabraScriptRefs, RateCodeFunctionAndDepressionKernelsTakeTheirArgumentsByReference) {
  // The script builds its tables through us. The twin has the same gain and builds its own
  // directly from C++, which gives an independent reference for them.
  LeabraUnitSpec us, twin;
  us.act.gain = 200.0f;
  twin.act.gain = 200.0f;
  CycleSynDepSpec sd;
  CaiSynDepSpec cd;
  SRAvgCaiSynDepConSpec sc;
  FunLookup fl_obj, nf_obj;   // before the host, so that they outlive its references
  FunLookup* fl = &fl_obj;
  FunLookup* nf = &nf_obj;
  FunLookup fl_c, nf_c;
  twin.CreateNXX1Fun(twin.act, fl_c, nf_c);
  ZscStandaloneHost host;
  host.SetScriptName("kernels.zsc");
  host.AddVar("us", LeabraUnitSpec::StatTypeDef(), Variant((taBase*)&us));
  host.AddVar("sd", CycleSynDepSpec::StatTypeDef(), Variant((taBase*)&sd));
  host.AddVar("cd", CaiSynDepSpec::StatTypeDef(), Variant((taBase*)&cd));
  host.AddVar("sc", SRAvgCaiSynDepConSpec::StatTypeDef(), Variant((taBase*)&sc));
  host.AddVar("fl", FunLookup::StatTypeDef(), Variant((taBase*)fl));
  host.AddVar("nf", FunLookup::StatTypeDef(), Variant((taBase*)nf));
  // RunScript returns text, so the expected floats are turned into text as well.
  auto num = [](float v) { return taString(v); };
  // Each kernel changes its first argument in place. These C++ results, from the same inputs as
  // the scripts use, become the expected values.
  float e = 0.8f, c = 0.1f, r = 0.2f, k = 0.0f;
  sd.Depress(e, 1.0f, 0.5f, 0.6f);
  cd.CaUpdt(c, 0.5f, 0.6f);
  CycleSynDepConSpec::C_Reset_EffWt(r, 0.7f);
  sc.C_Compute_CycSynDep(k, 0.5f, 1.0f);
  // All the wanted strings are computed while the array is initialized, before any script has run,
  // so no script can influence them.
  struct Case {
    const char* what;
    const char* text;
    taString want;
  } cases[] = {
      {"rate code with the spec's own record and table",
       "return us.Compute_ActValFmVmVal_rate_impl(0.01, us.act, us.nxx1_fun);",
       num(us.Compute_ActValFmVmVal_rate_impl(0.01f, us.act, us.nxx1_fun))},
      {"tables made into the script's objects",
       "us.CreateNXX1Fun(us.act, fl, nf); return String(fl.size) + \" \" + nf.size + \" \" + us.Compute_ActValFmVmVal_rate_impl(0.005, us.act, fl);",
       taString(fl_c.size) + " " + taString(nf_c.size) + " " + num(twin.Compute_ActValFmVmVal_rate_impl(0.005f, twin.act, fl_c))},
      {"CycleSynDepSpec::Depress", "float e = 0.8; sd.Depress(e, 1.0, 0.5, 0.6); return e;", num(e)},
      {"CaiSynDepSpec::CaUpdt", "float c = 0.1; cd.CaUpdt(c, 0.5, 0.6); return c;", num(c)},
      {"CycleSynDepConSpec::C_Reset_EffWt", "float r = 0.2; CycleSynDepConSpec::C_Reset_EffWt(r, 0.7); return r;", num(r)},
      {"SRAvgCaiSynDepConSpec::C_Compute_CycSynDep", "float k = 0; sc.C_Compute_CycSynDep(k, 0.5, 1.0); return k;", num(k)},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    EXPECT_EQ(RunScript(host, cs.text), cs.want);
  }
  // The table rows only compare script with C++. This pins the C++ result itself to a known
  // number, 0.49 * 0.5 = 0.245.
  EXPECT_FLOAT_EQ(k, 0.49f * 0.5f) << "calcium 1: f = 0.7, factor 0.49";
  // Needs the loop above to have run, since its second row is what fills fl. That row compared the
  // sizes; here the entries must be exactly equal.
  for (int i = 0; i < fl_c.size; ++i) ASSERT_EQ(fl->FastEl(i), fl_c.FastEl(i)) << i;

  // Calls that compile but must report an error when they run: a wrong or NULL object, or a
  // constant where a reference is needed.
  struct Bad {
    const char* text;
    const char* says;
  } bads[] = {
      {"us.CreateNXX1Fun(us.act, NULL, nf);", "argument 2 (nxx1_fl) of LeabraUnitSpec::CreateNXX1Fun must be an object of type FunLookup, got NULL"},
      {"us.Compute_ActValFmVmVal_rate_impl(0.1, fl, fl);", "must be an object of type LeabraActFunSpec, got FunLookup"},
      {"sd.Depress(0.5, 1, 1, 1);", "argument 1 (effwt) of CycleSynDepSpec::Depress is passed by reference"},
      {"bool t; us.Compute_M2SSE(NULL, NULL, t);", ""},
  };
  // A new script and a new capture for each row keep one row's errors from counting for the next.
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.text);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(b.text, &host)) << cap.Last();
    script.Run();
    EXPECT_GE(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last();
  }
}

// the spec's inhibition helpers: self inhibition integrates only under FF_FB_INHIB, and the
// applied inhibition adds the synaptic and self parts (the loser's value below the threshold)
TEST(LeabraScriptRefs, SelfInhibitionAndAppliedInhibitionOfTheSpec) {
  LeabraUnitSpec us;
  LeabraLayerSpec ls;
  // With activation 0.6 and an old value of 0.2, the self inhibition becomes 0.7 * (0.5 * 0.6) +
  // 0.3 * 0.2 = 0.21 + 0.06 = 0.27.
  ls.inhib.self_fb = 0.5f;
  ls.inhib.dt = 0.7f;
  LeabraUnit u;
  // The operations capture the unit and the specs by reference, so they see the values the loop
  // sets just before each call. Winner and loser differ only in the first number passed: 0.3 is
  // below the unit's i_thr of 0.5 and gives 0.4 + 0.3 = 0.7, while 0.6 is above it and gives 0.9 +
  // 0.3 = 1.2.
  struct Case {
    const char* what;
    LeabraInhibSpec::InhibType type;
    std::function<void()> op;
    float g_i_self, gc_i;
  } cases[] = {
      {"self inhibition", LeabraInhibSpec::FF_FB_INHIB, [&] { us.Compute_SelfInhib(&u, &ls, nullptr); },
       0.7f * 0.5f * 0.6f + 0.3f * 0.2f, -1.0f},
      {"no self inhibition in kWTA", LeabraInhibSpec::KWTA_INHIB, [&] { us.Compute_SelfInhib(&u, &ls, nullptr); }, 0.2f, -1.0f},
      {"applied", LeabraInhibSpec::KWTA_INHIB, [&] { us.Compute_ApplyInhib(&u, &ls, nullptr, 0.4f); }, 0.2f, 0.4f + 0.1f + 0.2f},
      {"winner", LeabraInhibSpec::KWTA_INHIB, [&] { us.Compute_ApplyInhib_LoserGain(&u, &ls, nullptr, 0.3f, 0.4f, 0.9f); },
       0.2f, 0.4f + 0.1f + 0.2f},
      {"loser", LeabraInhibSpec::KWTA_INHIB, [&] { us.Compute_ApplyInhib_LoserGain(&u, &ls, nullptr, 0.6f, 0.4f, 0.9f); },
       0.2f, 0.9f + 0.1f + 0.2f},
      {"no layer spec", LeabraInhibSpec::FF_FB_INHIB, [&] { us.Compute_SelfInhib(&u, nullptr, nullptr); }, 0.2f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ls.inhib.type = c.type;
    // The operations write to the unit, so its inputs are set again for every row.
    u.act_eq = 0.6f;
    u.g_i_self = 0.2f;
    u.g_i_syn = 0.1f;
    u.i_thr = 0.5f;
    // A value no sum here can give: still finding -1 afterwards shows that the self inhibition
    // step left gc.i alone.
    u.gc.i = -1.0f;
    c.op();
    EXPECT_FLOAT_EQ(u.g_i_self, c.g_i_self);
    EXPECT_FLOAT_EQ(u.gc.i, c.gc_i);
  }
}

}  // namespace
