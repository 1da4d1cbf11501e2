// A trained network survives its file: XOR is trained in one calvetra process, saved as a
// project (units saved, built again on load or not at all), as a network file and as a
// weight set inside the project; each is reopened in a new process and must give the very
// same outputs on the training patterns, to the last bit.
#include "launcher_fixture.h"

namespace {

// the outputs on the four patterns, each written in the shortest text that reads back to
// the same float, so equal text is equal bits
const char* kProbe =
    "String s = \"\";\n"
    "for (int p = 0; p < 4; p++) {\n"
    "  net.Init_InputData();\n"
    "  inp.units.Leaf(0).ext = p % 2; inp.units.Leaf(0).ext_flag = Unit::EXT;\n"
    "  inp.units.Leaf(1).ext = p / 2; inp.units.Leaf(1).ext_flag = Unit::EXT;\n"
    "  net.Compute_NetinAct();\n"
    "  s += \" \" + outp.units.Leaf(0).act;\n"
    "}\n"
    "taMisc::Info(\"OUT\" + s);\n";

const char* kTrain =
    ".projects.SetSize(1);\n"
    "ProjectBase* prj = .projects[0];\n"
    "BpNetwork* net = prj.GetNewNetwork(\"BpNetwork\");\n"
    "net.name = \"Xor\";\n"
    "net.layers.SetSize(3);\n"
    "Layer* inp = net.layers[0]; inp.name = \"Input\"; inp.SetLayerUnitGeom(2, 1);\n"
    "Layer* hid = net.layers[1]; hid.name = \"Hidden\"; hid.SetLayerUnitGeom(4, 1);\n"
    "Layer* outp = net.layers[2]; outp.name = \"Output\"; outp.SetLayerUnitGeom(1, 1);\n"
    "hid.ConnectFrom(inp);\n"
    "outp.ConnectFrom(hid);\n"
    "net.Build();\n"
    "BpConSpec* cs = hid.projections[0].GetConSpec();\n"
    "cs.lrate = 0.5; cs.momentum = 0.9; cs.UpdateAfterEdit();\n"
    "net.Init_Weights();\n"
    "float sse = 4;\n"
    "while (net.epoch < 3000 && sse > 0.04) {\n"
    "  sse = 0;\n"
    "  for (int p = 0; p < 4; p++) {\n"
    "    inp.ext_flag = Unit::EXT; outp.ext_flag = Unit::TARG;\n"
    "    inp.units.Leaf(0).ext = p % 2; inp.units.Leaf(0).ext_flag = Unit::EXT;\n"
    "    inp.units.Leaf(1).ext = p / 2; inp.units.Leaf(1).ext_flag = Unit::EXT;\n"
    "    outp.units.Leaf(0).targ = (p % 2) != (p / 2); outp.units.Leaf(0).ext_flag = Unit::TARG;\n"
    "    net.Trial_Run();\n"
    "    net.Compute_Weights();\n"
    "    float d = outp.units.Leaf(0).targ - outp.units.Leaf(0).act;\n"
    "    sse += d * d;\n"
    "  }\n"
    "  net.epoch++;\n"
    "}\n"
    "taMisc::Info(\"SSE\", sse);\n"
    "net.SaveAs(\"xor.net\");\n"
    "net.weights.SetSize(1);\n"
    "net.weights[0].WeightsFmNet();\n"
    "net.flags = Network::SAVE_UNITS;\n"
    "prj.SaveAs(\"xor.proj\");\n"
    "net.auto_build = Network::NO_BUILD;\n"
    "prj.SaveAs(\"xor_nobuild.proj\");\n";

const char* kFromProject =
    "Network* net = .projects[0].networks[0];\n"
    "Layer* inp = net.layers[0]; Layer* outp = net.layers[2];\n";

std::string OutLine(const std::string& out) {
  size_t at = out.find("OUT ");
  if (at == std::string::npos) return "(no OUT line)";
  return out.substr(at, out.find('\n', at) - at);
}

}  // namespace

using BpRoundTrip = LauncherFixture;

