// Starting a model in the window: File > New Project of each family, its standard train
// program run from its panel's Run button; the message pane; what a close or quit asks.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest/QtTest>

#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
#include "Program.h"
#include "Program_Group.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "UserScript.h"
#include "iDialogSink.h"
#include "iMainWindow.h"
#include "iMessagePane.h"
#include "iPropertyEditor.h"
#include "taiMisc.h"

#include <filesystem>
#include <unistd.h>

namespace {

struct NewProjectTest : guitest::WindowFixture {
  void SetUp() override {
    WindowFixture::SetUp();
    root->projects.RemoveIdx(0);   // the window starts with none
    prj = nullptr;
    QApplication::processEvents();
  }
  TypeDef* Type(const char* nm) {
    for (TypeDef* td : win->ProjectTypes())
      if (td->name == nm) return td;
    return TypeDef::FindGlobalTypeName(nm);   // a type the menu does not offer (the plain base)
  }
  void Shot(const std::string& nm) {
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/" + nm)));
  }
};

using guitest::FillTask;

TEST_F(NewProjectTest, FileNewProjectOffersTheFamiliesOnly) {
  std::vector<taString> names;
  for (TypeDef* td : win->ProjectTypes()) names.push_back(td->name);
  for (const char* fam : {"BpProject", "CsProject", "LeabraProject", "SoProject"})
    EXPECT_NE(std::find(names.begin(), names.end(), taString(fam)), names.end()) << fam;
  // their virtual base ("do not create one of these") cannot be made from the menu
  EXPECT_EQ(std::find(names.begin(), names.end(), taString("ProjectBase")), names.end());

  // through the dialog: every type offered has its standard set-up
  guitest::WhenModal("New Project", [](QWidget* dlg) {
    auto* types = dlg->findChild<QListWidget*>("ProjectTypes");
    auto* std_setup = dlg->findChild<QCheckBox*>("StdSetup");
    for (int i = types->count() - 1; i >= 0; --i) {
      types->setCurrentRow(i);
      EXPECT_FALSE(types->item(i)->text().contains("do not create")) << types->item(i)->text().toStdString();
      EXPECT_TRUE(std_setup->isEnabled()) << types->item(i)->text().toStdString();
    }
    EXPECT_TRUE(std_setup->isEnabled());
    dlg->findChild<QLineEdit*>("ProjectName")->setText("FromTheDialog");
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  win->fileNewProject();
  ASSERT_EQ(root->projects.size, 1);
  auto* made = static_cast<ProjectBase*>(root->projects.FastEl(0));
  EXPECT_EQ(made->name, taString("FromTheDialog"));
  EXPECT_EQ(made->networks.leaves, 1);
  EXPECT_EQ(win->CurrentProject(), made);

  // the plain base made by a caller: an empty project, no question and no error
  taMsgCapture cap;
  auto* plain = static_cast<ProjectBase*>(win->NewProject(Type("ProjectBase"), "Plain", true));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->networks.leaves, 0);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

TEST_F(NewProjectTest, EachFamilysNewProjectLearnsItsTaskFromTheTrainPanelsRun) {
  const struct {
    const char* type;
    const char* train;
    float off, on;
    bool has_error;   // a self-organizing network has no target to err from
  } cases[] = {
      {"LeabraProject", "LeabraTrain", 0.0f, 1.0f, true},
      {"BpProject", "BpTrain", 0.0f, 1.0f, true},
      {"CsProject", "CsTrain", -0.9f, 0.9f, true},
      {"SoProject", "SoTrain", 0.0f, 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    taMsgCapture cap;
    auto* p = static_cast<ProjectBase*>(win->NewProject(Type(c.type), "", true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    // a connected standard network, its tables and its programs
    ASSERT_EQ(p->networks.leaves, 1);
    Network* net = p->networks.Leaf(0);
    ASSERT_EQ(net->layers.leaves, 3);
    EXPECT_EQ(net->layers.Leaf(0)->name, taString("Input"));
    EXPECT_EQ(net->layers.Leaf(2)->name, taString("Output"));
    EXPECT_EQ(net->layers.Leaf(1)->projections.size, 1);
    EXPECT_EQ(net->layers.Leaf(2)->projections.size, 1);
    EXPECT_GT(net->n_cons, 0);
    auto* in = static_cast<DataTable*>(p->data.FindLeafName_("StdInputData"));
    auto* epc = static_cast<DataTable*>(p->data.FindLeafName_("EpochOutputData"));
    ASSERT_NE(in, nullptr);
    ASSERT_NE(epc, nullptr);
    auto* train = static_cast<Program*>(p->programs.FindLeafName_(c.train));
    ASSERT_NE(train, nullptr);
    FillTask(in, c.off, c.on);
    ASSERT_TRUE(train->SetVar("max_epoch", 30));

    // the user picks the train program and presses Run on its panel
    ASSERT_TRUE(win->SelectObject(train));
    QPushButton* run = win->editor()->MethodButton("Run");
    ASSERT_NE(run, nullptr);
    run->click();
    QApplication::processEvents();
    EXPECT_EQ(train->ret_val, Program::RV_OK) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    ASSERT_GT(epc->rows, 1);
    EXPECT_FALSE(net->weights_fresh);
    if (c.has_error) {
      EXPECT_LT(epc->GetValAsFloat("sum_sse", -1), epc->GetValAsFloat("sum_sse", 0));
    }
    if (taString(c.type) == "LeabraProject") Shot("new_project_leabra_trained.png");
  }
}

// the train program's Init empties the epoch table, so that a second run's curve is not drawn
// onto the first: asked in a question box when the table holds rows, "No" keeping them
TEST_F(NewProjectTest, TheTrainProgramsInitAsksBeforeItEmptiesTheEpochTable) {
  auto* p = static_cast<ProjectBase*>(win->NewProject(Type("LeabraProject"), "Curves", true));
  ASSERT_NE(p, nullptr);
  auto* in = static_cast<DataTable*>(p->data.FindLeafName_("StdInputData"));
  auto* epc = static_cast<DataTable*>(p->data.FindLeafName_("EpochOutputData"));
  auto* train = static_cast<Program*>(p->programs.FindLeafName_("LeabraTrain"));
  ASSERT_TRUE(in && epc && train);
  FillTask(in, 0.0f, 1.0f);
  ASSERT_TRUE(train->SetVar("max_epoch", 2));
  ASSERT_TRUE(train->SetVar("stop_err", -1));
  QApplication::processEvents();
  ASSERT_TRUE(win->SelectObject(train));
  QPushButton* init = win->editor()->MethodButton("Init");
  QPushButton* run = win->editor()->MethodButton("Run");
  ASSERT_TRUE(init && run);

  // every question box answered while a step runs: the answer by what it asks
  iDialogSink sink;
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&sink);
  std::vector<QString> asked;
  QString weights_answer, table_answer;
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    asked.push_back(box->text());
    if (box->text().contains("clear the epoch output table")) {
      EXPECT_TRUE(box->grab().save(QString::fromStdString(guitest::shot_dir + "/init_epoch_table_question.png")));
    }
    const QString answer = box->text().contains("Initialize Network Weights") ? weights_answer : table_answer;
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == answer) b->click();
  });
  answerer.start();
  struct Step {
    const char* what;
    QPushButton* button;
    const char* weights;   // the answers given
    const char* table;
    std::vector<const char*> questions;   // what is asked, in order
    int rows;                             // -1: the rows the table had
  };
  const Step steps[] = {
      // a new network and an empty table: nothing to ask
      {"first run", run, "", "", {}, 2},
      // trained, with rows: both questions; "No" keeps the weights and the rows
      {"init, no", init, "No", "No", {"Initialize Network Weights", "clear the epoch output table"}, -1},
      {"init, weights yes, table no", init, "Yes", "No", {"Initialize Network Weights", "clear the epoch output table"}, -1},
      {"init, table yes", init, "", "Yes", {"clear the epoch output table"}, 0},
      // an empty table is nothing to ask about
      {"init on an empty table", init, "", "", {}, 0},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    asked.clear();
    weights_answer = st.weights;
    table_answer = st.table;
    const int rows = epc->rows;
    st.button->click();
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), st.questions.size());
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_TRUE(asked[i].contains(st.questions[i])) << asked[i].toStdString();
    EXPECT_EQ(epc->rows, st.rows < 0 ? rows : st.rows);
    EXPECT_EQ(train->ret_val, Program::RV_OK);
  }
  EXPECT_GT(epc->cols(), 0);   // the columns stay for the next run
  answerer.stop();
  taMisc::SetMsgSink(prev);
}

