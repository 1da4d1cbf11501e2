// Report dialogs of a GUI run: Confirm and Choice answer from the button pressed, a question
// closed with Escape or the window's close button is a cancel, and waits for its answer while
// a quit waits for the window's loop; Busy shows the busy cursor;
// the object chooser; the scripted dialog's widgets and button URLs.
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QtTest>

#include "Network.h"
#include "Program.h"
#include "UserScript.h"
#include "WtInitPrompt.h"
#include "iDialogObjChooser.h"
#include "iDialogSink.h"
#include "taGuiDialog.h"
#include "taiMiscCore.h"

namespace {

// the dialog sink for the length of a test
struct SinkFixture : guitest::RootFixture {
  iDialogSink sink;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::SetMsgSink(&sink);
    taMisc::gui_active = true;
  }
  void TearDown() override {
    taMisc::SetMsgSink(nullptr);
    RootFixture::TearDown();
  }
};

void press(QWidget* w, const QString& label) {
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->text() == label) { b->click(); return; }
  ADD_FAILURE() << "no button " << label.toStdString();
}

TEST_F(SinkFixture, ConfirmAndChoiceAnswerFromTheButtonPressed) {
  struct Case { const char* press; bool confirm; };
  for (const Case& c : {Case{"Ok", true}, Case{"Cancel", false}}) {
    guitest::WhenModal("", [&](QWidget* w) { press(w, c.press); });
    EXPECT_EQ(taMisc::Confirm("Remove the layer?"), c.confirm) << c.press;
  }
  guitest::WhenModal("", [](QWidget* w) { press(w, "Later"); });
  EXPECT_EQ(taMisc::Choice("Save now?", "Yes", "Later", "Never"), 1);
  guitest::WhenModal("", [](QWidget* w) {
    EXPECT_TRUE(static_cast<QMessageBox*>(w)->text().contains("Save now?"));
    press(w, "Never");
  });
  EXPECT_EQ(taMisc::Choice("Save now?", "Yes", "Later", "Never"), 2);
}

