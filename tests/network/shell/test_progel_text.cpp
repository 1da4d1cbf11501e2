// The exact text the network program elements write: line flags, trace-line places and
// indentation, as whole golden texts.

#include "progel_fixture.h"

#include "NetCounterIncr.h"
#include "NetCounterInit.h"
#include "NetDataLoop.h"
#include "NetGroupedDataLoop.h"
#include "NetUpdateView.h"
#include "UserScript.h"
#include "WtInitPrompt.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// a child that shows where the loop body lands
void AddChild(ProgEl_List& l) {
  // The base list hands back a generic element, hence the cast to reach script. The text body();
  // is a marker: its place in a golden shows where the element puts its children and at what
  // indentation.
  static_cast<UserScript*>(l.New(1, UserScript::StatTypeDef()))->script = "body();";
}

// taMisc::gui_active for the span of a test
struct GuiOn {
  // The member initializer runs before the constructor body, so prev holds the old flag and not
  // the one just set.
  bool prev = taMisc::gui_active;
  explicit GuiOn(bool on) { taMisc::gui_active = on; }
  // Restoring on scope exit matters because the flag is global: a failed ASSERT returns early from
  // a test, and later tests would otherwise inherit the changed value.
  ~GuiOn() { taMisc::gui_active = prev; }
};

}  // namespace

// Checks the ungrouped loop as one whole text. In the goldens a line starting with M is a main
// line, one starting with T is a trace line, and the rest start with two spaces, so flags,
// indentation and wording are all compared at once.
TEST(ProgElText, NetDataLoopSequentialText) {
  ProgElFixture f;
  NetDataLoop* dl = f.Add<NetDataLoop>();
  dl->data_var = f.data_var;
  dl->index_var = f.trial_var;
  // VERBOSE is what brings in the T lines of this golden; the grouped test below leaves it off and
  // expects none.
  dl->SetProgFlag(ProgEl::VERBOSE);
  dl->UpdateAfterEdit();
  AddChild(dl->loop_code);
  // The stride arithmetic shares rows among processes. With 5 rows and 2 processes, 5 % 2 is 1, so
  // mx_idx becomes (2 + 1) * 2 = 6. Process 0 then takes trials 0, 2, 4 and process 1 takes 1, 3,
  // 5, where trial 5 wraps through 5 % 5 to list entry 0. Both run three passes. With one process
  // the remainder is 0 and nothing is rounded.
  const char* want =
      "M { // NetDataLoop input_data\n"
      "T \n"
      "    NetDataLoop* data_loop = this.prog_code[0];\n"
      "    data_loop->GetOrderVal(); // order_var variable controls order -- make sure we have current value\n"
      "    data_loop->DMem_Initialize(network); // note: this assumes network variable exists!\n"
      "    data_loop->item_idx_list.SetSize(input_data->rows);\n"
      "    data_loop->item_idx_list.FillSeq();\n"
      "    if(data_loop->order == NetDataLoop::PERMUTED) data_loop->item_idx_list.Permute();\n"
      "    int st_idx = data_loop->dmem_this_proc; // start with different items in dmem (0 if not)\n"
      "    int inc_idx = data_loop->dmem_nprocs;  // this is 1 if no dmem\n"
      "    int mx_idx = data_loop->item_idx_list.size;\n"
      "    bool dmem_even = true; // is the total number an even multiple of dmem_nprocs?\n"
      "    if(mx_idx % inc_idx != 0) {\n"
      "      dmem_even = false;  mx_idx = ((mx_idx / inc_idx) + 1) * inc_idx; // round up\n"
      "    }\n"
      "    for(trial = st_idx; trial < mx_idx; trial += inc_idx) {\n"
      "T     \n"
      "      int data_row_idx;\n"
      "      if(data_loop->order == NetDataLoop::RANDOM) data_row_idx = Random::IntZeroN(data_loop->item_idx_list.size);\n"
      "      else data_row_idx = data_loop->item_idx_list[trial % data_loop->item_idx_list.size ];\n"
      "      if(!input_data->ReadItem(data_row_idx)) break;\n"
      "      input_data->WriteItem(data_row_idx); // set write to same as read, just in case some mods are happening along the way\n"
      "      trial = trial; network.trial = trial;\n"
      "M     body();\n"
      "    }\n"
      "  } // NetDataLoop input_data\n";
  // The text finds its element as prog_code[0], so this golden depends on the loop being the first
  // element added to the program.
  EXPECT_EQ(f.Layout(), taString(want));
  std::vector<taString> tr = f.Traces();
  // The size must be asserted before indexing, since tr[1] would be out of range otherwise. The
  // first trace belongs to the loop head and the second to the body, which is told apart by its
  // "in for loop" label.
  ASSERT_EQ(tr.size(), 2u);
  EXPECT_TRUE(tr[1].contains("\"in for loop\"")) << tr[1];
  EXPECT_FALSE(tr[0].contains("in for loop")) << tr[0];

  // update_after adds the update line right after the trial line, inside the loop
  dl->update_after = true;
  // Layout is called again because the setting changed after the first text was made. Matching
  // three consecutive lines fixes the order: trial is set, the network is updated, then the
  // children run.
  taString txt = f.Layout();
  EXPECT_TRUE(txt.contains("      trial = trial; network.trial = trial;\n      network.UpdateAfterEdit();\nM     body();\n"))
      << txt;
}