TEST_F(NewProjectTest, TheMessagePaneKeepsEveryReportWithItsTime) {
  auto* dock = win->findChild<QDockWidget*>("MessageDock");
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(win->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
  auto* p = static_cast<ProjectBase*>(win->NewProject(Type("ProjectBase"), "Msgs", false));
  Program* prog = p->GetNewProgram("Reporter");
  static_cast<UserScript*>(prog->prog_code.New(1, UserScript::StatTypeDef()))->script =
      "taMisc::Info(\"starting\"); taMisc::Error(\"the input table has no rows\");";

  // as in a GUI session: errors in a box as well, infos in the status bar
  iDialogSink sink;
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&sink);
  bool boxed = false;
  guitest::WhenModal("Error", [&boxed](QWidget* box) {
    boxed = true;
    static_cast<QMessageBox*>(box)->accept();
  });
  prog->Run();
  QApplication::processEvents();
  taMisc::SetMsgSink(prev);
  EXPECT_TRUE(boxed);
  const QString txt = win->messages()->text();
  EXPECT_TRUE(txt.contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d  Info: starting"))) << txt.toStdString();
  EXPECT_TRUE(txt.contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d  Error: the input table has no rows"))) << txt.toStdString();
  Shot("message_pane.png");
  win->messages()->Clear();
  EXPECT_EQ(win->messages()->count(), 0);
}

// a script run from the command line runs before the window opens: the pane made then shows
// the reports it made
TEST(MessagePaneHeld, ReportsMadeBeforeTheWindowOpensAreInItsPane) {
  iMainWindow* saved = taiMisc::main_window;
  taiMisc::main_window = nullptr;
  {
    iDialogSink sink;
    taMsgSink* prev = taMisc::GetMsgSink();
    taMisc::SetMsgSink(&sink);
    taMisc::Info("trained to epoch", taString(17));
    taMisc::SetMsgSink(prev);
  }
  iMessagePane pane;
  EXPECT_TRUE(pane.text().contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d  Info: trained to epoch 17"))) << pane.text().toStdString();
  iMessagePane next;   // shown once
  EXPECT_EQ(next.count(), 0);
  taiMisc::main_window = saved;
}

// a close or quit asks only when a project differs from its file
TEST_F(NewProjectTest, OnlyChangesNotSavedAreAskedAbout) {
  auto* p = static_cast<ProjectBase*>(win->NewProject(Type("BpProject"), "Keep", true));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(iMainWindow::IsUnsaved(p));   // never saved
  const std::filesystem::path f = std::filesystem::path(::testing::TempDir()) / ("keep_" + std::to_string(getpid()) + ".proj");
  ASSERT_TRUE(win->SaveProject(p, taString(f.string().c_str())));
  EXPECT_FALSE(iMainWindow::IsUnsaved(p));
  int asked = 0;
  {
    taMsgCapture cap;
    cap.choice_default = 1;   // "Cancel": the window stays
    win->close();
    asked = (int)cap.questions.size();
  }
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(win->isVisible());   // right after a save, quit asks nothing
  win->show();
  p->networks.Leaf(0)->SetName("Renamed");
  EXPECT_TRUE(iMainWindow::IsUnsaved(p));
  {
    taMsgCapture cap;
    cap.choice_default = 1;
    win->close();
    ASSERT_EQ(cap.questions.size(), 1u);
    EXPECT_TRUE(cap.questions[0].contains("Keep"));
  }
  EXPECT_TRUE(win->isVisible());
  std::filesystem::remove(f);
}

TEST_F(NewProjectTest, HelpOpensTheScriptReference) {
  ASSERT_FALSE(iMainWindow::ReferenceDir().empty());
  auto* p = static_cast<ProjectBase*>(win->NewProject(Type("LeabraProject"), "", true));
  win->SelectObject(p->networks.Leaf(0));
  win->helpReference();
  auto* text = win->findChild<QTextBrowser*>("ReferenceText");
  ASSERT_NE(text, nullptr);
  // the page of the selected object's type
  EXPECT_TRUE(text->source().path().endsWith("/LeabraNetwork.md")) << text->source().toString().toStdString();
  EXPECT_TRUE(text->toPlainText().contains("LeabraNetwork"));
  QTest::qWait(50);
  EXPECT_TRUE(text->window()->grab().save(QString::fromStdString(guitest::shot_dir + "/script_reference.png")));
}

}  // namespace
