// The project's undo history: steps undone and redone in place, the step texts, the bounds
// (steps, memory), the saved object a change picks, and the refusals (a deleted object, a
// running program, nothing to undo).

#include <gtest/gtest.h>

#include "DataTable.h"
#include "DumpFile.h"
#include "Program.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taProject.h"
#include "taRootBase.h"

#include <sstream>

namespace {

struct UndoFixture : ::testing::Test {
  taRootBase* root = nullptr;
  taProject* prj = nullptr;
  taBase* prev_root = tabMisc::root;
  int prev_depth = taMisc::undo_depth, prev_mem = taMisc::undo_mem_mb;
  void SetUp() override {
    root = new taRootBase;
    taBase::Ref(root);
    tabMisc::root = root;
    prj = static_cast<taProject*>(root->projects.New(1, taProject::StatTypeDef()));
    prj->SetName("P");
    for (const char* nm : {"A", "B", "C"}) {
      DataTable* dt = prj->GetNewInputDataTable(nm);
      dt->NewCol(DataTable::VT_FLOAT, "x");
      dt->AddRows(2);
      dt->SetValAsFloat(1.5f, "x", 1);
    }
  }
  void TearDown() override {
    taMisc::undo_depth = prev_depth;
    taMisc::undo_mem_mb = prev_mem;
    taBase::unRefDone(root);
    tabMisc::root = prev_root;
  }
  DataTable* Table(const char* nm) { return prj->data.FindLeafName(nm); }
  taGroup_impl* InputGp() { return prj->data.FindMakeGpName("InputData"); }
  static std::string Text(taBase* o) {
    std::ostringstream os;
    DumpFile::Save(os, o);
    return os.str();
  }
};

}  // namespace

TEST_F(UndoFixture, EachChangeIsUndoneAndRedoneInPlace) {
  struct Case {
    const char* what;
    const char* action;
    void (*change)(UndoFixture&);
  };
  const Case cases[] = {
      {"rename", "Rename", [](UndoFixture& f) { f.Table("B")->SetName("B2"); }},
      {"rename in its list", "Rename B", [](UndoFixture& f) { f.Table("B")->SetName("B2"); }},
      {"member edit", "Apply Program", [](UndoFixture& f) { f.prj->programs.Leaf(0)->desc = "edited"; }},
      {"cell edit", "Apply DataTable", [](UndoFixture& f) { f.Table("A")->SetValAsFloat(9.0f, "x", 0); }},
      {"delete", "Delete", [](UndoFixture& f) { f.InputGp()->RemoveEl_(f.Table("B")); }},
      {"new", "New", [](UndoFixture& f) { f.prj->GetNewInputDataTable("D"); }},
      {"project desc", "Apply taProject", [](UndoFixture& f) { f.prj->desc = "a project"; }},
  };
  prj->GetNewProgram("Prog");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTable* a = Table("A");
    DataTable* cc = Table("C");
    DataTable* b = Table("B");
    const bool list_step = c.action == std::string("Delete") || c.action == std::string("New") ||
                           c.action == std::string("Rename B");
    taBase* mod = list_step ? (taBase*)InputGp()
                  : c.action == std::string("Apply Program")                         ? (taBase*)prj->programs.Leaf(0)
                  : c.action == std::string("Apply taProject")                       ? (taBase*)prj
                  : c.action == std::string("Rename")                                ? (taBase*)Table("B")
                                                                                     : (taBase*)a;
    std::string before = Text(prj);
    ASSERT_TRUE(prj->undo_mgr.SaveUndo(mod, c.action));
    c.change(*this);
    std::string after = Text(prj);
    ASSERT_NE(before, after);
    EXPECT_EQ(prj->undo_mgr.UndoText(), taString(c.action));
    ASSERT_TRUE(prj->undo_mgr.Undo());
    EXPECT_EQ(Text(prj), before);
    // the same objects, not copies: references from outside stay good
    EXPECT_EQ(Table("A"), a);
    EXPECT_EQ(Table("C"), cc);
    if (c.action != std::string("Delete")) {
      EXPECT_EQ(Table("B"), b);
    }
    EXPECT_EQ(prj->undo_mgr.RedoText(), taString(c.action));
    ASSERT_TRUE(prj->undo_mgr.Redo());
    EXPECT_EQ(Text(prj), after);
    EXPECT_EQ(Table("A"), a);
    ASSERT_TRUE(prj->undo_mgr.Undo());
    EXPECT_EQ(Text(prj), before);
    prj->undo_mgr.Reset();
  }
}

