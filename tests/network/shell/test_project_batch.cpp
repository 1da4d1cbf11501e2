// calvetra in batch mode running a script that builds a small network through the
// library's registered operations, and the demo's network script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct BatchFixture : ::testing::Test {
  fs::path work;
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BinDir() / "calvetra")) << "build the calvetra target first";
    work = fs::path(::testing::TempDir()) / ("calvetra_batch_" + std::to_string(getpid()));
    fs::create_directories(work / "home");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
  void Write(const std::string& nm, const std::string& text) { std::ofstream(work / nm) << text; }
  // runs calvetra in the work folder with its own HOME; stdout and stderr together
  int Run(const std::string& args, std::string& out) {
    std::string cmd = "cd '" + work.string() + "' && HOME='" + (work / "home").string() + "' '" +
                      (BinDir() / "calvetra").string() + "' " + args + " 2>&1 </dev/null";
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

const char* kNetScript =
    ".projects.SetSize(1);\n"
    "ProjectBase* prj = .projects[0];\n"
    "Network* net = prj.GetNewNetwork(\"\");\n"
    "net.layers.SetSize(2);\n"
    "Layer* a = net.layers[0];\n"
    "a.SetLayerUnitGeom(3, 2);\n"
    "Layer* b = net.layers[1];\n"
    "b.SetLayerUnitGeom(2, 2);\n"
    "b.ConnectFrom(a);\n"
    "net.Build();\n"
    "net.Connect();\n"
    "taMisc::Info(\"net\", prj.GetDefNetwork().name == net.name, net.n_units, net.n_cons,\n"
    "             b.projections.size, prj.wizards.size);\n";

}  // namespace

TEST_F(BatchFixture, ScriptBuildsAndConnectsANetworkAndPrintsItsCounts) {
  Write("net.zsc", kNetScript);
  std::string out;
  EXPECT_EQ(Run("-nogui -s net.zsc", out), 0) << out;
  // 6 + 4 units, every output unit receiving from every input unit
  EXPECT_NE(out.find("net true 10 24 1 1"), std::string::npos) << out;

  // a network type that is not one is reported with the script failing
  Write("bad.zsc", ".projects.SetSize(1);\nProjectBase* prj = .projects[0];\n"
                   "Network* net = prj.GetNewNetwork(\"Layer\");\nnet.Build();\n");
  EXPECT_EQ(Run("-nogui -s bad.zsc", out), 2) << out;
  EXPECT_NE(out.find("no network type named Layer"), std::string::npos) << out;
}

TEST_F(BatchFixture, DemoNetworkScriptPrintsItsSummary) {
    fs::path demo = fs::path(CALVETRA_SOURCE_DIR) / "demos" / "network_summary.zsc";
  ASSERT_TRUE(fs::exists(demo)) << demo;
  std::string out;
  EXPECT_EQ(Run("-nogui '" + demo.string() + "'", out), 0) << out;
  EXPECT_NE(out.find("network Pattern in project NetDemo: 2 layers, 33 units, 200 connections"),
            std::string::npos) << out;
  EXPECT_NE(out.find("layer Output 4 x 2 = 8 units, 1 receiving projections"), std::string::npos) << out;
}
