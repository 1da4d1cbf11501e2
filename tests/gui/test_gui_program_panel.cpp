// A program in the window: its panel's variables edited and applied, Init/Run/Step/Stop with
// the run state, and the editor: an element's panel below the tree, elements added from the
// toolbox's menu, moved and deleted, the script text.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QtTest>

#include "DataTable.h"
#include "Network.h"
#include "ProgEl.h"
#include "Program.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "UserScript.h"
#include "taSmartRef.h"
#include "iMainWindow.h"
#include "iProgramEditor.h"
#include "iProgramPanel.h"
#include "iPropertyEditor.h"
#include "taMsgSink.h"
#include "taiMisc.h"

namespace {

struct ProgramPanelTest : guitest::WindowFixture {
  ProjectBase* bp = nullptr;
  Network* net = nullptr;
  void SetUp() override {
    WindowFixture::SetUp();
    TypeDef* td = TypeDef::FindGlobalTypeName("BpProject");
    ASSERT_NE(td, nullptr);
    bp = static_cast<ProjectBase*>(win->NewProject(td, "Panel", true));
    ASSERT_NE(bp, nullptr);
    net = bp->networks.Leaf(0);
    // a small task: pattern p lights row p of the input and column p of the output
    auto* in = static_cast<DataTable*>(bp->data.FindLeafName_("StdInputData"));
    in->EnforceRows(5);
    for (int p = 0; p < 5; ++p)
      for (int k = 0; k < 25; ++k) {
        in->SetValAsFloatM(k / 5 == p ? 1.0f : 0.0f, "Input", p, k);
        in->SetValAsFloatM(k % 5 == p ? 1.0f : 0.0f, "Output", p, k);
      }
  }
  Program* Prog(const char* nm) { return static_cast<Program*>(bp->programs.FindLeafName_(nm)); }
  void Type(QWidget* ed, const QString& text) {
    auto* le = qobject_cast<QLineEdit*>(ed);
    ASSERT_NE(le, nullptr);
    le->setText(text);
    emit le->textEdited(text);
  }
};

TEST_F(ProgramPanelTest, ThePanelEditsVariablesAndStepsOneEpoch) {
  Program* train = Prog("BpTrain");
  ASSERT_NE(train, nullptr);
  ASSERT_TRUE(win->SelectObject(train));
  iProgramPanel* pp = win->programPanel();
  EXPECT_EQ(win->centerTabs()->currentWidget(), pp);
  EXPECT_EQ(pp->program(), train);
  EXPECT_EQ(pp->n_vars(), train->args.size + train->vars.size);
  QWidget* max_ep = pp->VarEditor("max_epoch");
  ASSERT_NE(max_ep, nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(max_ep)->text(), QString::number(train->GetVar("max_epoch").toInt()));

  // typed, applied, written; a word is refused and keeps the old value
  const int old_max = train->GetVar("max_epoch").toInt();
  Type(max_ep, "3");
  EXPECT_TRUE(pp->dirty());
  EXPECT_TRUE(pp->applyButton()->isEnabled());
  EXPECT_EQ(train->GetVar("max_epoch").toInt(), old_max);   // not before Apply
  {
    taMsgCapture cap;
    ASSERT_TRUE(pp->Apply());
    EXPECT_EQ(train->GetVar("max_epoch").toInt(), 3);
    Type(max_ep, "many");
    EXPECT_FALSE(pp->Apply());
    EXPECT_EQ(train->GetVar("max_epoch").toInt(), 3);
    EXPECT_TRUE(pp->dirty());
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains("max_epoch")) << cap.Last();
    pp->Revert();
    EXPECT_EQ(qobject_cast<QLineEdit*>(max_ep)->text(), "3");
  }

  // the trial program's switch that refreshes the network view is on
  Program* trial = Prog("BpTrial");
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(win->SelectObject(trial));
  auto* upd = qobject_cast<QCheckBox*>(pp->VarEditor("update_net_view"));
  ASSERT_NE(upd, nullptr);
  EXPECT_TRUE(upd->isChecked());