TEST_F(BpRoundTrip, TrainedNetworkReopensBitIdenticalInANewProcess) {
  Write(work / "train.zsc", std::string(kTrain) + kProbe);
  Write(work / "probe.zsc", std::string(kFromProject) + kProbe);
  Write(work / "probe_net.zsc", std::string(".projects.SetSize(1);\n"
                                            "Network* net = .projects[0].GetNewNetwork(\"BpNetwork\");\n"
                                            "net.Load(\"xor.net\");\n"
                                            "Layer* inp = net.layers[0]; Layer* outp = net.layers[2];\n") +
                                    kProbe);
  // the weight set must carry the weights: the network's own are scrambled first
  Write(work / "probe_wts.zsc", std::string(kFromProject) +
                                    "net.Init_Weights();\n"
                                    "if (!net.weights[0].WeightsToNet()) taMisc::Error(\"weights set not applied\");\n" +
                                    kProbe);
  RunResult trained = Run("-nogui -s train.zsc");
  ASSERT_EQ(trained.code, 0) << trained.out;
  const std::string want = OutLine(trained.out);
  ASSERT_NE(want, "(no OUT line)") << trained.out;
  // it learned: outputs near 0 1 1 0, so the probe compares trained weights, not noise
  float o[4];
  ASSERT_EQ(std::sscanf(want.c_str(), "OUT %f %f %f %f", &o[0], &o[1], &o[2], &o[3]), 4) << want;
  EXPECT_LT(o[0], 0.3f);
  EXPECT_GT(o[1], 0.7f);
  EXPECT_GT(o[2], 0.7f);
  EXPECT_LT(o[3], 0.3f);

  struct Case {
    const char* what;
    const char* args;
  } cases[] = {
      {"project, built on load", "-nogui xor.proj -s probe.zsc"},
      {"project, not built on load", "-nogui xor_nobuild.proj -s probe.zsc"},
      {"network file", "-nogui -s probe_net.zsc"},
      {"weight set in the project", "-nogui xor.proj -s probe_wts.zsc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(OutLine(r.out), want) << r.out;
    EXPECT_EQ(r.out.find("no unit spec"), std::string::npos) << r.out;
  }
}

// The saver writes the non-finite values a run leaves ("-nan" for a unit's net after training
// that diverged, "inf" for a spec's value): the project must open again, after Init and after
// such a run, with those values as they were and no bad value reported
TEST_F(BpRoundTrip, ProjectsHoldingNonFiniteValuesOpenAgain) {
  const std::string build =
      ".projects.SetSize(1);\n"
      "ProjectBase* prj = .projects[0];\n"
      "BpNetwork* net = prj.GetNewNetwork(\"BpNetwork\");\n"
      "net.layers.SetSize(3);\n"
      "Layer* inp = net.layers[0]; inp.name = \"Input\"; inp.SetLayerUnitGeom(2, 1);\n"
      "Layer* hid = net.layers[1]; hid.name = \"Hidden\"; hid.SetLayerUnitGeom(3, 1);\n"
      "Layer* outp = net.layers[2]; outp.name = \"Output\"; outp.SetLayerUnitGeom(1, 1);\n"
      "hid.ConnectFrom(inp);\n"
      "outp.ConnectFrom(hid);\n"
      "net.Build();\n"
      "net.flags = Network::SAVE_UNITS;\n"
      "net.Init_Weights();\n"
      "prj.SaveAs(\"init.proj\");\n"
      "BpConSpec* cs = hid.projections[0].GetConSpec();\n"
      "cs.lrate = 1e30; cs.UpdateAfterEdit();\n"
      "for (int p = 0; p < 4000; p++) {\n"
      "  inp.units.Leaf(0).ext = p % 2; inp.units.Leaf(0).ext_flag = Unit::EXT;\n"
      "  inp.units.Leaf(1).ext = (p / 2) % 2; inp.units.Leaf(1).ext_flag = Unit::EXT;\n"
      "  outp.units.Leaf(0).targ = (p % 2) != ((p / 2) % 2); outp.units.Leaf(0).ext_flag = Unit::TARG;\n"
      "  net.Trial_Run();\n"
      "  net.Compute_Weights();\n"
      "}\n"
      "BpUnitSpec* us = outp.unit_spec.spec;\n"
      "us.sse_tol = 1e300 * 1e300;\n"
      "taMisc::Info(\"SAVED\", hid.units.Leaf(0).net, us.sse_tol);\n"
      "prj.SaveAs(\"diverged.proj\");\n";
  Write(work / "make.zsc", build);
  Write(work / "probe.zsc",
        "Network* net = .projects[0].networks[0];\n"
        "BpUnitSpec* us = net.layers[2].unit_spec.spec;\n"
        "taMisc::Info(\"OPENED\", net.layers[1].units.Leaf(0).net, us.sse_tol);\n");
  RunResult made = Run("-nogui -s make.zsc");
  ASSERT_EQ(made.code, 0) << made.out;
  ASSERT_NE(made.out.find("SAVED -nan inf"), std::string::npos) << made.out;

  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"init.proj", "OPENED 0 0"},
      {"diverged.proj", "OPENED -nan inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RunResult r = Run(std::string("-nogui ") + c.file + " -s probe.zsc");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("bad value"), std::string::npos) << r.out;
  }
}
