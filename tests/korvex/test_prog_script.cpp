// Script text that the program elements write: exact lines, line flags and indentation.

#include <gtest/gtest.h>

#include "DataLoop.h"
#include "DataTable.h"
#include "ForLoop.h"
#include "If.h"
#include "IfGuiPrompt.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Program_Group.h"
#include "UserScript.h"
#include "WhileLoop.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// One expected line of script. The flags are plain numbers: in these tests 8 stands on the first
// line an element writes and 0 on its further untraced lines, so a two-line user script is
// expected as 8, then 0.
struct Line {
  int indent;
  const char* code;
  int flags;
};

// Compares the lines one by one. The size check comes first because got is indexed without a
// bounds check, and on a mismatch it prints the whole generated text. ASSERT_EQ leaves just this
// helper, so the calling test goes on to its next statement.
void ExpectLines(const std::vector<ProgLine>& got, std::initializer_list<Line> want) {
  ASSERT_EQ(got.size(), want.size()) << Program::LinesText(got);
  int i = 0;
  for (const Line& w : want) {
    // Counted from 1 in the failure message, while i counts from 0.
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(got[i].code, taString(w.code));
    EXPECT_EQ(got[i].indent, w.indent);
    EXPECT_EQ(got[i].flags, w.flags);
    ++i;
  }
}

// Adds a variable typed as an object of td. Without obj it has a type but points to nothing, which
// is enough for generating text, since the script refers to the variable by name.
ProgVar* ObjVar(ProgVar_List& l, const char* nm, TypeDef* td, taBase* obj = nullptr) {
  ProgVar* v = l.New(1, nullptr, nm);
  v->SetObjectType(td);
  if (obj) v->SetObject(obj);
  return v;
}

// Appends a user script to a program's code or to the body of a loop or branch. The cast holds
// because New is given that same type. The element is handed back so that a test can change its
// flags afterwards.
UserScript* Script(ProgEl_List& l, const char* code) {
  UserScript* us = static_cast<UserScript*>(l.New(1, UserScript::StatTypeDef()));
  us->script = code;
  return us;
}

}  // namespace

// A data loop with both variables set, compared line for line. The user scripts before and inside
// it show where its text begins and how it nests: the block opens at level 0, its statements are
// at level 1 and the row body at level 2.
TEST(ProgScript, DataLoopGoldenText) {
  Program prog;
  prog.name = "Epoch";
  ObjVar(prog.args, "input_data", DataTable::StatTypeDef());
  ProgVar* trial = prog.vars.New(1, nullptr, "trial");
  trial->SetInt(0);
  // Takes place 0 in prog_code, so the loop lands at place 1 and its text must look itself up as
  // this.prog_code[1].
  Script(prog.prog_code, "int before = 1;");
  DataLoop* dl = static_cast<DataLoop*>(prog.prog_code.New(1, DataLoop::StatTypeDef()));
  dl->data_var = prog.args.FindName("input_data");
  dl->index_var = trial;
  Script(dl->loop_code, "trial_count++;");
  prog.GenScript();
  ExpectLines(prog.main_lines(), {
      {0, "int before = 1;", 8},
      {0, "{ // DataLoop input_data", 8},
      {1, "DataLoop* data_loop = this.prog_code[1];", 0},
      {1, "data_loop->GetOrderVal(); // order_var variable controls order -- make sure we have current value", 0},
      {1, "data_loop->item_idx_list.SetSize(input_data->rows);", 0},
      {1, "data_loop->item_idx_list.FillSeq();", 0},
      {1, "if(data_loop->order == DataLoop::PERMUTED) data_loop->item_idx_list.Permute();", 0},
      {1, "for(trial = 0; trial < data_loop->item_idx_list.size; trial++) {", 0},
      {2, "int data_row_idx;", 0},
      {2, "if(data_loop->order == DataLoop::RANDOM) data_row_idx = Random::IntZeroN(data_loop->item_idx_list.size);", 0},
      {2, "else data_row_idx = data_loop->item_idx_list[trial];", 0},
      {2, "if(!input_data->ReadItem(data_row_idx)) break;", 0},
      {2, "input_data->WriteItem(data_row_idx); // set write to same as read, just in case some mods are happening along the way", 0},
      {2, "trial_count++;", 8},
      {1, "}", 0},
      {0, "} // DataLoop input_data", 0},
  });
  // Each level opened while writing has been closed again; a leftover level would shift whatever
  // is written next.
  EXPECT_EQ(prog.indent_lvl, 0);
  EXPECT_TRUE(prog.init_lines().empty());
  // the laid-out text indents two blanks a level
  EXPECT_NE(prog.main_script().index("\n    int data_row_idx;\n"), -1);
  // Leads from a script line back to the element that wrote it: here the loop, not the user script
  // before it or the one in its body.
  EXPECT_EQ(prog.LineEl(3), dl);
}

