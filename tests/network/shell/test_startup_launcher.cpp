// Library start-up and the launcher: the network module's init procedure and view colours,
// the root's About, and the built calvetra program run as a user runs it (exit codes,
// script errors with their line, the arguments as given, the version, and the start-up
// script read from the home folder only).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "CalvetraMisc.h"
#include "CalvetraRoot.h"
#include "InitProcRegistrar.h"
#include "ViewColor_List.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "ProjectBase.h"
#include "UserScript.h"
#include "launcher_fixture.h"

namespace fs = std::filesystem;

TEST(StartupModule, NetworkInitRegisteredAndViewColoursOncePerKey) {
  bool found = false;
  for (auto p : InitProcRegistrar::Procs()) found = found || p == &NetworkModuleInit;
  EXPECT_TRUE(found);
  NetworkModuleInit();
  ASSERT_NE(taMisc::view_colors, nullptr);
  int n = taMisc::view_colors->size;
  NetworkViewColorsInit();
  EXPECT_EQ(taMisc::view_colors->size, n);
  EXPECT_EQ(taMisc::default_app_install_folder_name, taString("Calvetra"));
  struct Row { const char* key; const char* desc; const char* fg; } rows[] = {
      {"Network", "Calvetra Neural network", "VioletRed1"},
      {"ConSpec", "Calvetra Connection Spec", "LimeGreen"},
      {"Connection", "Calvetra Connection", "SpringGreen"},
      {"UnitSpec", "Calvetra Unit Spec", "violet"},
      {"Unit", "Calvetra Unit", "violet"},
      {"ProjectionSpec", "Calvetra Projection Spec", "orange"},
      {"Projection", "Calvetra Projection", "orange"},
      {"LayerSpec", "Calvetra Layer Spec", "MediumPurple1"},
      {"Layer", "Calvetra Layer", "MediumPurple1"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.key);
    int count = 0;
    for (ViewColor* vc : *taMisc::view_colors) count += vc->name == r.key;
    EXPECT_EQ(count, 1);
    ViewColor* vc = taMisc::view_colors->FindName(r.key);
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->desc, taString(r.desc));
    EXPECT_EQ(vc->fg_color, taString(r.fg));
    EXPECT_TRUE(vc->use_fg);
    EXPECT_FALSE(vc->use_bg);
    EXPECT_TRUE(vc->bg_color.empty());
  }
}

TEST(StartupRoot, AboutPrintsWhenNotInteractiveAndBrowseNeedsAGui) {
  taString old_v = taMisc::version;
  taMisc::version = "8.2.0";
  taMisc::svn_rev = "r1";
  CalvetraRoot root;
  taMisc::version = old_v;
  bool was = taMisc::interactive;
  taMisc::interactive = false;
  taMsgCapture cap;
  root.About();
  EXPECT_TRUE(cap.questions.empty());
  EXPECT_TRUE(cap.Last(0).startsWith(
      "Calvetra Info\nThis is the Calvetra software package, version: 8.2.0 (r1)\n"))
      << cap.Last(0);
  taMisc::interactive = was;
  EXPECT_EQ(root.Browse(".projects"), nullptr);
  EXPECT_EQ(cap.msgs.size(), 1u);
}


TEST_F(LauncherFixture, ScriptBuildsATableAndPrintsAMember) {
  Write(work / "build.zsc",
        ".projects.SetSize(1);\n"
        "taProject* prj = .projects[0];\n"
        "DataTable* dt = prj.GetNewInputDataTable(\"Patterns\");\n"
        "dt.NewCol(DataTable::VT_FLOAT, \"x\");\n"
        "dt.AddRows(4);\n"
        "for (int i = 0; i < dt.rows; i++) dt.SetValAsFloat(i * 0.5, \"x\", i);\n"
        "taMisc::Info(\"table\", dt.name, \"rows\", dt.rows, \"last\", dt.GetValAsFloat(\"x\", -1));\n");
  RunResult r = Run("-nogui build.zsc");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("table Patterns rows 4 last 1.5"), std::string::npos) << r.out;
}

TEST_F(LauncherFixture, ExitCodesAndScriptErrorsWithTheirLine) {
  Write(work / "syntax.zsc", "int a = 1;\nint b = a +;\n");
  Write(work / "member.zsc", ".projects.SetSize(1);\ntaProject* p = .projects[0];\n\np.no_such_member = 3;\n");
  Write(work / "fine.zsc", "int a = 2;\n");
  Write(work / "warns.zsc", "taMisc::Warning(\"only a warning\");\n");
  // the script goes on after the failed save: the error alone must fail the run
  Write(work / "failsave.zsc", ".projects.SetSize(1);\n.projects[0].SaveAs(\"no/such/dir/p.proj\");\n"
                               "taMisc::Info(\"went on\");\n");
  Write(work / "errcall.zsc", "taMisc::Error(\"a program found bad data\");\n");
  Write(work / "word.zsc", ".projects.SetSize(1);\nNetwork* net = .projects[0].GetNewNetwork(\"\");\n"
                           "net.layers.SetSize(1);\nnet.layers[0].SetLayerUnitGeom(\"five\", 2);\n");
  Write(work / "typo.zsc", ".projects.SetSize(1);\nNetwork* net = .projects[0].GetNewNetwork(\"\");\nnet.epoc = 3;\n");
  struct Case {
    const char* args;
    int code;
    const char* text;
  } cases[] = {
      {"-nogui fine.zsc", 0, ""},
      {"--version", 0, "calvetra7 8.2.0 (8.2.0)"},
      {"--help", 0, "Without -nogui the main window opens"},
      {"-nogui syntax.zsc", 2, "syntax.zsc:2: syntax error"},
      {"-nogui member.zsc", 2, "member.zsc:4: unknown member 'no_such_member'"},
      {"-nogui warns.zsc", 0, "only a warning"},
      {"-nogui failsave.zsc", 2, "went on"},
      {"-nogui errcall.zsc", 2, "a program found bad data"},
      {"-nogui word.zsc", 2, "word.zsc:4: wrong argument type: argument 1 (x) of Layer::SetLayerUnitGeom must be int"},
      {"-nogui typo.zsc", 2, "typo.zsc:3: unknown member 'epoc' of type Network (did you mean epoch?)"},
      {"-nogui missing.zsc", 1, "cannot find the script file missing.zsc"},
      {"-nogui -s missing.zsc", 1, "cannot find the script file missing.zsc"},
      {"-nogui missing.proj", 1, "cannot find the project file missing.proj"},
      {"-nogui", 1, "nothing to run"},
      {"-nogui n=3", 1, "usage:"},
      {"--no-such-option", 1, "unknown option --no-such-option"},
      {"-s", 1, "needs a file name"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
  }
}

TEST_F(LauncherFixture, SettingsSetTheScriptsTopLevelVariables) {
  Write(work / "sweep.zsc",
        "int n_epochs = 3;\nfloat lrate = 0.5;\nString tag = \"none\";\nbool plot = true;\n"
        "taMisc::Info(\"run\", n_epochs, lrate, tag, plot);\n");
  RunResult r = Run("-nogui -s sweep.zsc n_epochs=40 'tag=wide net' lrate=0.125");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("run 40 0.125 wide net true"), std::string::npos) << r.out;

  // a misspelt name would have the run go on the defaults: it is refused before it starts
  r = Run("-nogui -s sweep.zsc n_epochs=40 lrat=0.1");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(r.out.find("run 40"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("declares no top-level variable named lrat (did you mean lrate?) -- the setting lrat=0.1 "
                       "was not used"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sweep.zsc was not run -- give each setting the name of a variable it declares"),
            std::string::npos) << r.out;

  r = Run("-nogui -s sweep.zsc n_epochs=many");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("sweep.zsc:1: cannot convert String \"many\" to int"), std::string::npos) << r.out;

  // a bool takes the words of a bool or a number; any other word stops the run
  r = Run("-nogui -s sweep.zsc plot=off");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("run 3 0.5 none false"), std::string::npos) << r.out;
  r = Run("-nogui -s sweep.zsc plot=flase");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("sweep.zsc:4: the setting plot=flase is no bool: give true or false"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("run 3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("is ignored"), std::string::npos) << r.out;
}

TEST_F(LauncherFixture, EveryArgumentReachesStartupUnchangedAndInOrder) {
  Write(work / "args.zsc",
        "String s = \"\";\n"
        "for (int i = 1; i < taRootBase::StartupArgCount(); i++) s += \"<\" + taRootBase::StartupArg(i) + \">\";\n"
        "taMisc::Info(\"args\", s);\n"
        "taMisc::Info(\"version\", taMisc::version, taRootBase::VersionText());\n");
  RunResult r = Run("--batch args.zsc 'a=1' 'label=x y' -nogui");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("args <--batch><args.zsc><a=1><label=x y><-nogui>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("version 8.2.0 calvetra7 8.2.0 (8.2.0)"), std::string::npos) << r.out;
}

TEST_F(LauncherFixture, StartupScriptComesFromHomeOnly) {
  Write(home / ".calvetrarc", "taMisc::Info(\"home rc ran\");\n");
  Write(work / ".calvetrarc", "taMisc::Info(\"working folder rc ran\");\n");
  Write(work / "fine.zsc", "taMisc::Info(\"script ran\");\n");
  RunResult r = Run("-nogui fine.zsc");
  EXPECT_EQ(r.code, 0) << r.out;
  size_t rc_at = r.out.find("home rc ran");
  EXPECT_NE(rc_at, std::string::npos) << r.out;
  EXPECT_LT(rc_at, r.out.find("script ran")) << r.out;
  EXPECT_EQ(r.out.find("working folder rc ran"), std::string::npos) << r.out;

  // a failing start-up script is reported, the run goes on, and the exit code says it failed:
  // a compile error and an error the script reports itself
  for (const char* rc_text : {"int x = ;\n", "taMisc::Error(\"rc says no\");\n"}) {
    SCOPED_TRACE(rc_text);
    Write(home / ".calvetrarc", rc_text);
    r = Run("-nogui fine.zsc");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("script ran"), std::string::npos) << r.out;
  }
  EXPECT_NE(r.out.find("rc says no"), std::string::npos) << r.out;
  Write(home / ".calvetrarc", "int x = ;\n");
  r = Run("-nogui fine.zsc");
  EXPECT_NE(r.out.find(".calvetrarc:1:"), std::string::npos) << r.out;
  // a folder of that name is no script: nothing runs and nothing fails
  fs::remove(home / ".calvetrarc");
  fs::create_directory(home / ".calvetrarc");
  r = Run("-nogui fine.zsc");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(LauncherFixture, ProjectFileRunsItsStartupProgramWithSettings) {
  fs::path proj = work / "job.proj";
  {
    ProjectBase prj;   // the root admits only calvetra's projects
    prj.name = "Job";
    Program* p = prj.GetNewProgram("Main");
    p->SetProgFlag(Program::STARTUP_RUN);
    p->vars.New(1, nullptr, "epochs")->SetInt(1);
    static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()))->script =
        "taMisc::Info(\"epochs\", epochs);";
    ASSERT_TRUE(prj.SaveAs(proj.string()));
  }
  RunResult r = Run("-nogui job.proj epochs=12");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("epochs 12"), std::string::npos) << r.out;
  r = Run("-nogui job.proj epochs=twelve");
  EXPECT_EQ(r.code, 2) << r.out;
}