TEST_F(SinkFixture, AQuestionClosedWithoutAnswerIsACancel) {
  guitest::WhenModal("", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(taMisc::Confirm("Remove the layer?"));
  guitest::WhenModal("", [](QWidget* w) { w->close(); });
  EXPECT_FALSE(taMisc::Confirm("Remove the layer?"));
  guitest::WhenModal("", [](QWidget* w) { w->close(); });
  EXPECT_EQ(taMisc::Choice("Init weights?", "Init", "Skip"), 1);
}

// a quit asked for while the window's event loop does not run (a project loaded as a batch run
// loads it, a start-up script) waits for that loop: a question asked meanwhile still waits
// for its answer instead of closing at once
TEST_F(SinkFixture, AQuitAskedBeforeTheWindowsLoopLeavesQuestionsWaitingForTheirAnswer) {
  taiMiscCore::Quit(taiMiscCore::CO_NO_PROMPT);
  QTest::qWait(20);
  guitest::WhenModal("", [](QWidget* w) { press(w, "Later"); });
  EXPECT_EQ(taMisc::Choice("Save now?", "Yes", "Later", "Never"), 1);
  EXPECT_TRUE(taiMiscCore::quitting());
  taiMiscCore::ResetQuit();
}

TEST_F(SinkFixture, ErrorsAreMessageBoxesAndBusyShowsTheBusyCursor) {
  guitest::WhenModal("Error", [](QWidget* w) {
    EXPECT_TRUE(static_cast<QMessageBox*>(w)->text().contains("layer Input has no units"));
    press(w, "OK");
  });
  taMisc::Error("layer Input has no units");
  QApplication::processEvents();   // (the box of an operation comes once it has ended)
  taMisc::Busy(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  taMisc::Busy(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SinkFixture, TheObjectChooserBehindBrowse) {
  Network* a = prj->GetNewNetwork();
  a->SetName("alpha");
  Network* b = prj->GetNewNetwork();
  b->SetName("beta");
  {
    iDialogObjChooser dlg(prj, Network::StatTypeDef(), "Choose Network");
    ASSERT_TRUE(dlg.SelectByName("beta"));
    dlg.accept();
    EXPECT_EQ(dlg.chosen(), b);
    iDialogObjChooser no(prj, Network::StatTypeDef(), "Choose Network");
    EXPECT_FALSE(no.SelectByName("networks"));   // a group is not a network
  }
  // Browse from the root's path: chosen, or null when cancelled
  guitest::WhenModal("Browse for Object", [](QWidget* w) {
    auto* d = static_cast<iDialogObjChooser*>(w);
    ASSERT_TRUE(d->SelectByName("alpha"));
    d->accept();
  });
  EXPECT_EQ(root->Browse(prj->GetPath().chars()), a);
  guitest::WhenModal("Browse for Object", [](QWidget* w) { w->close(); });
  EXPECT_EQ(root->Browse(""), nullptr);
}

TEST_F(SinkFixture, ScriptedDialogBindsItsFieldsAndRunsItsButtons) {
  Network* net = prj->GetNewNetwork();
  net->SetName("target");
  int n = 2;
  NetworkRef ref;
  taGuiDialog dlg;
  dlg.win_title = "Scripted";
  dlg.AddWidget("main");
  dlg.AddVBoxLayout("mainv", "", "main");
  dlg.AddIntField(&n, "n", "main", "mainv", "tooltip=how many;");
  dlg.AddObjectPtr(&ref, Network::StatTypeDef(), "Network", "main", "mainv");
  // the button's action resolves through the root: a path and an operation without arguments
  dlg.AddPushButton("init", "main", "mainv", "obj.Init_Weights()", "label=Init;");
  dlg.FixAllUrl("obj.", net->GetPath());

  guitest::WhenModal("Scripted", [&](QWidget* w) {
    auto* sb = w->findChild<QSpinBox*>("n");
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->value(), 2);
    EXPECT_TRUE(sb->toolTip().contains("how many"));
    sb->setValue(5);
    auto* cb = w->findChild<QComboBox*>("Network");
    ASSERT_NE(cb, nullptr);
    cb->setCurrentIndex(cb->findText("target"));
    press(w, "OK");
  });
  EXPECT_EQ(dlg.PostDialog(true), 1);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(ref.ptr(), net);

  guitest::WhenModal("Scripted", [&](QWidget* w) {
    w->findChild<QSpinBox*>("n")->setValue(9);
    w->close();   // the window's close button: a cancel, nothing written
  });
  EXPECT_EQ(dlg.PostDialog(true), 0);
  EXPECT_EQ(n, 5);

  // URLs that are not an object's argument-free operation are refused
  taMsgCapture cap;
  EXPECT_FALSE(taGuiDialog::CallUrl(net->GetPath() + ".NoSuchThing()"));
  EXPECT_FALSE(taGuiDialog::CallUrl(".no.such.path.Build()"));
  EXPECT_FALSE(taGuiDialog::CallUrl(net->GetPath() + ".SetUnitNamesFromDataTable()"));
  EXPECT_EQ(cap.errors(), 3);
  EXPECT_TRUE(taGuiDialog::CallUrl(net->GetPath() + ".Build()"));
}

}  // namespace

namespace {

// the weight-initialisation prompt of a training program, as the user meets it
TEST_F(SinkFixture, WeightInitPromptAsksOnlyATrainedNetwork) {
  struct Case { int epoch; const char* press; bool runs; bool asked; };
  const Case cases[] = {{0, "", true, false}, {3, "No", false, true}, {3, "Yes", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "epoch " << c.epoch << " " << c.press);
    Network* net = prj->GetNewNetwork();
    net->epoch = c.epoch;
    auto* prog = static_cast<Program*>(prj->programs.New(1, Program::StatTypeDef()));
    prog->args.New(1, nullptr, "network")->SetObject(net);
    prog->vars.New(1, nullptr, "ran")->SetBool(false);
    auto* wp = static_cast<WtInitPrompt*>(prog->prog_code.New(1, WtInitPrompt::StatTypeDef()));
    static_cast<UserScript*>(wp->yes_code.New(1, UserScript::StatTypeDef()))->script = "ran = true;";
    bool asked = false;
    if (*c.press)
      guitest::WhenModal("", [&](QWidget* w) {
        asked = static_cast<QMessageBox*>(w)->text().contains("Initialize Network Weights");
        press(w, c.press);
      });
    EXPECT_EQ(prog->Run(), Program::RV_OK);
    EXPECT_EQ(prog->GetVar("ran").toBool(), c.runs);
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace
