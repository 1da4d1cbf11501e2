// Application start-up: the command line, the root, init procedures, the batch run of a
// project file (settings reach the programs before the start-up programs run) and of a
// script file; projects and their data groups; view colours; the toolbox registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "InitProcRegistrar.h"
#include "ToolBoxRegistrar.h"
#include "ViewColor_List.h"
#include "iProgramToolBar.h"
#include "iToolBoxDockViewer.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taProject.h"
#include "taRootBase.h"
#include "taiMiscCore.h"
#include "UserScript.h"

namespace {

// Drives start-up from made-up command lines. StartupFixture::Start builds the argument list and
// hands it to Startup_Main; the tests then read back the parsed options, the root and the captured
// messages. The batch tests first write project and script files and call Startup_Run after a
// successful Start. Only one root may live at a time, so tests that start more than once call
// Cleanup_Main in between, and TearDown does it at the end. The init procedures and the toolbox
// fill are registered by static objects and leave their traces in g_init_calls and in the tool
// boxes.
std::vector<int> g_init_calls;
void AppTestInitA() { g_init_calls.push_back(1); }
void AppTestInitB() { g_init_calls.push_back(2); }
// Static objects in one source file are constructed in the order they are defined, so A is
// registered before B; MakesTheRootAndCallsInitProcsInOrder relies on that.
InitProcRegistrar app_test_init_a(&AppTestInitA);
InitProcRegistrar app_test_init_b(&AppTestInitB);

// AssertSection finds the section or makes it, so filling one viewer twice appends to the same
// section. Each fill adds three items: widget, separator, widget.
void AppTestFill(iToolBoxDockViewer* tb) {
  int sec = tb->AssertSection("AppTest");
  iProgramToolBar::ptbp_add_widget(tb, sec, UserScript::StatTypeDef());
  tb->AddSeparator(sec);
  iProgramToolBar::ptbp_add_widget(tb, sec, Program::StatTypeDef());
}
ToolBoxRegistrar app_test_fill(&AppTestFill);

// runs Startup_Main on a command line and cleans up when the fixture goes
struct StartupFixture : ::testing::Test {
  std::vector<std::string> store;
  std::vector<const char*> argv;
  int argc = 0;

  bool Start(std::vector<std::string> args, TypeDef* td = taRootBase::StatTypeDef()) {
    store = std::move(args);
    // Element 0 of a command line is the program's name. It has to go in before the pointers are
    // taken, as an insert can move the strings.
    store.insert(store.begin(), "korvex_test");
    argv.clear();
    for (auto& s : store) argv.push_back(s.c_str());
    argc = (int)argv.size();
    return taRootBase::Startup_Main(argc, argv.data(), td);
  }
  taRootBase* root() { return dynamic_cast<taRootBase*>(tabMisc::root); }
  // Also runs after a refused start and after a test's own cleanup, so Cleanup_Main has to cope
  // with there being no root.
  void TearDown() override { taRootBase::Cleanup_Main(); }
};

taString TempPath(const char* name) { return taString(::testing::TempDir()) + name; }

void WriteText(const taString& path, const std::string& text) {
  std::ofstream out(path.str());
  out << text;
}

}  // namespace