// The standard training programs of every family, run from a batch script on the wizard's
// whole setup (a table without rows, layers without projections): what cannot train is named
// before any epoch runs, and a table without patterns stops the run as a failure (it trained
// on nothing and reported "epoch 0 sse 0 errors 0", exit 0); with patterns each epoch prints
// one progress line
TEST_F(LauncherFixture, StandardTrainingProgramsReportProgressAndWhatCannotTrain) {
  for (const char* fam : {"Leabra", "Bp", "Cs", "So"}) {
    SCOPED_TRACE(fam);
    const std::string head = std::string("ProjectBase* prj = .projects.NewEl(1, \"") + fam + "Project\");\n"
          "prj.wizards[0].StdEverything();\n"
          "Program* train = prj.programs.FindLeafName(\"" + fam + "Train\");\n"
          "train.SetVar(\"max_epoch\", 3);\n";
    const std::string tail = "train.Init();\n"
          "train.Run();\n"
          "taMisc::Info(\"done at\", prj.networks[0].epoch);\n";
    Write(work / "std.zsc", head + tail);
    RunResult r = Run("-nogui -s std.zsc");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(std::string(fam) + "Train: the input table StdInputData has no rows -- training stopped: "
                         "load its patterns first (its ImportData or LoadData)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nepoch 0 "), std::string::npos) << r.out;

    Write(work / "std.zsc", head + "DataTable* in = prj.data.FindLeafName(\"StdInputData\");\n"
          "in.AddRows(2);\n" + tail);
    r = Run("-nogui -s std.zsc");
    EXPECT_EQ(r.code, 0) << r.out;   // a warning: an unconnected network runs, it learns nothing
    const size_t cons = r.out.find(std::string(fam) + "Train: the network " + fam + "Network_0 has no connections -- nothing can learn");
    const size_t first = r.out.find("\nepoch 0 sse ");
    EXPECT_NE(cons, std::string::npos) << r.out;
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_LT(cons, first) << r.out;
    EXPECT_NE(r.out.find("\ndone at "), std::string::npos) << r.out;
  }
}