// Checks the two nested loops of grouped mode, together with the group variables that the edit
// step has to find or make.
TEST(ProgElText, NetDataLoopGroupedText) {
  ProgElFixture f;
  ProgVar* gi = f.prog.vars.New(1, nullptr, "group_index");
  // This variable has to exist before UpdateAfterEdit runs, otherwise the test could not tell
  // finding a variable from making one.
  gi->SetInt(0);
  NetDataLoop* dl = f.Add<NetDataLoop>();
  dl->data_var = f.data_var;
  dl->index_var = f.trial_var;
  dl->grouped = true;
  dl->UpdateAfterEdit();
  AddChild(dl->loop_code);
  ASSERT_EQ(dl->group_index_var.ptr(), gi);   // the existing variable is found, not a second made
  // No group_order variable was added by the test, so this one was made by the edit step: an enum
  // that starts out as PERMUTED.
  ASSERT_TRUE(dl->group_order_var.ptr());
  EXPECT_EQ(dl->group_order_var->name, taString("group_order"));
  EXPECT_EQ(dl->group_order_var->var_type, ProgVar::T_HardEnum);
  EXPECT_EQ(dl->group_order_var->int_val, (int)DataLoop::PERMUTED);
  // The group list holds the first row of each run of equal group values, and GetItemList expands
  // such a row into its run. For groups A A B B B A the list is 0, 2, 5, and start row 2 gives
  // items 2, 3, 4. The trial counter restarts at 0 in each group, so in sequential order trial 1
  // of the second group reads row 3. A failed ReadItem breaks out of the item loop, and the group
  // loop goes on.
  const char* want =
      "M { // NetDataLoop input_data\n"
      "    NetDataLoop* data_loop = this.prog_code[0];\n"
      "    data_loop->GetOrderVal(); // order_var variables control order -- make sure we have current values\n"
      "    data_loop->GetGroupList();\n"
      "    if(data_loop->group_order == NetDataLoop::PERMUTED) data_loop->group_idx_list.Permute();\n"
      "    for(group_index = 0; group_index < data_loop->group_idx_list.size; group_index++) {\n"
      "      network.group = group_index;\n"
      "      network.Init_Sequence(); // some algorithms use this to initialize at start\n"
      "      int group_data_row_idx;\n"
      "      int group_data_row_idx_rnd;\n"
      "      if(data_loop->group_order == NetDataLoop::RANDOM) {\n"
      "        group_data_row_idx_rnd = Random::IntZeroN(data_loop->group_idx_list.size);\n"
      "        group_data_row_idx = data_loop->group_idx_list[group_data_row_idx_rnd]; }\n"
      "      else group_data_row_idx = data_loop->group_idx_list[group_index];\n"
      "      data_loop->GetItemList(group_data_row_idx);\n"
      "      if(data_loop->order == NetDataLoop::PERMUTED) data_loop->item_idx_list.Permute();\n"
      "      for(trial = 0; trial < data_loop->item_idx_list.size; trial++) {\n"
      "        int item_data_row_idx;\n"
      "        int item_data_row_idx_rnd;\n"
      "        if(data_loop->order == NetDataLoop::RANDOM) {\n"
      "         item_data_row_idx_rnd = Random::IntZeroN(data_loop->item_idx_list.size);\n"
      "         item_data_row_idx = data_loop->item_idx_list[item_data_row_idx_rnd]; }\n"
      "        else item_data_row_idx = data_loop->item_idx_list[trial];\n"
      "        if(!input_data->ReadItem(item_data_row_idx)) break;\n"
      "        input_data->WriteItem(item_data_row_idx); // set write to same as read, in case mods happening along the way\n"
      "        trial = trial; network.trial = trial;\n"
      "M       body();\n"
      "      } // item for loop\n"
      "    } // group for loop\n"
      "  } // NetDataLoop input_data\n";
  EXPECT_EQ(f.Layout(), taString(want));
}