// With data_var and index_var both unset, the loop's whole text shrinks to one comment, so the
// body script is left out too. The check then reports both missing variables instead of stopping
// at the first.
TEST(ProgScript, DataLoopWithoutVarsWritesOnlyItsComment) {
  Program prog;
  DataLoop* dl = static_cast<DataLoop*>(prog.prog_code.New(1, DataLoop::StatTypeDef()));
  Script(dl->loop_code, "x = 1;");
  prog.GenScript();
  ExpectLines(prog.main_lines(), {{0, "// DataLoop ERROR vars not set!", 8}});
  // Set up after GenScript, so cap holds the messages of the check alone.
  taMsgCapture cap;
  EXPECT_FALSE(dl->CheckConfig(false));
  ASSERT_GE(cap.errors(), 2);
  bool saw_data = false, saw_index = false;
  for (const auto& m : cap.msgs) {
    saw_data = saw_data || m.text == "data_var = NULL";
    saw_index = saw_index || m.text == "index_var = NULL";
  }
  EXPECT_TRUE(saw_data);
  EXPECT_TRUE(saw_index);
}

// Nesting through a for loop, an if with both branches and a while loop. Each enclosing body adds
// one level, and the else line returns to the level of its if. The two-line script in the false
// branch becomes two lines at level 2, the first with flag 8 and the second with 0.
TEST(ProgScript, ControlElementsGoldenText) {
  Program prog;
  prog.name = "Train";
  ForLoop* fl = static_cast<ForLoop*>(prog.prog_code.New(1, ForLoop::StatTypeDef()));
  fl->init = "i = 0";
  fl->test = "i < n";
  fl->iter = "i++";
  If* ifel = static_cast<If*>(fl->loop_code.New(1, If::StatTypeDef()));
  ifel->cond = "i % 2 == 0";
  Script(ifel->true_code, "even++;");
  Script(ifel->false_code, "odd++;\nlast = i;");
  WhileLoop* wl = static_cast<WhileLoop*>(prog.prog_code.New(1, WhileLoop::StatTypeDef()));
  wl->test = "k > 0";
  Script(wl->loop_code, "k--;");
  // an element switched off writes nothing, children included
  UserScript* off = Script(prog.prog_code, "never();");
  off->SetProgFlag(ProgEl::OFF);
  prog.GenScript();
  ExpectLines(prog.main_lines(), {
      {0, "for(i = 0; i < n; i++) {", 8},
      {1, "if(i % 2 == 0) {", 8},
      {2, "even++;", 8},
      {1, "} else {", 0},
      {2, "odd++;", 8},
      {2, "last = i;", 0},
      {1, "}", 0},
      {0, "}", 0},
      {0, "while(k > 0) {", 8},
      {1, "k--;", 8},
      {0, "}", 0},
  });
}

