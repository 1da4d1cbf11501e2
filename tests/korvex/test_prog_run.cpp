// Running programs: generated scripts compiled and run by the engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DataLoop.h"
#include "IfGuiPrompt.h"
#include "taMisc.h"
#include "ForLoop.h"
#include "DataTable.h"
#include "MTRnd.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Program_Group.h"
#include "Random.h"
#include "UserScript.h"
#include "int_Array.h"
#include "taMsgSink.h"

namespace {

// a program that loops over a 5-row table and records the rows it visited
struct LoopFixture {
  Program prog;
  DataTable tbl;
  DataLoop* dl = nullptr;
  // Each cell holds ten times its row number and the script divides by ten, so visited records
  // what was really read through rd_itr: row 3 holds 30 and adds "3 ". A loop that counted right
  // but read the wrong row would show.
  LoopFixture() {
    prog.name = "VisitRows";
    tbl.name = "input_data";
    tbl.FindMakeCol("val", taBase::VT_INT);
    for (int r = 0; r < 5; ++r) {
      tbl.AddBlankRow();
      tbl.SetValAsInt(r * 10, "val", r);
    }
    ProgVar* dv = prog.args.New(1, nullptr, "input_data");
    dv->SetObject(&tbl);
    prog.vars.New(1, nullptr, "visited")->SetString("");
    prog.vars.New(1, nullptr, "trial")->SetInt(0);
    dl = static_cast<DataLoop*>(prog.prog_code.New(1, DataLoop::StatTypeDef()));
    dl->data_var = dv;
    dl->index_var = prog.vars.FindName("trial");
    // Called after data_var and index_var are set, so that the loop can take them in. The
    // constructor adds no input_data_order variable itself, yet Visit expects SetVar to find one.
    dl->UpdateAfterEdit();
    UserScript* us = static_cast<UserScript*>(dl->loop_code.New(1, UserScript::StatTypeDef()));
    us->script = "visited += String(input_data->GetValAsInt(\"val\", input_data->rd_itr) / 10) + \" \";";
  }
  // Runs the program once in the given order and returns the visited rows as text. visited has to
  // be emptied first, because program variables keep their values from one run to the next and the
  // script only appends.
  taString Visit(DataLoop::Order o) {
    EXPECT_TRUE(prog.SetVar("input_data_order", Variant((int)o)));
    prog.SetVar("visited", Variant(""));
    EXPECT_EQ(prog.Run(), Program::RV_OK);
    return prog.GetVar("visited").toString();
  }
};

taString Joined(const int_Array& a) {
  taString s;
  for (int i = 0; i < a.size; ++i) s += taString(a[i]) + " ";
  return s;
}

}  // namespace

TEST(ProgRun, DataLoopOrders) {
  taMsgCapture cap;
  LoopFixture f;
  EXPECT_EQ(f.Visit(DataLoop::SEQUENTIAL), taString("0 1 2 3 4 "));
  EXPECT_EQ(f.prog.GetVar("trial").toInt(), 5);
  EXPECT_EQ(f.prog.run_state, Program::DONE);

  // permuted: the permutation that the same seed gives
  MTRnd::InitSeeds(42);
  int_Array want;
  want.SetSize(5);
  want.FillSeq();
  want.Permute();
  // Seeded again so that the loop starts from the same state as the Permute above. The match holds
  // only while the run draws nothing before it permutes; an extra draw would change the order.
  MTRnd::InitSeeds(42);
  taString got = f.Visit(DataLoop::PERMUTED);
  EXPECT_EQ(got, Joined(want));
  EXPECT_NE(got, taString("0 1 2 3 4 "));   // the seed must not give the identity
  // a fresh permutation each time the loop starts, still each row once
  taString again = f.Visit(DataLoop::PERMUTED);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(again.before(' ').toInt()), again = again.after(' ');
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));

  // random: five draws with replacement, the draws of the seed
  MTRnd::InitSeeds(7);
  taString want_rnd;
  for (int i = 0; i < 5; ++i) want_rnd += taString(Random::IntZeroN(5)) + " ";
  MTRnd::InitSeeds(7);
  EXPECT_EQ(f.Visit(DataLoop::RANDOM), want_rnd);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

