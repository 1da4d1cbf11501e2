// The script forms of the Leabra operations that hand their results back through reference
// arguments: a voltage-gated channel's update and a 2-D value layer's value pair.
#include <gtest/gtest.h>

#include "TwoDValLeabraLayer.h"
#include "VChanSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"

namespace {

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
  vc.b_inc_dt = 0.5f;
  vc.b_dec_dt = 0.5f;
  vc.a_thr = 0.6f;
  vc.d_thr = 0.1f;
  vc.g_dt = 1.0f;   // the conductance jumps to the basis while on
  TwoDValLeabraLayer lay;
  lay.twod_vals.SetGeom(5, 2, 11, 2, 1, 1);   // xy, kinds, 2 values, 1 x 1 groups
  lay.SetTwoDVals(0.25f, -0.5f, TwoDValLeabraLayer::TWOD_ACT, 1);
  ZscStandaloneHost host;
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
  EXPECT_EQ(RunScript(host,
                      "float x = 9; float y = 9; lay.GetTwoDVals(x, y, TwoDValLeabraLayer::TWOD_ACT, 1);\n"
                      "float x0 = 9; float y0 = 9; lay.GetTwoDVals(x0, y0, TwoDValLeabraLayer::TWOD_ACT, 0, 0, 0);\n"
                      "return x + \" \" + y + \" \" + x0 + \" \" + y0;"),
            "0.25 -0.5 0 0");
}

}  // namespace