// The text is settled by taMisc::gui_active when GenScript runs: the same program gives a plain
// block around yes_code without a gui and a Choice dialog with one. After a change of the flag the
// script has to be generated anew.
TEST(ProgScript, IfGuiPromptDependsOnGui) {
  // The flag is global, so its value is kept to leave other tests undisturbed.
  bool was_gui = taMisc::gui_active;
  Program prog;
  IfGuiPrompt* p = static_cast<IfGuiPrompt*>(prog.prog_code.New(1, IfGuiPrompt::StatTypeDef()));
  p->prompt = "Go on?";
  Script(p->yes_code, "go();");
  taMisc::gui_active = false;
  prog.GenScript();
  ExpectLines(prog.main_lines(), {
      {0, "{ // IfGuiPrompt: no gui, so yes", 8},
      {1, "go();", 8},
      {0, "}", 0},
  });
  taMisc::gui_active = true;
  prog.GenScript();
  taMisc::gui_active = was_gui;
  ExpectLines(prog.main_lines(), {
      {0, "{ int chs = taMisc::Choice(\"Go on?\", \"Yes\", \"No\");", 8},
      {1, "if(chs == 0) {", 0},
      {2, "go();", 8},
      {1, "}", 0},
      {0, "}", 0},
  });
  // the user's texts are pasted quoted
  p->prompt = "Save \"run\" to C:\\out?";
  p->no_label = "Not \"now\"";
  taMisc::gui_active = true;
  prog.GenScript();
  // Put back before ASSERT_FALSE, which leaves the test on failure and would skip anything after
  // it.
  taMisc::gui_active = was_gui;
  ASSERT_FALSE(prog.main_lines().empty());
  // Each quote in the texts gains a backslash and each backslash is doubled, so C:\out? is pasted
  // as C:\\out?. The yes label was not set and stays Yes.
  EXPECT_EQ(prog.main_lines()[0].code,
            taString("{ int chs = taMisc::Choice(\"Save \\\"run\\\" to C:\\\\out?\", \"Yes\", \"Not \\\"now\\\"\");"));
}

TEST(ProgScript, ProgramCallPassesItsArguments) {
  Program caller, callee;
  caller.name = "Epoch";
  callee.name = "Trial";
  callee.args.New(1, nullptr, "n")->SetInt(0);
  callee.args.New(1, nullptr, "label")->SetString("");
  ProgramCall* pc = static_cast<ProgramCall*>(caller.prog_code.New(1, ProgramCall::StatTypeDef()));
  pc->target = &callee;
  // The call has no arguments yet, so both of the target's are added and UpdateArgs returns true
  // to report the change.
  EXPECT_TRUE(pc->UpdateArgs());
  ASSERT_EQ(pc->prog_args.size, 2);
  EXPECT_EQ(pc->prog_args[0]->name, taString("n"));
  EXPECT_EQ(pc->prog_args[0]->arg_type, taString("int"));
  pc->prog_args[0]->expr = "epoch * 2";
  EXPECT_FALSE(pc->UpdateArgs());   // nothing changed: expressions stay
  caller.GenScript();
  // label has no expression, so no SetVar line is written for it; n is passed with its expression
  // pasted as typed.
  ExpectLines(caller.main_lines(), {
      {0, "{ // call program: Trial", 8},
      {1, "Program* target = this.prog_code[0]->GetTarget();", 0},
      {1, "if(target) {", 0},
      {2, "target->SetVar(\"n\", epoch * 2);", 0},
      {2, "target->Call(this);", 0},
      {1, "}", 0},
      {0, "}", 0},
  });
  // an argument removed from the target goes from the call; the others keep their text
  callee.args.RemoveName("label");
  EXPECT_TRUE(pc->UpdateArgs());
  ASSERT_EQ(pc->prog_args.size, 1);
  EXPECT_EQ(pc->prog_args[0]->expr, taString("epoch * 2"));
  // Without a target the whole block, argument lines included, gives way to a single comment.
  pc->target = nullptr;
  caller.GenScript();
  ExpectLines(caller.main_lines(), {{0, "// ProgramCall ERROR: target not set!", 8}});
}

