// What a researcher meets in the window in a first hour, where it went wrong once: a program's
// panel follows runs started anywhere else (its property panel's buttons, a script).
#include "gui_fixture.h"

#include <QPushButton>
#include <QtTest/QtTest>

#include "Program.h"
#include "ProjectBase.h"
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