TEST_F(StartupFixture, CommandLineForms) {
  struct Case {
    std::vector<std::string> args;
    bool nogui;
    const char* proj;
    const char* script;
    int n_settings;
  } cases[] = {
      {{}, false, "", "", 0},
      {{"-nogui"}, true, "", "", 0},
      {{"--batch", "run.zsc"}, true, "", "run.zsc", 0},
      {{"m.proj", "epochs=10", "lrate=0.1"}, false, "m.proj", "", 2},
      {{"m.proj.gz"}, false, "m.proj.gz", "", 0},
      {{"-p", "a.dat", "-s", "b.txt"}, false, "a.dat", "b.txt", 0},
      {{"--proj=x.proj", "--script=y.zsc", "-batch"}, true, "x.proj", "y.zsc", 0},
      {{"-proj", "p", "-script", "s", "--nogui"}, true, "p", "s", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    taMsgCapture cap;
    ASSERT_TRUE(Start(c.args));
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(taRootBase::startup_nogui(), c.nogui);
    EXPECT_EQ(taRootBase::startup_proj_file(), taString(c.proj));
    EXPECT_EQ(taRootBase::startup_script_file(), taString(c.script));
    EXPECT_EQ((int)taRootBase::startup_settings().size(), c.n_settings);
    // the whole line is kept as given, in order
    ASSERT_EQ(taRootBase::StartupArgCount(), (int)store.size());
    for (int i = 0; i < argc; ++i) EXPECT_EQ(taRootBase::StartupArg(i), taString(store[i]));
    EXPECT_EQ(argc, (int)store.size());
    // Both must be off even in the cases where startup_nogui is false, as Startup_Run has not been
    // called yet.
    EXPECT_FALSE(taMisc::interactive);
    EXPECT_FALSE(taMisc::gui_active);
    // Start is refused while a root lives, so each round has to end with a cleanup.
    taRootBase::Cleanup_Main();
  }
  // A setting is split at its first equals sign: "label=a b=c" gives the name label and the value
  // "a b=c", spaces included.
  ASSERT_TRUE(Start({"a.proj", "n=5", "label=a b=c"}));
  auto& st = taRootBase::startup_settings();
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].first, taString("n"));
  EXPECT_EQ(st[0].second, taString("5"));
  EXPECT_EQ(st[1].first, taString("label"));
  EXPECT_EQ(st[1].second, taString("a b=c"));
}