TEST(ProgRun, ScriptErrorsAreReportedAndStopTheProgram) {
  Program prog;
  prog.name = "Broken";
  static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()))->script = "undefined_var = 3;";
  taMsgCapture cap;
  EXPECT_EQ(prog.Run(), Program::RV_COMPILE_ERR);
  EXPECT_GE(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("Broken"));
  // division by zero at run time: reported, not a crash
  Program p2;
  p2.name = "DivZero";
  p2.vars.New(1, nullptr, "z")->SetInt(0);
  static_cast<UserScript*>(p2.prog_code.New(1, UserScript::StatTypeDef()))->script = "z = 1 / z;";
  cap.Clear();
  EXPECT_EQ(p2.Run(), Program::RV_RUNTIME_ERR);
  EXPECT_GE(cap.errors(), 1);
  // the error names the element that wrote the line, and the line within a script element
  Program p3;
  p3.name = "Third";
  p3.vars.New(1, nullptr, "n")->SetInt(0);
  static_cast<UserScript*>(p3.prog_code.New(1, UserScript::StatTypeDef()))->script = "n = 1;\nn = 2;";
  auto* bad = static_cast<UserScript*>(p3.prog_code.New(1, UserScript::StatTypeDef()));
  bad->script = "n = 3;\nn = n / 0;";
  cap.Clear();
  EXPECT_EQ(p3.Run(), Program::RV_RUNTIME_ERR);
  ASSERT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last(2).contains("division by zero (in UserScript \"" + bad->GetDisplayName() + "\", its line 2)")) << cap.Last(2);
}

// how the last Init or Run ended, for the panels: what it reported, the first report being
// the cause; a script that ends after saying why it cannot go on has failed too
TEST(ProgRun, EndNoteSaysWhyARunOrAnInitFailed) {
  // init and run are script texts, empty for no element. note_init must match in full, while
  // note_run is only the beginning of the note, as the rest of a run-time error's text is not
  // fixed here. With two errors the note quotes the first and counts the other as 1 more.
  struct Case {
    const char* what;
    const char* init;
    const char* run;
    const char* note_init;   // EndNote after Init
    const char* note_run;    // after Run
  };
  const Case cases[] = {
      {"quiet", "int a = 1;", "int b = 2;", "", ""},
      {"an error the script reports, then returns", "", "taMisc::Error(\"no rows\"); taMisc::Error(\"training stopped\"); return;", "",
       "Run failed: no rows (and 1 more in the Messages pane)"},
      {"a run-time error", "", "int z = 0; z = 1 / z;", "", "Run failed: "},
      {"a warning only", "", "taMisc::Warning(\"stopped at max_epoch\");", "", "warning: stopped at max_epoch"},
      {"an Init that reports an error", "taMisc::Error(\"cannot init\");", "", "Init failed: cannot init", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program prog;
    prog.name = "P";
    if (*c.init) static_cast<UserScript*>(prog.init_code.New(1, UserScript::StatTypeDef()))->script = c.init;
    if (*c.run) static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()))->script = c.run;
    taMsgCapture cap;
    prog.Init();
    EXPECT_EQ(prog.EndNote(), taString(c.note_init));
    // Run follows even where Init reported an error, and its note replaces the one from Init: in
    // the last case it must be empty again.
    prog.Run();
    EXPECT_TRUE(prog.EndNote().startsWith(c.note_run)) << prog.EndNote();
    // An empty note_run is the start of any string, so startsWith alone would accept whatever note
    // came; this check makes it demand an empty one.
    EXPECT_EQ(prog.EndNote().empty(), !*c.note_run) << prog.EndNote();
  }
  // the count and the texts of the process's reports, which the notes are made from
  taMsgCapture cap;
  // The counts cover the whole process and earlier tests may have added to them, so the numbers
  // below are relative. Errors and warnings are counted apart.
  const int e0 = taMisc::ReportCount(taMisc::MSG_ERROR), w0 = taMisc::ReportCount(taMisc::MSG_WARNING);
  taMisc::Error("first");
  taMisc::Warning("warned");
  EXPECT_EQ(taMisc::ReportCount(taMisc::MSG_ERROR), e0 + 1);
  EXPECT_EQ(taMisc::ReportCount(taMisc::MSG_WARNING), w0 + 1);
  EXPECT_EQ(taMisc::ReportText(taMisc::MSG_ERROR, e0 + 1), taString("first"));
  EXPECT_EQ(taMisc::ReportText(taMisc::MSG_WARNING, w0 + 1), taString("warned"));
  EXPECT_EQ(taMisc::ReportText(taMisc::MSG_ERROR, e0 + 2), taString());   // none yet
  // With "first" this makes 41 errors, numbered e0 + 1 to e0 + 41. The oldest of them must have
  // been dropped by then, while the newest can still be read.
  for (int i = 0; i < 40; ++i) taMisc::Error("more");
  EXPECT_EQ(taMisc::ReportText(taMisc::MSG_ERROR, e0 + 1), taString());   // dropped: only the latest are kept
  EXPECT_EQ(taMisc::ReportText(taMisc::MSG_ERROR, e0 + 41), taString("more"));
}