  // Step: one epoch, then the state says it stopped; Run finishes
  ASSERT_TRUE(win->SelectObject(train));
  QApplication::processEvents();   // the browser's own selection signals (a run handles them too)
  max_ep = pp->VarEditor("max_epoch");   // the rows are made again for each program shown
  ASSERT_NE(max_ep, nullptr);
  taMsgCapture cap;
  pp->button("Init")->click();
  EXPECT_EQ(train->run_state, Program::DONE) << cap.Last();
  pp->button("Step")->click();
  EXPECT_EQ(net->epoch, 1);
  EXPECT_EQ(train->run_state, Program::STOP);
  EXPECT_TRUE(pp->runState().startsWith("stopped"));
  EXPECT_TRUE(pp->button("Run")->isEnabled());
  EXPECT_FALSE(pp->button("Stop")->isEnabled());
  pp->button("Step")->click();
  EXPECT_EQ(net->epoch, 2);
  // a value typed but not applied is what Run runs with
  Type(max_ep, "4");
  pp->button("Run")->click();

  EXPECT_EQ(net->epoch, 4);
  EXPECT_EQ(train->run_state, Program::DONE);
  EXPECT_TRUE(pp->runState().startsWith("done"));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  QTest::qWait(50);
  EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/program_panel.png")));
}

TEST_F(ProgramPanelTest, TheEditorEditsElementsAndShowsTheScript) {
  Program* prog = bp->GetNewProgram("Edited");
  ASSERT_TRUE(win->SelectObject(prog));
  iProgramPanel* pp = win->programPanel();
  iProgramEditor* tree = pp->tree();
  // two elements from the toolbox's menu entries (as a click on its buttons adds them)
  tree->setCurrentItem(tree->topLevelItem(1));   // prog_code
  TypeDef* us_t = TypeDef::FindGlobalTypeName("UserScript");
  ASSERT_NE(us_t, nullptr);
  auto* a = dynamic_cast<UserScript*>(tree->AddAtCurrent(us_t));
  ASSERT_NE(a, nullptr);
  auto* b = dynamic_cast<UserScript*>(tree->AddAtCurrent(us_t));   // after the new current one
  ASSERT_NE(b, nullptr);
  a->script = "int first_line = 1;";
  b->script = "int second_line = 2;";
  ASSERT_EQ(prog->prog_code.size, 2);
  EXPECT_EQ(prog->prog_code.FastEl(0), a);
  EXPECT_EQ(prog->prog_code.FastEl(1), b);

  // picking an element shows its members in the panel below the tree
  tree->setCurrentItem(tree->FindItem(a));
  EXPECT_EQ(pp->elementEditor()->Base(), a);
  // moved down, then deleted
  ASSERT_TRUE(pp->MoveCurrent(1));
  EXPECT_EQ(prog->prog_code.FastEl(1), a);
  EXPECT_FALSE(pp->MoveCurrent(1));   // already last
  EXPECT_EQ(pp->elementEditor()->Base(), a);
  pp->Refresh();
  const QString txt = pp->scriptText();
  EXPECT_LT(txt.indexOf("second_line"), txt.indexOf("first_line")) << txt.toStdString();
  EXPECT_GE(txt.indexOf("second_line"), 0) << txt.toStdString();
  ASSERT_TRUE(pp->DeleteCurrent());
  ASSERT_EQ(prog->prog_code.size, 1);
  EXPECT_EQ(prog->prog_code.FastEl(0), b);
  EXPECT_EQ(pp->elementEditor()->Base(), nullptr);
  // on a list there is no element to delete or move
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_FALSE(pp->DeleteCurrent());
  EXPECT_FALSE(pp->MoveCurrent(-1));
  // the program goes: the panel lets go of it (the browser may pick another program)
  const Program* was = prog;
  taSmartRef gone;
  gone.set(prog);
  bp->programs.RemoveEl_(prog);
  QApplication::processEvents();
  ASSERT_EQ(gone.ptr(), nullptr);
  EXPECT_NE(pp->program(), was);
  EXPECT_NE(tree->program(), was);
}

}  // namespace