TEST(ProgElText, UnconfiguredElementsWriteOneCommentLine) {
  // each element without its variables: one comment (main line), no trace line, no children
  struct Case { TypeDef* type; bool grouped; const char* want; };
  // The grouped cases expect the comment twice, with the main-line flag on the first copy. The
  // ungrouped NetDataLoop row sets grouped to false, which is why the same type appears twice with
  // different texts.
  const Case cases[] = {
      {NetDataLoop::StatTypeDef(), false, "M // NetDataLoop ERROR vars not set!\n"},
      {NetDataLoop::StatTypeDef(), true,
       "M // NetDataLoop ERROR vars not set!\n  // NetDataLoop ERROR vars not set!\n"},
      {NetGroupedDataLoop::StatTypeDef(), false,
       "M // NetGroupedDataLoop ERROR vars not set!\n  // NetGroupedDataLoop ERROR vars not set!\n"},
      {NetCounterInit::StatTypeDef(), false, "M // NetCounterInit ERROR: vars not set!\n"},
      {NetCounterIncr::StatTypeDef(), false, "M // NetCounterIncr ERROR: vars not set!\n"},
      {NetUpdateView::StatTypeDef(), false, "M // ERROR: network_var not set in NetUpdateView\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->name);
    Program prog;
    prog.name = "P";
    // Tracing is switched on so that an unwanted trace line would turn up in the collected text
    // and fail the comparison.
    prog.SetProgFlag(Program::TRACE);
    ProgEl* el = static_cast<ProgEl*>(prog.prog_code.New(1, c.type));
    if (NetDataLoop* dl = dynamic_cast<NetDataLoop*>(el)) {
      dl->grouped = c.grouped;
      AddChild(dl->loop_code);
    }
    // NetDataLoop already got its child above, so the size test keeps it from getting a second
    // one. The children are there to prove a point: body(); must be missing from the text even
    // though the loop has something to run.
    if (Loop* lp = dynamic_cast<Loop*>(el); lp && lp->loop_code.size == 0) AddChild(lp->loop_code);
    prog.GenScript();
    taString got;
    // The <indent> marker appears in none of the expected texts, so a comment line written at a
    // depth above 0 fails the case.
    for (const ProgLine& ln : prog.main_lines())
      got += taString(ln.IsMainLine() ? "M " : "  ") + taString(ln.indent > 0 ? "<indent>" : "") + ln.code + "\n";
    EXPECT_EQ(got, taString(c.want));
  }
}

TEST(ProgElText, GroupedLoopChecksReportMissingGroupVars) {
  Program prog;
  prog.name = "P";
  NetDataLoop* dl = static_cast<NetDataLoop*>(prog.prog_code.New(1, NetDataLoop::StatTypeDef()));
  dl->grouped = true;
  taMsgCapture cap;
  bool ok = true;
  // UpdateAfterEdit is not called first, since it would make the missing group variables. The flag
  // starts as true so that the check itself has to turn it false.
  dl->CheckThisConfig_impl(false, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(cap.Contains("group_index_var = NULL"));
  EXPECT_TRUE(cap.Contains("group_order_var = NULL"));
}

TEST(ProgElText, NetGroupedDataLoopText) {
  ProgElFixture f;
  NetGroupedDataLoop* gl = f.Add<NetGroupedDataLoop>();
  gl->data_var = f.data_var;
  gl->UpdateAfterEdit();   // makes group_index, item_index and the two order variables
  ASSERT_TRUE(gl->group_index_var.ptr() && gl->item_index_var.ptr());
  EXPECT_EQ(gl->item_order_var->name, taString("item_order"));
  taString txt = f.Layout();
  // The head is compared exactly from the first character, while the rest is sampled piece by
  // piece below.
  EXPECT_TRUE(txt.startsWith("M { // NetGroupedDataLoop input_data\n"
                             "    NetGroupedDataLoop* data_loop = this.prog_code[0];\n"
                             "    data_loop->GetOrderVals(); // order_var variables control order -- make sure we have current values\n"))
      << txt;
  // Spaces are part of each match. Statements in the RANDOM block of the group loop sit one space
  // deeper than their if, where NetDataLoop uses two. The last piece holds three closing lines in
  // a row, so nothing may come between them.
  for (const char* ln : {
           "    if(data_loop->group_order == NetGroupedDataLoop::PERMUTED) data_loop->group_idx_list.Permute();\n",
           "      if(data_loop->group_order == NetGroupedDataLoop::RANDOM) {\n"
           "       group_data_row_idx_rnd = Random::IntZeroN(data_loop->group_idx_list.size);\n"
           "       group_data_row_idx = data_loop->group_idx_list[group_data_row_idx_rnd]; }\n",
           "      if(data_loop->item_order == NetGroupedDataLoop::PERMUTED) data_loop->item_idx_list.Permute();\n",
           "        if(data_loop->item_order == NetGroupedDataLoop::RANDOM) {\n",
           "      } // item for loop\n    } // group for loop\n  } // NetGroupedDataLoop input_data\n"})
    EXPECT_TRUE(txt.contains(ln)) << ln;
}

// Puts both counter elements in one program, so their texts follow each other in one golden.
TEST(ProgElText, CountersText) {
  ProgElFixture f;
  NetCounterInit* ci = f.Add<NetCounterInit>();
  NetCounterIncr* cn = f.Add<NetCounterIncr>();
  // The casts give the braced list a single element type, which a range loop over two different
  // pointer types needs.
  for (NetCounterBase* c : {(NetCounterBase*)ci, (NetCounterBase*)cn}) {
    c->network_var = f.net_var;
    c->counter = Network::StatTypeDef()->FindMemberName("epoch");
    c->SetProgFlag(ProgEl::VERBOSE);
    // The edit step supplies the local variable, named after the chosen counter, so counter and
    // network_var have to be set before it.
    c->UpdateAfterEdit();
    ASSERT_TRUE(c->local_ctr_var.ptr());
    EXPECT_EQ(c->local_ctr_var->name, taString("epoch"));
  }
  EXPECT_EQ(f.prog.vars.FindName("epoch")->var_type, ProgVar::T_Int);
  // The local variable changes first and is then copied to the network, with the copy as the main
  // line. Reversing the two would store the old count in the network.
  EXPECT_EQ(f.Layout(), taString("  epoch = 0;\n"
                                 "M network->epoch = epoch;\n"
                                 "T \n"
                                 "T \n"
                                 "  epoch++;\n"
                                 "M network->epoch = epoch;\n"
                                 "T \n"
                                 "T \n"));
  // Two elements with two trace lines apiece give four. The traces come after the assignments, so
  // String(epoch) reports the value just set, 0 for the init element.
  std::vector<taString> tr = f.Traces();
  ASSERT_EQ(tr.size(), 4u);
  EXPECT_EQ(tr[0], taString("taMisc::Info(\"TrainTest: Net Counter Init: epoch\");"));
  EXPECT_EQ(tr[1], taString("taMisc::Info(\"TrainTest: Net Counter Init: epoch\", \"new value:\", String(epoch));"));
  ci->update_after = true;
  ci->ClearProgFlag(ProgEl::VERBOSE);
  cn->ClearProgFlag(ProgEl::VERBOSE);
  // update_after was set on the init element alone, so one update line is expected, after the copy
  // to the network. With VERBOSE cleared the trace lines are gone from both.
  EXPECT_EQ(f.Layout(), taString("  epoch = 0;\nM network->epoch = epoch;\n  network->UpdateAfterEdit();\n"
                                 "  epoch++;\nM network->epoch = epoch;\n"));
}

TEST(ProgElText, UpdateViewText) {
  ProgElFixture f;
  // Renaming the variable shows that the generated call takes its name from the variable and not
  // from a fixed word.
  f.net_var->SetName("net");
  NetUpdateView* uv = f.Add<NetUpdateView>();
  uv->network_var = f.net_var;
  uv->UpdateAfterEdit();
  // The switch variable comes from UpdateAfterEdit. The second half of the condition refreshes the
  // views for a step program even while the switch is off.
  EXPECT_EQ(f.Layout(), taString("M if(update_net_view || this.IsStepProg())net->UpdateAllViews();\n"));
}

TEST(ProgElText, WtInitPromptTextWithAndWithoutGui) {
  ProgElFixture f;
  WtInitPrompt* wp = f.Add<WtInitPrompt>();
  AddChild(wp->yes_code);
  {
    // The inner scope ends before the next GuiOn is built, so the flag is restored between the two
    // checks. Without a GUI the text has no question and no condition, just the children in a
    // block.
    GuiOn g(false);
    EXPECT_EQ(f.Layout(), taString("  {\nM   body();\n  }\n"));
  }
  GuiOn g(true);
  // Here chs starts at 0, the value of the first button, so an untrained network with fresh
  // weights skips the question and still runs the children. At epoch 3 the question is asked, and
  // answering No gives 1, which skips them.
  EXPECT_EQ(f.Layout(),
            taString("  { int chs = 0;\n"
                     "M   if(network->epoch > 0 || !network->weights_fresh) chs = taMisc::Choice(\"Do you want to Initialize Network Weights? "
                     "(WARNING: this will erase all previous training!)\", \"Yes\", \"No\");\n"
                     "    if(chs == 0) {\n"
                     "M     body();\n"
                     "    }\n"
                     "  }\n"));
  // user text stays text inside the script string
  wp->prompt = "say \"hi\"); Quit(); (\"\\";
  // Each quote in the prompt gains a backslash and the backslash itself is doubled. Unescaped, the
  // quote before hi would end the string literal and the rest of the prompt would be read as
  // script.
  taString txt = f.Layout();
  EXPECT_TRUE(txt.contains("taMisc::Choice(\"say \\\"hi\\\"); Quit(); (\\\"\\\\\", \"Yes\", \"No\");")) << txt;
}

TEST(ProgElText, NamesThatAreNotIdentifiersAreNotPasted) {
  ProgElFixture f;
  f.net_var->SetName("net; Quit()");
  NetUpdateView* uv = f.Add<NetUpdateView>();
  uv->network_var = f.net_var;
  taMsgCapture cap;
  // The variable is set, yet the text is the same line as for a missing one. The capture is
  // created before this call because the error is raised while the text is generated.
  EXPECT_EQ(f.Layout(), taString("M // ERROR: network_var not set in NetUpdateView\n"));
  EXPECT_GE(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("not a valid identifier"));
}

// The steps share one program, so variables and elements made early are still there for the later
// ones.
TEST(ProgElText, EditorConversionsFiltersAndVariables) {
  ProgElFixture f;
  // typed code: existing variables are taken, unknown names leave the setting unset
  NetDataLoop* dl = f.Add<NetDataLoop>();
  // Matching ignores letter case: the mixed-case form is recognised here and the lower-case form
  // is converted on the next line.
  EXPECT_TRUE(dl->CanCvtFmCode("Net Data Loop: table=input_data index=trial", nullptr));
  EXPECT_TRUE(dl->CvtFmCode("net data loop: table=input_data index=trial"));
  EXPECT_EQ(dl->data_var.ptr(), f.data_var);
  EXPECT_EQ(dl->index_var.ptr(), f.trial_var);
  NetDataLoop* dl2 = f.Add<NetDataLoop>();
  dl2->CvtFmCode("net data loop: table=nosuch index=trial");
  EXPECT_FALSE(dl2->data_var.ptr());

  // only network variables pass the network filter
  EXPECT_TRUE(NetBaseProgEl::NetProgVarFilter(nullptr, f.net_var));
  // A table variable and an integer variable are both turned down, so the filter looks at what a
  // variable holds and not just at whether it is set.
  EXPECT_FALSE(NetBaseProgEl::NetProgVarFilter(nullptr, f.data_var));
  EXPECT_FALSE(NetBaseProgEl::NetProgVarFilter(nullptr, f.trial_var));

  // counter from typed code; a name the network lacks leaves it unset
  NetCounterInit* ci = f.Add<NetCounterInit>();
  ci->network_var = f.net_var;
  // Leading spaces and capitals are accepted, but the whole element name is needed; the shortened
  // form is refused.
  EXPECT_TRUE(ci->CanCvtFmCode("  Net Counter Init: epoch", nullptr));
  EXPECT_FALSE(ci->CanCvtFmCode("net counter", nullptr));
  ci->CvtFmCode("net counter init: trial");
  ASSERT_TRUE(ci->counter);
  EXPECT_EQ(ci->GetDisplayName(), taString("Net Counter Init: trial"));
  // The unknown name clears the counter found just before instead of keeping trial, and the
  // display name shows a question mark for it.
  ci->CvtFmCode("net counter init: nosuch");
  EXPECT_EQ(ci->GetDisplayName(), taString("Net Counter Init: ?"));

  // a local counter variable named otherwise is replaced by the one named as the counter
  ci->counter = Network::StatTypeDef()->FindMemberName("epoch");
  // This sets up the mismatch: the variable is called trial while the counter is now epoch.
  ci->local_ctr_var = f.trial_var;
  ci->UpdateAfterEdit();
  ASSERT_TRUE(ci->local_ctr_var.ptr());
  EXPECT_EQ(ci->local_ctr_var->name, taString("epoch"));

  // an existing int switch becomes a bool once, later edits leave its type alone
  ProgVar* sw = f.prog.vars.New(1, nullptr, "update_net_view");
  // The switch has to exist under this name before the element is edited, because the edit looks
  // for it by name and then converts its type.
  sw->SetInt(1);
  NetUpdateView* uv = f.Add<NetUpdateView>();
  EXPECT_TRUE(uv->CanCvtFmCode("  NET UPDATE VIEW", nullptr));
  EXPECT_FALSE(uv->CanCvtFmCode("update view", nullptr));
  uv->UpdateAfterEdit();
  EXPECT_EQ(uv->update_var.ptr(), sw);
  EXPECT_EQ(sw->var_type, ProgVar::T_Bool);
  // Setting an integer turns the type back to int. The element already points at this variable by
  // now, so the next edit has nothing to look up and does not convert it again.
  sw->SetInt(0);
  uv->UpdateAfterEdit();
  EXPECT_EQ(sw->var_type, ProgVar::T_Int);

  // outside any program, edits make no variables
  NetUpdateView loose;
  // Built on the stack with no owning program, this element has no variable list to search or add
  // to, so its switch stays null.
  loose.UpdateAfterEdit();
  EXPECT_FALSE(loose.update_var.ptr());
}