// a new for loop runs as it comes: it declares its own counter, so two side by side run too
TEST(ProgRun, ANewForLoopRunsAsItComes) {
  Program prog;
  prog.name = "Loops";
  prog.vars.New(1, nullptr, "sum")->SetInt(0);
  // init, test and iter stay as New leaves them, and the program has no variable i. Each loop adds
  // 0 to 9, which is 45, so the two give 90.
  for (int k = 0; k < 2; ++k) {
    auto* fl = static_cast<ForLoop*>(prog.prog_code.New(1, ForLoop::StatTypeDef()));
    static_cast<UserScript*>(fl->loop_code.New(1, UserScript::StatTypeDef()))->script = "sum += i;";
  }
  taMsgCapture cap;
  EXPECT_EQ(prog.Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(prog.GetVar("sum").toInt(), 90);
}

TEST(ProgRun, InitThenCallAndSubPrograms) {
  Program_Group grp;
  Program* trial = grp.New(1, Program::StatTypeDef(), "Trial");
  Program* epoch = grp.New(1, Program::StatTypeDef(), "Epoch");
  trial->args.New(1, nullptr, "n")->SetInt(0);
  // Starts at -1 so that the 0 found after Init can only come from the init script.
  trial->vars.New(1, nullptr, "total")->SetInt(-1);
  static_cast<UserScript*>(trial->init_code.New(1, UserScript::StatTypeDef()))->script = "total = 0;";
  static_cast<UserScript*>(trial->prog_code.New(1, UserScript::StatTypeDef()))->script = "total += n;";
  epoch->vars.New(1, nullptr, "i")->SetInt(0);
  ForLoop* fl = static_cast<ForLoop*>(epoch->prog_code.New(1, ForLoop::StatTypeDef()));
  // There is no type in front of i: the loop counts in the program's own variable i, made above,
  // which the call's argument expression reads as well.
  fl->init = "i = 1"; fl->test = "i <= 4"; fl->iter = "i++";
  ProgramCall* pc = static_cast<ProgramCall*>(fl->loop_code.New(1, ProgramCall::StatTypeDef()));
  pc->target = trial;
  // Makes the entries of prog_args from the target's arguments, so it must come after target is
  // set and before prog_args[0] is used.
  pc->UpdateArgs();
  pc->prog_args[0]->expr = "i";
  taMsgCapture cap;
  EXPECT_EQ(epoch->run_state, Program::NOT_INIT);
  // initialising the caller initialises the program it calls
  EXPECT_EQ(epoch->Init(), Program::RV_OK);
  EXPECT_EQ(trial->GetVar("total").toInt(), 0);
  EXPECT_EQ(epoch->Run(), Program::RV_OK);
  // 1 + 2 + 3 + 4 = 10, and n keeps the last value passed. The second run does not repeat the init
  // script, so it goes on from 10 to 20.
  EXPECT_EQ(trial->GetVar("total").toInt(), 10);
  EXPECT_EQ(trial->GetVar("n").toInt(), 4);
  // a second run reuses the compiled scripts and keeps the globals' values
  EXPECT_EQ(epoch->Run(), Program::RV_OK);
  EXPECT_EQ(trial->GetVar("total").toInt(), 20);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

// a called program that fails ends its caller (and the caller's caller) as an error, at the
// statement after the call, whether it failed to compile or at run time
TEST(ProgRun, FailedCallEndsTheCallersAsErrors) {
  struct Case { const char* script; int callee_rv; };
  const Case cases[] = {
      {"total += no_such_var;", Program::RV_COMPILE_ERR},
      {"int z = 0; total = n / z;", Program::RV_RUNTIME_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Program_Group grp;
    Program* leaf = grp.New(1, Program::StatTypeDef(), "Leaf");
    Program* mid = grp.New(1, Program::StatTypeDef(), "Mid");
    Program* top = grp.New(1, Program::StatTypeDef(), "Top");
    leaf->args.New(1, nullptr, "n")->SetInt(1);
    leaf->vars.New(1, nullptr, "total")->SetInt(0);
    static_cast<UserScript*>(leaf->prog_code.New(1, UserScript::StatTypeDef()))->script = c.script;
    // Top calls Mid and Mid calls Leaf. Each caller has a script behind its call that sets after
    // to 1, so a 0 there shows that the run ended at the call.
    auto* mc = static_cast<ProgramCall*>(mid->prog_code.New(1, ProgramCall::StatTypeDef()));
    mc->target = leaf;
    mid->vars.New(1, nullptr, "after")->SetInt(0);
    static_cast<UserScript*>(mid->prog_code.New(1, UserScript::StatTypeDef()))->script = "after = 1;";
    auto* tc = static_cast<ProgramCall*>(top->prog_code.New(1, ProgramCall::StatTypeDef()));
    tc->target = mid;
    top->vars.New(1, nullptr, "after")->SetInt(0);
    static_cast<UserScript*>(top->prog_code.New(1, UserScript::StatTypeDef()))->script = "after = 1;";
    taMsgCapture cap;
    // Init succeeds even when Leaf's main script cannot compile; the failure is first seen in Run.
    ASSERT_EQ(top->Init(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(top->Run(), Program::RV_RUNTIME_ERR);
    EXPECT_EQ(leaf->ret_val, c.callee_rv);
    EXPECT_EQ(mid->ret_val, Program::RV_RUNTIME_ERR);
    EXPECT_EQ(mid->GetVar("after").toInt(), 0);
    EXPECT_EQ(top->GetVar("after").toInt(), 0);
    EXPECT_TRUE(cap.Contains("program Mid stopped: the program it called failed: Leaf"));
    EXPECT_EQ(cap.Last(), taString("program Top stopped: the program it called failed: Mid"));
    // with the fault mended, the same programs run through
    static_cast<UserScript*>(leaf->prog_code.FastEl(0))->script = "total += n;";
    cap.Clear();
    // There is no Init in between: replacing the script text is enough to have it compiled anew,
    // and the failed state of the last run does not stick.
    EXPECT_EQ(top->Run(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(top->GetVar("after").toInt(), 1);
  }
}

TEST(ProgRun, StopEndsTheRun) {
  Program prog;
  prog.name = "Forever";
  prog.vars.New(1, nullptr, "k")->SetInt(0);
  static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()))->script =
      "while(true) { k++; if(k == 100) this.Stop(); }";
  taMsgCapture cap;
  EXPECT_EQ(prog.Run(), Program::RV_STOPPED);
  EXPECT_EQ(prog.run_state, Program::STOP);
  // Stop may take hold a little after the call, so one more pass is allowed. The loop has no other
  // end, and without a working Stop the test would hang.
  EXPECT_LE(prog.GetVar("k").toInt(), 101);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // a later run starts afresh
  static_cast<UserScript*>(prog.prog_code.FastEl(0))->script = "k = -1;";
  EXPECT_EQ(prog.Run(), Program::RV_OK);
  EXPECT_EQ(prog.GetVar("k").toInt(), -1);
}

TEST(ProgRun, LibraryProgramLoadsByNameAndRuns) {
  taMsgCapture cap;
  Program_Group progs;
  taBase* made = progs.NewFromLib("TableSum_Std");
  ASSERT_TRUE(made) << cap.Last();
  // This library file holds a group, so the result arrives as a subgroup in progs.gp and the
  // program itself has to be looked up inside it.
  Program_Group* grp = dynamic_cast<Program_Group*>(made);
  ASSERT_TRUE(grp);
  EXPECT_EQ(progs.gp.size, 1);
  Program* sum = grp->FindLeafName("TableSum");
  ASSERT_TRUE(sum);
  // the loop's references point into the loaded program, not elsewhere
  DataLoop* dl = dynamic_cast<DataLoop*>(sum->prog_code.SafeEl(1));
  ASSERT_TRUE(dl);
  // Compared by address: an argument of the same name in another program would not do.
  EXPECT_EQ(dl->data_var.ptr(), sum->args.FindName("data"));
  EXPECT_EQ(cap.errors() + cap.warnings(), 0) << cap.Last();

  DataTable tbl;
  tbl.FindMakeCol("val", taBase::VT_DOUBLE);
  for (int r = 0; r < 5; ++r) { tbl.AddBlankRow(); tbl.SetValAsDouble(r + 0.5, "val", r); }
  EXPECT_TRUE(sum->SetVar("data", Variant(&tbl)));
  EXPECT_EQ(sum->Run(), Program::RV_OK) << cap.Last();
  EXPECT_DOUBLE_EQ(sum->GetVar("sum").toDouble(), 12.5);

  // unknown names give null and a report
  cap.Clear();
  EXPECT_EQ(progs.NewFromLib("NoSuchProgram_Std"), nullptr);
  // A name with path parts ends like an unknown one: null, one error, and nothing added to the
  // group.
  EXPECT_EQ(progs.NewFromLib("../etc/passwd"), nullptr);
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_EQ(progs.gp.size, 1);
}

TEST(ProgRun, BrokenLibraryFileLeavesNothingBehind) {
  // mkdtemp writes the final name over the X's, so this has to be an array that can be changed and
  // not a pointer to a literal.
  char dir[] = "/tmp/proglibXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  {
    // The stream lives in a block of its own, so the file is closed and fully written before it is
    // loaded. The text opens a group and stops before the closing brace.
    std::ofstream out(std::string(dir) + "/Truncated_Std.prog");
    out << "// calvetra dump v1 app=korvex version=0.0.0\nProgram_Group \"Truncated_Std\" {\n  name = \"x\";\n";
  }
  Program_Group::AddLibPath(dir);
  taMsgCapture cap;
  Program_Group progs;
  EXPECT_EQ(progs.NewFromLib("Truncated_Std"), nullptr);
  EXPECT_GE(cap.errors(), 1);
  // gp holds the subgroups and size counts the programs directly in the group; a partly read group
  // must show up in neither.
  EXPECT_EQ(progs.gp.size, 0);
  EXPECT_EQ(progs.size, 0);
}

TEST(ProgRun, IfGuiPromptAsksOnlyWithAGui) {
  // gui_active is global, so it is saved here and put back at the end. The checks in between are
  // EXPECTs, which let the test go on to that line after a failure.
  bool was_gui = taMisc::gui_active;
  Program prog;
  prog.name = "Ask";
  prog.vars.New(1, nullptr, "ran")->SetInt(0);
  IfGuiPrompt* p = static_cast<IfGuiPrompt*>(prog.prog_code.New(1, IfGuiPrompt::StatTypeDef()));
  p->prompt = "Really?";
  static_cast<UserScript*>(p->yes_code.New(1, UserScript::StatTypeDef()))->script = "ran++;";
  // The batch case is given answer 1, which would skip the code if the question were asked, so ran
  // = 1 there proves that no answer was used.
  struct { bool gui; int answer; int ran; size_t asked; } cases[] = {
      {false, 1, 1, 0},   // batch: nobody to ask, the code runs
      {true, 0, 1, 1},    // the first button
      {true, 1, 0, 1},    // the second button skips it
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gui) + " " + std::to_string(c.answer));
    taMisc::gui_active = c.gui;
    taMsgCapture cap;
    cap.choice_default = c.answer;
    prog.SetVar("ran", Variant(0));
    EXPECT_EQ(prog.Run(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(prog.GetVar("ran").toInt(), c.ran);
    EXPECT_EQ(cap.questions.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(cap.questions[0], taString("Really?"));
    }
  }
  taMisc::gui_active = was_gui;
}

TEST(ProgRun, SavedGroupKeepsItsCallsAndVariables) {
  Program_Group grp;
  grp.name = "Pair";
  Program* trial = grp.New(1, Program::StatTypeDef(), "Trial");
  Program* epoch = grp.New(1, Program::StatTypeDef(), "Epoch");
  trial->args.New(1, nullptr, "n")->SetInt(0);
  trial->vars.New(1, nullptr, "total")->SetInt(0);
  static_cast<UserScript*>(trial->prog_code.New(1, UserScript::StatTypeDef()))->script = "total += n;";
  ProgramCall* pc = static_cast<ProgramCall*>(epoch->prog_code.New(1, ProgramCall::StatTypeDef()));
  pc->target = trial;
  pc->UpdateArgs();
  pc->prog_args[0]->expr = "5";
  std::ostringstream out;
  ASSERT_TRUE(grp.Save_strm(out));
  Program_Group back;
  std::istringstream in(out.str());
  taMsgCapture cap;
  // Loaded into a second group while the first still exists, so a call that still pointed at the
  // old Trial would run without complaint; the address check on pc2->target tells the two apart.
  ASSERT_TRUE(back.Load_strm(in, "pair"));
  EXPECT_EQ(cap.errors() + cap.warnings(), 0) << cap.Last();
  Program* t2 = back.FindLeafName("Trial");
  Program* e2 = back.FindLeafName("Epoch");
  ASSERT_TRUE(t2 && e2);
  ProgramCall* pc2 = dynamic_cast<ProgramCall*>(e2->prog_code.SafeEl(0));
  ASSERT_TRUE(pc2);
  EXPECT_EQ(pc2->target.ptr(), t2);
  EXPECT_EQ(e2->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(t2->GetVar("total").toInt(), 5);
  EXPECT_EQ(trial->GetVar("total").toInt(), 0);   // the original is untouched
}