TEST_F(UndoFixture, TextsAvailabilityAndANewStepDropsTheRedoSteps) {
  taUndoMgr& um = prj->undo_mgr;
  EXPECT_FALSE(um.UndoAvailable());
  EXPECT_FALSE(um.RedoAvailable());
  EXPECT_EQ(um.UndoText(), taString());
  {
    taMsgCapture cap;
    EXPECT_FALSE(um.Undo());
    EXPECT_FALSE(um.Redo());
    EXPECT_EQ(cap.errors(), 0);
  }
  DataTable* a = Table("A");
  um.SaveUndo(a, "Rename");
  a->SetName("A1");
  um.SaveUndo(a, "Rename again");
  a->SetName("A2");
  EXPECT_EQ(um.UndoText(), taString("Rename again"));
  ASSERT_TRUE(um.Undo());
  EXPECT_EQ(a->name, taString("A1"));
  EXPECT_TRUE(um.RedoAvailable());
  EXPECT_EQ(um.UndoText(), taString("Rename"));
  um.SaveUndo(a, "Other");
  EXPECT_FALSE(um.RedoAvailable());
  EXPECT_EQ(um.n_undo(), 2);
  // the redo step the change dropped gives back its memory: none is held for no step
  um.CancelLastStep();
  um.CancelLastStep();
  EXPECT_EQ(um.mem_used(), 0u);
  um.Reset();
  EXPECT_FALSE(um.UndoAvailable());
  EXPECT_EQ(um.mem_used(), 0u);
}

TEST_F(UndoFixture, SaveTopIsTheNearestOwnerBelowTheProject) {
  DataTable* a = Table("A");
  EXPECT_EQ(taUndoMgr::FindSaveTop(a), a);
  EXPECT_EQ(taUndoMgr::FindSaveTop(a->data.FastEl(0)), a);   // a column: its table
  EXPECT_EQ(taUndoMgr::FindSaveTop(InputGp()), InputGp());   // a list the change adds to
  EXPECT_EQ(taUndoMgr::FindSaveTop(prj), prj);
  EXPECT_EQ(taUndoMgr::FindSaveTop(&prj->programs), &prj->programs);
}

TEST_F(UndoFixture, TheDepthAndMemoryLimitsDropTheOldestSteps) {
  taUndoMgr& um = prj->undo_mgr;
  DataTable* a = Table("A");
  taMisc::undo_depth = 3;
  for (int i = 0; i < 5; ++i) {
    um.SaveUndo(a, "Step " + taString(i));
    a->SetName("A" + taString(i));
  }
  EXPECT_EQ(um.n_undo(), 3);
  while (um.UndoAvailable()) ASSERT_TRUE(um.Undo());
  EXPECT_EQ(a->name, taString("A1"));   // the state before "Step 2", the oldest kept
  // the redo steps, the newest kept plain and the older compressed as undos pushed them down
  while (um.RedoAvailable()) ASSERT_TRUE(um.Redo());
  EXPECT_EQ(a->name, taString("A4"));
  um.Reset();

  // a table of 100000 cells costs well under a MB compressed; 60 steps cannot fit 1 MB
  taMisc::undo_depth = 1000;
  taMisc::undo_mem_mb = 1;
  a->AddRows(100000);
  for (int r = 0; r < a->rows; ++r) a->SetValAsFloat((float)(r % 977) * 0.25f, "x", r);
  for (int i = 0; i < 60; ++i) um.SaveUndo(a, "Edit");
  EXPECT_LE(um.mem_used(), (size_t)1 << 20);
  EXPECT_GT(um.n_undo(), 1);
  EXPECT_LT(um.n_undo(), 60);

  // undo off
  taMisc::undo_depth = 0;
  um.Reset();
  EXPECT_FALSE(um.SaveUndo(a, "Edit"));
  EXPECT_FALSE(um.UndoAvailable());
}

TEST_F(UndoFixture, ARecordLargerThanTheLimitIsRefusedAndClearsTheHistory) {
  taUndoMgr& um = prj->undo_mgr;
  taMisc::undo_mem_mb = 1;
  um.SaveUndo(Table("C"), "Small");
  DataTable* a = Table("A");
  a->AddRows(400000);
  // values that do not compress
  uint32_t s = 12345;
  for (int r = 0; r < a->rows; ++r) {
    s = s * 1664525u + 1013904223u;
    a->SetValAsFloat((float)(s >> 8), "x", r);
  }
  taMsgCapture cap;
  EXPECT_FALSE(um.SaveUndo(a, "Huge"));
  EXPECT_TRUE(cap.Contains("more than the undo memory limit"));
  EXPECT_FALSE(um.UndoAvailable());
}

TEST_F(UndoFixture, RefusalsLeaveTheProjectAsItIs) {
  taUndoMgr& um = prj->undo_mgr;
  // an object deleted since its step: reported, and the step is dropped
  DataTable* b = Table("B");
  um.SaveUndo(b, "Rename");
  b->SetName("B2");
  InputGp()->RemoveEl_(b);
  std::string now = Text(prj);
  {
    taMsgCapture cap;
    EXPECT_FALSE(um.Undo());
    EXPECT_TRUE(cap.Contains("has been deleted since"));
  }
  EXPECT_EQ(Text(prj), now);
  EXPECT_FALSE(um.UndoAvailable());

  // a running program: refused, the step stays
  Program* prg = prj->GetNewProgram("Runner");
  DataTable* a = Table("A");
  um.SaveUndo(a, "Rename");
  a->SetName("A2");
  prg->run_state = Program::RUN;
  {
    taMsgCapture cap;
    EXPECT_FALSE(um.Undo());
    EXPECT_TRUE(cap.Contains("refused while the program"));
  }
  EXPECT_EQ(a->name, taString("A2"));
  EXPECT_TRUE(um.UndoAvailable());
  prg->run_state = Program::DONE;
  EXPECT_TRUE(um.Undo());
  EXPECT_EQ(a->name, taString("A"));

  // objects outside any project
  DataTable loose;
  EXPECT_FALSE(taProject::SaveUndoOf(&loose, "Rename"));
  EXPECT_FALSE(taProject::SaveUndoOf(nullptr, "Rename"));
  EXPECT_FALSE(um.SaveUndo(&loose, "Rename"));
  EXPECT_TRUE(taProject::SaveUndoOf(a, "Rename"));
  EXPECT_EQ(um.UndoText(), taString("Rename"));
}

TEST_F(UndoFixture, EachProjectHasItsOwnHistoryAndALoadStartsItEmpty) {
  taProject* p2 = static_cast<taProject*>(root->projects.New(1, taProject::StatTypeDef()));
  prj->undo_mgr.SaveUndo(Table("A"), "Rename");
  EXPECT_FALSE(p2->undo_mgr.UndoAvailable());
  std::string text = Text(prj);
  ASSERT_TRUE(DumpFile::LoadText(taString(text), prj, "reopen"));
  EXPECT_FALSE(prj->undo_mgr.UndoAvailable());
}

// run under the address sanitizer too: no step may hold an object past its life
TEST_F(UndoFixture, DeleteUndoRedoThenCloseTheProject) {
  taUndoMgr& um = prj->undo_mgr;
  DataTable* b = Table("B");
  ASSERT_TRUE(um.SaveUndo(InputGp(), "Delete"));
  InputGp()->RemoveEl_(b);
  ASSERT_TRUE(um.Undo());
  DataTable* b2 = Table("B");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->GetValAsFloat("x", 1), 1.5f);
  ASSERT_TRUE(um.Redo());
  EXPECT_EQ(Table("B"), nullptr);
  ASSERT_TRUE(um.Undo());
  // a step on the table brought back, then the table deleted again without a step
  ASSERT_TRUE(um.SaveUndo(Table("B"), "Rename"));
  InputGp()->RemoveEl_(Table("B"));
  {
    taMsgCapture cap;
    EXPECT_FALSE(um.Undo());
  }
  EXPECT_FALSE(um.UndoAvailable());   // the failed step is dropped
  // closing the project with steps in its history
  ASSERT_TRUE(um.SaveUndo(InputGp(), "Delete"));
  InputGp()->RemoveEl_(Table("A"));
  ASSERT_TRUE(um.Undo());
  root->projects.RemoveEl_(prj);
  prj = nullptr;
  EXPECT_EQ(root->projects.size, 0);
}