TEST_F(StartupFixture, BadCommandLinesFailWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* msg;
  } cases[] = {
      {{"-q"}, "unknown option -q"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-s"}, "needs a file name"},
      {{"--proj="}, "empty file name"},
      {{"a.zsc", "b.zsc"}, "more than one script file"},
      // settings typed with spaces, or with a name that is none, read as a second script
      {{"a.zsc", "lrate", "=", "0.2"}, "a setting is written name=value, without spaces"},
      {{"a.zsc", "1x=3"}, "a setting is written name=value, without spaces"},
      {{"a.proj", "-p", "b.proj"}, "more than one project file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.msg);
    taMsgCapture cap;
    EXPECT_FALSE(Start(c.args));
    EXPECT_TRUE(cap.Last(2).contains(c.msg)) << cap.Last(2);
    EXPECT_EQ(tabMisc::root, nullptr);
  }
  taMsgCapture cap;
  EXPECT_FALSE(Start({}, DataTable::StatTypeDef()));
  EXPECT_TRUE(cap.Last(2).contains("is not a taRootBase")) << cap.Last(2);
  EXPECT_FALSE(Start({}, nullptr));
  EXPECT_EQ(tabMisc::root, nullptr);
}

TEST_F(StartupFixture, MakesTheRootAndCallsInitProcsInOrder) {
  // Tests that ran earlier in this process may have added calls, since a successful start runs the
  // registered procedures.
  g_init_calls.clear();
  ASSERT_TRUE(Start({"-nogui"}));
  ASSERT_NE(root(), nullptr);
  EXPECT_EQ(root()->projects.el_base, taProject::StatTypeDef());
  EXPECT_NE(taMisc::view_colors, nullptr);
  ASSERT_EQ(g_init_calls.size(), 2u);
  EXPECT_EQ(g_init_calls[0], 1);
  EXPECT_EQ(g_init_calls[1], 2);
  {
    taMsgCapture cap;
    EXPECT_FALSE(Start({}));   // a second start while the first root lives
    EXPECT_TRUE(cap.Last(2).contains("already started"));
  }
  taRootBase::Cleanup_Main();
  EXPECT_EQ(tabMisc::root, nullptr);
  g_init_calls.clear();
  ASSERT_TRUE(Start({}));
  EXPECT_EQ(g_init_calls.size(), 2u);
}

TEST_F(StartupFixture, HelpAndVersionRunNothing) {
  taString script = TempPath("app_never.zsc");
  WriteText(script, "taMisc::Info(\"ran\");\n");
  for (const char* opt : {"--help", "--version"}) {
    SCOPED_TRACE(opt);
    taMsgCapture cap;
    // The script stands on the same line, so if the option did not stop the run, its message would
    // be caught.
    ASSERT_TRUE(Start({opt, script.str()}));
    EXPECT_TRUE(taRootBase::Startup_Run());
    EXPECT_FALSE(cap.Contains("ran"));
    taRootBase::Cleanup_Main();
  }
  // Both versions are shared by the whole process, so they are put back once the text has been
  // checked.
  taString old_v = taMisc::version;
  taVersion old_b = taMisc::version_bin;
  taMisc::version = "8.2.0";
  taMisc::version_bin.setFromString("8.2.0");
  EXPECT_TRUE(taRootBase::VersionText().endsWith(" 8.2.0 (8.2.0)")) << taRootBase::VersionText();
  EXPECT_TRUE(taRootBase::UsageText().contains("Without -nogui the main window opens"));
  taMisc::version = old_v;
  taMisc::version_bin = old_b;
  std::remove(script.chars());
}

TEST_F(StartupFixture, BatchRunsProjectProgramsWithSettingsThenTheScript) {
  taString proj_file = TempPath("app_batch.proj");
  {
    // The inner scope destroys this project before the start, so what runs later is what was
    // loaded from the file.
    taProject prj;
    prj.name = "BatchProj";
    Program* p = prj.GetNewProgram("Start");
    p->SetProgFlag(Program::STARTUP_RUN);
    // The saved 1 would print "start 2"; the expected 42 needs n=21 to arrive as a number before
    // the program runs.
    p->vars.New(1, nullptr, "n")->SetInt(1);
    p->vars.New(1, nullptr, "tag")->SetString("none");
    static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()))->script =
        "taMisc::Info(\"start\", n * 2, tag);";
    Program* q = prj.GetNewProgram("NotAtStart");
    static_cast<UserScript*>(q->prog_code.New(1, UserScript::StatTypeDef()))->script =
        "taMisc::Info(\"not at start\");";
    ASSERT_TRUE(prj.SaveAs(proj_file));
  }
  taString script = TempPath("app_after.zsc");
  // The script reads the loaded project through .projects[0]; its leaves count is 2, one for each
  // program saved above.
  WriteText(script, "taProject* p = .projects[0];\ntaMisc::Info(\"script sees\", p.name, p.programs.leaves);\n");

  taMsgCapture cap;
  ASSERT_TRUE(Start({"-nogui", proj_file.str(), "n=21", "tag=set", script.str()}));
  EXPECT_TRUE(taRootBase::Startup_Run());
  EXPECT_EQ(cap.errors(), 0) << cap.Last(2);
  std::vector<taString> infos;
  // Level 0 holds the Info messages. Their order in the list is the order of the runs: the
  // start-up program, then the script.
  for (auto& m : cap.msgs) if (m.level == 0) infos.push_back(m.text);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0], taString("start 42 set"));
  EXPECT_EQ(infos[1], taString("script sees BatchProj 2"));
  EXPECT_EQ(cap.warnings(), 0) << cap.Last(1);
  ASSERT_EQ(root()->projects.size, 1);
  taProject* prj = root()->projects[0];
  EXPECT_EQ(prj->file_name, proj_file);
  EXPECT_TRUE(prj->startup_progs_run());
  std::remove(proj_file.chars());
  std::remove(script.chars());
}