TEST(ProgScript, TraceLinesOnlyWhenTracing) {
  Program prog;
  prog.name = "P";
  ForLoop* fl = static_cast<ForLoop*>(prog.prog_code.New(1, ForLoop::StatTypeDef()));
  fl->init = "i = 0"; fl->test = "i < 2"; fl->iter = "i++";
  prog.GenScript();
  EXPECT_EQ(prog.main_lines().size(), 2u);
  // Tracing adds two Info lines after the opening line, the first at the loop's level and the
  // second at the body's. They start with the program's name and carry PL_TRACE, which tells them
  // from the element's own lines.
  prog.SetProgFlag(Program::TRACE);
  prog.GenScript();
  ExpectLines(prog.main_lines(), {
      {0, "for(i = 0; i < 2; i++) {", 8},
      {0, "taMisc::Info(\"P: for (i = 0; i < 2; i++)\");", ProgLine::PL_TRACE},
      {1, "taMisc::Info(\"P: for (i = 0; i < 2; i++)\", \"in for loop\");", ProgLine::PL_TRACE},
      {0, "}", 0},
  });
}

TEST(ProgScript, ConvertFromTypedCode) {
  Program prog;
  ForLoop* fl = static_cast<ForLoop*>(prog.prog_code.New(1, ForLoop::StatTypeDef()));
  If* ifel = static_cast<If*>(prog.prog_code.New(1, If::StatTypeDef()));
  WhileLoop* wl = static_cast<WhileLoop*>(prog.prog_code.New(1, WhileLoop::StatTypeDef()));
  // Leading blanks are skipped, and the commas and parentheses of f(2, 3) do not disturb the
  // match.
  EXPECT_TRUE(fl->CanCvtFmCode("  for(j = 1; j < f(2, 3); j += 2)", nullptr));
  // Starts with the letters of for, but the keyword has to stand as a word of its own; iffy below
  // is the same case for if.
  EXPECT_FALSE(fl->CanCvtFmCode("format(x)", nullptr));
  ASSERT_TRUE(fl->CvtFmCode("for(j = 1; j < f(2, 3); j += 2)"));
  EXPECT_EQ(fl->init, taString("j = 1"));
  EXPECT_EQ(fl->test, taString("j < f(2, 3)"));
  EXPECT_EQ(fl->iter, taString("j += 2"));
  EXPECT_FALSE(fl->CvtFmCode("for(j = 1)"));   // malformed: left as it was
  EXPECT_EQ(fl->init, taString("j = 1"));
  EXPECT_FALSE(ifel->CanCvtFmCode("iffy = 2;", nullptr));
  // The outer pair of parentheses is stripped and the inner one stays. The condition therefore
  // ends at the matching parenthesis, not at the first closing one, which would give (a > b.
  ASSERT_TRUE(ifel->CvtFmCode("if ((a > b) && c)"));
  EXPECT_EQ(ifel->cond, taString("(a > b) && c"));
  ASSERT_TRUE(wl->CvtFmCode("while (k-- > 0)"));
  EXPECT_EQ(wl->test, taString("k-- > 0"));
}

TEST(ProgScript, ProgramCallFromTypedCode) {
  // The caller and the called program share a group, so the name Trial in the typed code can be
  // found; Nobody is not in it and is refused.
  Program_Group grp;
  Program* caller = grp.New(1, Program::StatTypeDef(), "Epoch");
  Program* trial = grp.New(1, Program::StatTypeDef(), "Trial");
  trial->args.New(1, nullptr, "n")->SetInt(0);
  trial->args.New(1, nullptr, "label")->SetString("");
  ProgramCall* pc = static_cast<ProgramCall*>(caller->prog_code.New(1, ProgramCall::StatTypeDef()));
  EXPECT_TRUE(pc->CanCvtFmCode("Trial(3, \"a,b\");", nullptr));
  EXPECT_FALSE(pc->CanCvtFmCode("Nobody(3);", nullptr));
  // Arguments are split at top-level commas. Cutting at each comma would give four pieces;
  // parentheses and quotes keep f(1, 2) and "a,b" whole, which leaves two, matched in order to n
  // and label. UpdateArgs need not be called first.
  ASSERT_TRUE(pc->CvtFmCode("Trial(f(1, 2), \"a,b\");"));
  EXPECT_EQ(pc->target.ptr(), trial);
  ASSERT_EQ(pc->prog_args.size, 2);
  EXPECT_EQ(pc->prog_args[0]->expr, taString("f(1, 2)"));
  EXPECT_EQ(pc->prog_args[1]->expr, taString("\"a,b\""));
}
