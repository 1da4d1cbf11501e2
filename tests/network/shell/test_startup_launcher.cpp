// Library start-up and the launcher: the network module's init procedure and view colours,
// the root's About, and the built calvetra program run as a user runs it (exit codes,
// script errors with their line, the arguments as given, the version, and the start-up
// script read from the home folder only).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "taFiler.h"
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
  // the script stops at the misspelt type: it does not go on with the null
  Write(work / "newel.zsc", "ProjectBase* prj = .projects.NewEl(1, \"ProjectBase\");\n"
                            "Network* net = prj.networks.NewEl(1, \"LeabraNetwrk\");\ntaMisc::Info(\"went on\");\n");
  // a side below 1 is raised to 1, not reported
  Write(work / "zeroside.zsc", ".projects.SetSize(1);\nNetwork* net = .projects[0].GetNewNetwork(\"\");\n"
                               "Layer* l = net.FindMakeLayer(\"Hid\");\nl.SetLayerUnitGeom(0, 5);\nnet.Build();\n"
                               "taMisc::Info(\"built\", l.un_geom.x, \"x\", l.un_geom.y, \"units\", l.units.leaves);\n");
  struct Case {
    const char* args;
    int code;
    const char* text;
  } cases[] = {
      {"-nogui fine.zsc", 0, ""},
      {"-nogui zeroside.zsc", 0, "built 1 x 5 units 5"},
      {"--version", 0, "calvetra7 8.2.0 (8.2.0)"},
      {"--help", 0, "Without -nogui the main window opens"},
      {"-nogui syntax.zsc", 2, "syntax.zsc:2: syntax error"},
      {"-nogui member.zsc", 2, "member.zsc:4: unknown member 'no_such_member'"},
      {"-nogui warns.zsc", 0, "only a warning"},
      {"-nogui failsave.zsc", 2, "went on"},
      {"-nogui errcall.zsc", 2, "a program found bad data"},
      {"-nogui word.zsc", 2, "word.zsc:4: wrong argument type: argument 1 (x) of Layer::SetLayerUnitGeom must be int"},
      {"-nogui typo.zsc", 2, "typo.zsc:3: unknown member 'epoc' of type Network (did you mean epoch?)"},
      {"-nogui newel.zsc", 2, "newel.zsc:2: NewEl no type named LeabraNetwrk (did you mean LeabraNetwork?)"},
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
  EXPECT_EQ(Run("-nogui newel.zsc").out.find("went on"), std::string::npos);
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

// A value in a project file that does not fit its member is the file's fault: the load goes
// on, each is an error that names the file, line, member and value, and a batch run stops
// before running anything (a run on other values than the file's exited 0). A member this
// version does not know (an older file's) stays a warning and the run goes on.
TEST_F(LauncherFixture, BadValueInProjectFileStopsTheBatchRunBeforeAnythingRuns) {
  fs::path proj = work / "job.proj";
  {
    ProjectBase prj;
    prj.name = "Job";
    Program* p = prj.GetNewProgram("Main");
    p->SetProgFlag(Program::STARTUP_RUN);
    p->vars.New(1, nullptr, "rate")->SetReal(0.25);
    static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()))->script =
        "taMisc::Info(\"start-up ran\", rate);";
    ASSERT_TRUE(prj.SaveAs(proj.string()));
  }
  std::string good;   // saved compressed; the loader reads plain text as well
  ASSERT_TRUE(taFiler::ReadFile(proj.string(), good, nullptr));
  const size_t at = good.find("real_val = 0.25;");
  ASSERT_NE(at, std::string::npos) << good;
  const int line = 1 + (int)std::count(good.begin(), good.begin() + at, '\n');
  Write(work / "after.zsc", "taMisc::Info(\"script ran\");\n");

  std::string bad = good;
  bad.replace(at, 16, "real_val = abc;");
  Write(proj, bad);
  for (const char* args : {"-nogui job.proj", "-nogui job.proj after.zsc"}) {
    SCOPED_TRACE(args);
    RunResult r = Run(args);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("***ERROR: Load: job.proj: line " + std::to_string(line) +
                         ": bad value \"abc\" for member real_val of ProgVar rate: expected a value of type double -- "
                         "it keeps \"0\"; correct the value in the file and load it again"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Startup: nothing was run because the project file job.proj has 1 bad value (see above) -- "
                         "correct the file and run again"),
              std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("start-up ran"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("script ran"), std::string::npos) << r.out;
  }

  std::string old = good;
  old.insert(at, "retired_member = 3;\n");
  Write(proj, old);
  RunResult r = Run("-nogui job.proj");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("**WARNING: Load: job.proj: line " + std::to_string(line) + ": unknown member retired_member"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("start-up ran 0.25"), std::string::npos) << r.out;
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

    // the wizard connects its network: take the projections away
    Write(work / "std.zsc", head + "DataTable* in = prj.data.FindLeafName(\"StdInputData\");\n"
          "in.AddRows(2);\nNetwork* net = prj.networks[0];\n"
          "net.RemovePrjn(net.layers[1], net.layers[0]);\nnet.RemovePrjn(net.layers[2], net.layers[1]);\n" + tail);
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

