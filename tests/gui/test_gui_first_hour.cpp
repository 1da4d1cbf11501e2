// What a researcher meets in the window in a first hour, where it went wrong once: a program's
// panel follows runs started anywhere else (its property panel's buttons, a script); the
// network viewer's picture keeps the colours of see-through units.
#include "gui_fixture.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QtTest>

#include "Layer.h"
#include "NetView.h"
#include "Network.h"
#include "Program.h"
#include "T3ExaminerViewer.h"
#include "T3Panel.h"
#include "T3RenderArea.h"
#include "Unit.h"
#include "iT3Panel.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "UserScript.h"
#include "iMainWindow.h"
#include "iProgramPanel.h"
#include "iPropertyEditor.h"

namespace {
struct FirstHourTest : guitest::WindowFixture {
  std::string State() { return win->programPanel()->runState().toStdString(); }
};
}  // namespace

TEST_F(FirstHourTest, TheProgramPanelFollowsARunStartedElsewhere) {
  Program* prog = prj->GetNewProgram("Counter");
  prog->vars.New(1, nullptr, "n")->SetInt(0);
  static_cast<UserScript*>(prog->prog_code.New(1, UserScript::StatTypeDef()))->script = "n = n + 1;";
  ASSERT_TRUE(win->SelectObject(prog));
  QApplication::processEvents();
  ASSERT_EQ(State(), "not initialised: Init first (Run does it too)");

  // as the property panel's Run button or a script calls it
  struct Case {
    const char* what;
    int (Program::*call)();
    const char* state;
  } cases[] = {
      {"Init", &Program::Init, "done: ready to run"},
      {"Run", &Program::Run, "done: ready to run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prog->run_state = Program::NOT_INIT;
    prog->SigEmit(SLS_ITEM_UPDATED_ND);
    QApplication::processEvents();
    ASSERT_EQ(State(), "not initialised: Init first (Run does it too)");
    EXPECT_EQ((prog->*c.call)(), Program::RV_OK);
    QApplication::processEvents();
    EXPECT_EQ(State(), c.state);
  }
  EXPECT_EQ(prog->GetVar("n").toInt(), 1);

  // through the Properties tab's own button
  prog->run_state = Program::NOT_INIT;
  win->EditObject(prog);
  QPushButton* run = win->editor()->MethodButton("Run");
  ASSERT_NE(run, nullptr);
  run->click();
  QApplication::processEvents();
  EXPECT_EQ(State(), "done: ready to run");
  EXPECT_EQ(prog->GetVar("n").toInt(), 2);
}

TEST_F(FirstHourTest, TheNetworkViewerKeepsTheColoursOfSeeThroughUnits) {
  // units of low value are drawn see-through (the view's default transparency); blended into
  // the window's picture they left its alpha below 1, and the picture, composed as
  // premultiplied, showed the tops of such units in other colours (pink as cyan, red as teal)
  Network* net = prj->GetNewNetwork();
  net->layers.SetSize(1);
  Layer* l = net->layers.Leaf(0);
  l->SetLayerUnitGeom(5, 1);
  net->Build();
  for (int u = 0; u < 5; ++u) l->units.Leaf(u)->act = u * 0.25f;
  NetView* nv = net->FindMakeView();
  ASSERT_NE(nv, nullptr);
  ASSERT_GT(nv->view_params.unit_trans, 0.0f);
  nv->SelectVar("act");
  nv->UpdateDisplay();
  win->ShowFrames();
  auto* panel = dynamic_cast<iT3Panel*>(nv->GetFrame()->widget());
  ASSERT_NE(panel, nullptr);
  QTabWidget* tabs = win->centerTabs();
  tabs->setCurrentIndex(tabs->indexOf(panel));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  QTest::qWait(50);
  // the scale's upper half runs from grey through pink, red and orange to yellow: nothing in
  // the picture is far greener or bluer than it is red
  const QImage img = panel->grab().toImage();
  ASSERT_FALSE(img.isNull());
  int cold = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width() * 6 / 10; ++x) {   // the viewer, left of the view's panel
      const QRgb p = img.pixel(x, y);
      cold += std::max(qGreen(p), qBlue(p)) - qRed(p) > 80;
    }
  EXPECT_EQ(cold, 0);
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/first_hour_units.png"));
}

TEST_F(FirstHourTest, EditUndoNamesTheWizardsStepWithoutItsNote) {
  // File > New Project: the wizard's last record is the Edit menu's first undo step
  ProjectBase* p = static_cast<ProjectBase*>(win->NewProject(TypeDef::FindGlobalTypeName("BpProject"), "Undoable", true));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(win->SelectObject(p));
  QApplication::processEvents();
  ASSERT_TRUE(p->undo_mgr.UndoText().contains(" -- actually saves network specifically")) << p->undo_mgr.UndoText();
  const QString txt = win->undoAction()->text();
  EXPECT_EQ(txt.toStdString(), ("&Undo " + p->undo_mgr.UndoText().before(" -- ")).str());
  EXPECT_TRUE(txt.startsWith("&Undo Wizard::")) << txt.toStdString();
}