TEST_F(StartupFixture, BatchFailuresReport) {
  taString table_file = TempPath("app_table.dat");
  {
    DataTable dt;
    dt.name = "t";
    ASSERT_TRUE(dt.SaveAs(table_file));
  }
  taString bad_value_proj = TempPath("app_badval.proj");
  {
    taProject prj;
    Program* p = prj.GetNewProgram("P");
    p->SetProgFlag(Program::STARTUP_RUN);
    p->vars.New(1, nullptr, "k")->SetInt(0);
    // The script in after prints the same words, so one check on them covers both the start-up
    // program and the script.
    static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()))->script = "taMisc::Info(\"ran at start\");";
    ASSERT_TRUE(prj.SaveAs(bad_value_proj));
  }
  taString garbled = TempPath("app_garbled.proj");
  WriteText(garbled, "taProject \"x\" {\n  desc = \"unterminated;\n");
  taString after = TempPath("app_after_garbled.zsc");
  WriteText(after, "taMisc::Info(\"ran at start\");\n");
  struct Case {
    std::vector<std::string> args;
    const char* msg;
  } cases[] = {
      {{"-p", table_file.str()}, "not a project"},
      {{TempPath("no_such_file.proj").str()}, "cannot open the project file"},
      {{garbled.str()}, "app_garbled.proj"},
      // a script written for a project that did not load is not run
      {{garbled.str(), after.str()}, "was not run because the project"},
      {{TempPath("no_such_script.zsc").str()}, "cannot find the script file"},
      // a setting that does not fit stops the run before the start-up programs
      {{bad_value_proj.str(), "k=abc"}, "were not run because a setting could not be applied"},
      // a setting nothing takes is a misspelt name: the run would go on the defaults
      {{bad_value_proj.str(), "kk=1"}, "has a variable named kk (did you mean k?) -- the setting kk=1 was not used"},
      // with a script, both had their chance: the script is not run either
      {{bad_value_proj.str(), "nosuch=1", after.str()},
       "is named nosuch -- the setting nosuch=1 was not used"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    taMsgCapture cap;
    // These command lines are all well formed, so Start succeeds and the failure has to come from
    // Startup_Run.
    ASSERT_TRUE(Start(c.args));
    EXPECT_FALSE(taRootBase::Startup_Run());
    EXPECT_GE(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last(2);
    EXPECT_FALSE(cap.Contains("ran at start"));
    taRootBase::Cleanup_Main();
  }
  std::remove(table_file.chars());
  std::remove(bad_value_proj.chars());
  std::remove(garbled.chars());
  std::remove(after.chars());
}

TEST(AppProject, DataGroupsAndNewTables) {
  taProject prj;
  prj.InitLinks();
  prj.InitLinks();   // linking again must not add a second set
  ASSERT_EQ(prj.data.gp.size, 3);
  EXPECT_EQ(prj.data.gp[0]->name, taString("InputData"));
  EXPECT_EQ(prj.data.gp[1]->name, taString("OutputData"));
  EXPECT_EQ(prj.data.gp[2]->name, taString("AnalysisData"));
  DataTable* in = prj.GetNewInputDataTable("In");
  DataTable* out = prj.GetNewOutputDataTable("Out", true);
  DataTable* an = prj.GetNewAnalysisDataTable();
  ASSERT_TRUE(in && out && an);
  // Each GetNew method puts its table into its own group; leaves then counts the tables across all
  // groups, 3 here and 2 after the removal.
  EXPECT_EQ(in->GetOwner(), prj.data.gp[0]);
  EXPECT_EQ(out->GetOwner(), prj.data.gp[1]);
  EXPECT_EQ(an->GetOwner(), prj.data.gp[2]);
  EXPECT_EQ(in->name, taString("In"));
  EXPECT_FALSE(an->name.empty());
  EXPECT_EQ(prj.data.leaves, 3);
  EXPECT_TRUE(prj.RemoveDataTable("Out"));
  EXPECT_FALSE(prj.RemoveDataTable("Out"));
  EXPECT_EQ(prj.data.leaves, 2);
  EXPECT_FALSE(prj.DoView());   // no GUI
}

TEST(AppViewColors, FindMakeNeverDuplicatesAKey) {
  taRootBase::Startup_InitViewColors();
  ViewColor_List* vc = taMisc::view_colors;
  ASSERT_NE(vc, nullptr);
  taRootBase::Startup_InitViewColors();
  EXPECT_EQ(taMisc::view_colors, vc);
  int n = vc->size;
  ViewColor* a = vc->FindMakeViewColor("AppTestKind", "first", true, "red");
  // The entry is found by its name and overwritten: the text becomes second, the foreground is
  // turned off yet keeps the colour blue, and a white background is turned on.
  ViewColor* b = vc->FindMakeViewColor("AppTestKind", "second", false, "blue", true, "white");
  EXPECT_EQ(a, b);
  EXPECT_EQ(vc->size, n + 1);
  EXPECT_EQ(b->desc, taString("second"));
  EXPECT_FALSE(b->use_fg);
  EXPECT_EQ(b->fg_color, taString("blue"));
  EXPECT_TRUE(b->use_bg);
  EXPECT_EQ(b->bg_color, taString("white"));
  vc->RemoveName("AppTestKind");
}

TEST(AppToolBox, SectionsSeparatorsAndRegisteredFills) {
  iToolBoxDockViewer tb;
  int s = tb.AssertSection("Ctrl");
  // Sections are numbered in the order they are made, and asking for Ctrl again gives back its
  // first number.
  EXPECT_EQ(tb.AssertSection("Data"), 1);
  EXPECT_EQ(tb.AssertSection("Ctrl"), s);
  iProgramToolBar::ptbp_add_widget(&tb, s, UserScript::StatTypeDef());
  tb.AddSeparator(s);
  EXPECT_EQ(tb.SectionsText(), taString("Ctrl: UserScript |\nData:\n"));
  {
    taMsgCapture cap;
    // Three bad calls give one error each: no section 7, no type, no viewer. None of them adds an
    // item, so the section keeps its widget and separator.
    tb.AddSeparator(7);
    iProgramToolBar::ptbp_add_widget(&tb, s, nullptr);
    iProgramToolBar::ptbp_add_widget(nullptr, s, UserScript::StatTypeDef());
    EXPECT_EQ(cap.errors(), 3);
    EXPECT_EQ(tb.GetSection(s)->items.size(), 2u);
    EXPECT_EQ(tb.GetSection(7), nullptr);
  }
  // two fills into one viewer add to the existing section
  iToolBoxDockViewer tb2;
  ToolBoxRegistrar::FillToolBox(&tb2);
  ToolBoxRegistrar::FillToolBox(&tb2);
  int sec = tb2.FindSection("AppTest");
  ASSERT_GE(sec, 0);
  EXPECT_EQ(tb2.GetSection(sec)->items.size(), 6u);
  // ListSections shows a single fill, so it does not draw on the twice-filled tb2.
  EXPECT_TRUE(ToolBoxRegistrar::ListSections().contains("AppTest: UserScript | Program\n"))
      << ToolBoxRegistrar::ListSections();
}

TEST(AppRunLoop, QuitAndAbout) {
  // The quit state is static. It is reset here so that earlier tests do not count, and again below
  // so that later ones do not start out quitting.
  taiMiscCore::ResetQuit();
  taiMiscCore::Quit(taiMiscCore::CO_CANCEL);
  EXPECT_FALSE(taiMiscCore::quitting());
  taiMiscCore::Quit(taiMiscCore::CO_NO_PROMPT);
  EXPECT_TRUE(taiMiscCore::quitting());
  EXPECT_EQ(taiMiscCore::quit_op(), 3);
  taiMiscCore::ResetQuit();

  taRootBase r;
  bool was = taMisc::interactive;
  taMisc::interactive = false;
  {
    taMsgCapture cap;
    r.About();
    // When not interactive, About sends a level 0 message and asks nothing; when interactive it
    // raises one question.
    EXPECT_TRUE(cap.questions.empty());
    EXPECT_TRUE(cap.Last(0).contains(r.version));
  }
  taMisc::interactive = true;
  {
    taMsgCapture cap;
    r.About();
    EXPECT_EQ(cap.questions.size(), 1u);
  }
  taMisc::interactive = was;
}