// A pattern file imported as a table of its own before the wizard made the programs: they read
// that table, which has no Input or Output column, and trained on nothing ("epoch 0 sse 0
// errors 0", exit 0); the train program's Init now stops and names each layer and the table
TEST_F(LauncherFixture, StandardProgramsStopWhenTheirTableHasNoColumnForALayer) {
  Write(work / "pats.tsv", "Name\tInput_0\tOutput_0\np0\t1\t0\np1\t0\t1\n");
  Write(work / "std.zsc",
        "LeabraProject* prj = .projects.NewEl(1, \"LeabraProject\");\n"
        "LeabraWizard* wiz = prj.wizards[0];\n"
        "wiz.StdNetwork();\n"
        "DataTable* file = prj.GetNewInputDataTable(\"PatternFile\");\n"
        "file.ImportData(\"pats.tsv\");\n"
        "wiz.StdData(prj.networks[0], NULL, file.rows);\n"
        "wiz.StdProgs();\n"
        "Program* train = prj.programs.FindLeafName(\"LeabraTrain\");\n"
        "train.SetVar(\"max_epoch\", 2);\n"
        "train.Init();\n"
        "train.Run();\n");
  RunResult r = Run("-nogui -s std.zsc");
  EXPECT_EQ(r.code, 2) << r.out;
  for (const char* lay : {"input layer Input", "target layer Output"})
    EXPECT_NE(r.out.find(std::string("has no data for the ") + lay + " of network LeabraNetwork_0 -- its table PatternFile has no column named"),
              std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nepoch 0 "), std::string::npos) << r.out;
}

// A layer renamed after the wizard set up the programs: the train program's Init names the
// program, the writer, the layer it looks for and what to do, and nothing trains (the writer
// gave no input, silently, and the run went on for its epochs and exited 0)
TEST_F(LauncherFixture, RenamedInputLayerStopsTrainingAtInit) {
  Write(work / "renamed.zsc",
        "ProjectBase* prj = .projects.NewEl(1, \"LeabraProject\");\n"
        "prj.wizards[0].StdEverything();\n"
        "prj.data.FindLeafName(\"StdInputData\").AddRows(2);\n"
        "prj.networks[0].layers[0].name = \"Retina\";\n"
        "Program* train = prj.programs.FindLeafName(\"LeabraTrain\");\n"
        "train.SetVar(\"max_epoch\", 3);\n"
        "train.Init();\n"
        "train.Run();\n"
        "taMisc::Info(\"done at\", prj.networks[0].epoch);\n");
  RunResult r = Run("-nogui -s renamed.zsc");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("program ApplyInputs: LayerWriter LayerWriter_0: cannot find layer named: Input in network: "
                       "LeabraNetwork_0 -- rename the layer back, or set layer_name of the writer's element for "
                       "column Input to one of its layers (Retina, Hidden, Output)"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("program LeabraTrain cannot run because it cannot be initialized"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nepoch 0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("done at 0"), std::string::npos) << r.out;
}

// A batch script's StdEverything makes the network the window's New Project makes: each layer
// receives from the one before, so the standard programs train it as made (it had no
// projections, where nobody could fill in the network dialog's table)
TEST_F(LauncherFixture, BatchStdEverythingNetworkLearns) {
  Write(work / "learn.zsc",
        "String fam = \"Leabra\";\n"
        "ProjectBase* prj = .projects.NewEl(1, fam + \"Project\");\n"
        "prj.wizards[0].StdEverything();\n"
        "Network* net = prj.networks[0];\n"
        // four patterns: a row of the input gives another row of the output
        "DataTable* in = prj.data.FindLeafName(\"StdInputData\");\n"
        "in.AddRows(4);\n"
        "for (int p = 0; p < 4; p++) {\n"
        "  for (int x = 0; x < 5; x++) {\n"
        "    in.SetValAsFloatM(1.0, \"Input\", p, x + 5 * p);\n"
        "    in.SetValAsFloatM(1.0, \"Output\", p, 5 * (3 - p) + x);\n"
        "  }\n"
        "}\n"
        "Program* train = prj.programs.FindLeafName(fam + \"Train\");\n"
        "train.SetVar(\"max_epoch\", 80);\n"
        "train.Init();\n"
        "train.Run();\n"
        "DataTable* ep = prj.data.FindLeafName(\"EpochOutputData\");\n"
        "taMisc::Info(\"sse\", ep.GetValAsFloat(\"sum_sse\", 0), ep.GetValAsFloat(\"sum_sse\", -1));\n"
        "taMisc::Info(\"prjns\", net.layers[1].projections.size, net.layers[2].projections.size, "
        "net.layers[1].projections[0].from.name, net.layers[2].projections[0].from.name);\n");
  // self-organizing learning has no target: its error need not fall
  for (const char* fam : {"Leabra", "Bp", "Cs", "So"}) {
    SCOPED_TRACE(fam);
    RunResult r = Run(std::string("-nogui -s learn.zsc fam=") + fam);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("prjns 1 1 Input Hidden"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("has no connections"), std::string::npos) << r.out;
    const size_t at = r.out.find("\nsse ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double first = 0, last = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "\nsse %lf %lf", &first, &last), 2) << r.out;
    if (std::string(fam) == "So") continue;
    EXPECT_GT(first, 10.0) << r.out;
    EXPECT_LT(last, 0.5 * first) << r.out;
  }
}
