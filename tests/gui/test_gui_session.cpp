// A user's first session in the main window, as a researcher runs it: a project made and saved
// by a batch run is opened; the network, its input table and its epoch table are viewed; the
// wizard's buttons make a new network; the training program runs from its buttons; the project
// is saved, reopens as saved, and the window quits. Nothing warns, and every view draws.
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollArea>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <vector>

#include "DataTable.h"
#include "Layer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraWizard.h"
#include "Program.h"
#include "ScriptPrjnSpec.h"
#include "T3Panel.h"
#include "iBrowserNode.h"
#include "iDialogSink.h"
#include "iDataTablePanel.h"
#include "iMainWindow.h"
#include "iProgramPanel.h"
#include "iObjectBrowser.h"
#include "iPropertyEditor.h"
#include "iT3Panel.h"
#include "taFiler.h"
#include "taMsgSink.h"
#include "taiMisc.h"

namespace {

void press(QWidget* w, const QString& name_or_label) {
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->objectName() == name_or_label || b->text().remove('&') == name_or_label) {
      b->click();
      return;
    }
  ADD_FAILURE() << "no button " << name_or_label.toStdString() << " in " << w->windowTitle().toStdString();
}

// share of pixels that differ from the image's corner colour: a view that drew nothing is 0
double Drawn(const QImage& img) {
  if (img.isNull() || img.width() < 2) return 0;
  const QRgb bg = img.pixel(1, 1);
  long n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
  return double(n) / (img.width() * img.height());
}

struct SessionTest : guitest::RootFixture {
  QTemporaryDir dir;
  taString file;
  iMainWindow* win = nullptr;
  iMainWindow* old_win = nullptr;

  // what a batch run leaves: a Leabra project by the wizard, trained for nothing yet, saved
  void SetUp() override {
    RootFixture::SetUp();
    root->projects.RemoveEl(prj);
    taMisc::gui_active = false;
    auto* lp = static_cast<LeabraProject*>(root->projects.New(1, LeabraProject::StatTypeDef()));
    lp->SetName("Batch");
    auto* wiz = static_cast<LeabraWizard*>(lp->wizards.FastEl(0));
    ASSERT_TRUE(wiz->StdNetwork());
    auto* net = static_cast<Network*>(lp->networks.FastEl(0));
    static_cast<Layer*>(net->layers.Leaf(1))->ConnectFrom(static_cast<Layer*>(net->layers.Leaf(0)));
    static_cast<Layer*>(net->layers.Leaf(2))->ConnectFrom(static_cast<Layer*>(net->layers.Leaf(1)));
    net->Build();
    ASSERT_TRUE(wiz->StdData(net, nullptr, 4));
    auto* pats = static_cast<DataTable*>(lp->data.FindLeafName_("StdInputData"));
    for (int p = 0; p < 4; ++p) {   // one unit on per pattern, in and out
      pats->SetValAsFloatM(1.0f, "Input", p, p);
      pats->SetValAsFloatM(1.0f, "Output", p, 3 - p);
    }
    net->SetNetFlag(Network::SAVE_UNITS);
    ASSERT_TRUE(wiz->StdProgs());
    file = taString(dir.path().toStdString()) + "/batch.proj";
    ASSERT_TRUE(lp->SaveAs(file));
    root->projects.RemoveEl(lp);
    prj = nullptr;
    taMisc::gui_active = true;
    win = new iMainWindow(root);
    old_win = taiMisc::main_window;
    taiMisc::main_window = win;
    win->resize(1400, 900);
    win->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    taiMisc::main_window = old_win;
    delete win;
    RootFixture::TearDown();
  }
  iPropertyEditor* Edit(taBase* obj) {
    EXPECT_TRUE(win->SelectObject(obj));
    return win->editor();
  }
  QPushButton* Button(taBase* obj, const char* meth) {
    QPushButton* b = Edit(obj)->MethodButton(meth);
    EXPECT_NE(b, nullptr) << meth << " of " << obj->GetTypeDef()->name;
    return b;
  }
  // the tabs that show frames (not an object's panels)
  int FrameTabs() const {
    int n = 0;
    for (int i = 0; i < win->centerTabs()->count(); ++i) n += dynamic_cast<iT3Panel*>(win->centerTabs()->widget(i)) != nullptr;
    return n;
  }
  // the current tab, drawn: the share of it that is not background
  double CurrentTabDrawn(const char* shot) {
    QTest::qWait(50);
    QWidget* w = win->centerTabs()->currentWidget();
    QImage img = w->grab().toImage();
    img.save(QString::fromStdString(guitest::shot_dir + "/" + shot));
    return Drawn(img);
  }
};

TEST_F(SessionTest, OpenViewBuildRunSaveAndQuit) {
  taMsgCapture msgs;
  {
    // a file that is no project: one error that names it, nothing opened
    taMsgCapture bad;
    const taString junk = taString(dir.path().toStdString()) + "/notes.proj";
    QFile f(QString::fromStdString(junk.str()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are my notes, not a project\n");
    f.close();
    EXPECT_FALSE(win->OpenProject(junk));
    EXPECT_EQ(root->projects.size, 0);
    EXPECT_EQ(bad.errors(), 1);
    EXPECT_TRUE(bad.Last(2).contains("notes.proj")) << bad.Last(2);
  }
  ASSERT_TRUE(win->OpenProject(file));
  const int browser_w = win->browser()->width();
  ASSERT_EQ(root->projects.size, 1);
  auto* lp = static_cast<LeabraProject*>(root->projects.FastEl(0));
  EXPECT_EQ(win->browser()->SelectedObject(), lp);
  EXPECT_EQ(win->editor()->Base(), lp);
  auto* net = static_cast<Network*>(lp->networks.FastEl(0));
  auto* inputs = static_cast<DataTable*>(lp->data.FindLeafName_("StdInputData"));
  auto* epochs = static_cast<DataTable*>(lp->data.FindLeafName_("EpochOutputData"));
  ASSERT_TRUE(net && inputs && epochs);

  // the network view, from the network's button; an empty frame argument makes a new frame
  const int tabs0 = FrameTabs();
  if (QPushButton* b = Button(net, "NewView")) {
    guitest::WhenModal("NewView", [](QWidget* w) { press(w, "OK"); });
    b->click();
  }
  EXPECT_EQ(FrameTabs(), tabs0 + 1);
  EXPECT_GT(CurrentTabDrawn("session_netview.png"), 0.02);
  // its variable buttons keep their whole names (the row scrolls), and the docks their room
  auto* dyn = win->centerTabs()->currentWidget()->findChild<QScrollArea*>("DynButtons");
  ASSERT_NE(dyn, nullptr);
  const QList<QToolButton*> vars = dyn->widget()->findChildren<QToolButton*>();
  EXPECT_GT(vars.size(), 10);
  for (QToolButton* b : vars) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  QTest::qWait(20);
  EXPECT_GE(win->browser()->width(), browser_w - 10);

  // the input patterns as a grid, the epoch table as a graph
  if (QPushButton* b = Button(inputs, "FindMakeGridView")) {
    guitest::WhenModal("FindMakeGridView", [](QWidget* w) { press(w, "OK"); });
    b->click();
  }
  EXPECT_EQ(FrameTabs(), tabs0 + 2);
  EXPECT_GT(CurrentTabDrawn("session_grid.png"), 0.02);
  if (QPushButton* b = Button(epochs, "FindMakeGraphView")) {
    guitest::WhenModal("FindMakeGraphView", [](QWidget* w) { press(w, "OK"); });
    b->click();
  }
  EXPECT_EQ(FrameTabs(), tabs0 + 3);

  // the wizard's network dialog makes a second network of the default layers
  auto* wiz = static_cast<LeabraWizard*>(lp->wizards.FastEl(0));
  if (QPushButton* b = Button(wiz, "StdNetwork")) {
    QTest::qWait(20);
    EXPECT_LE(win->width(), 1400);   // the wizard's buttons wrap
    guitest::WhenModal("Step 1 of 2", [](QWidget* w) {
      press(w, "NewNetwork");
      guitest::WhenModal("Step 2 of 2", [](QWidget* w2) { press(w2, "OK"); });
      press(w, "OK");
    });
    b->click();
  }
  ASSERT_EQ(lp->networks.size, 2);
  EXPECT_EQ(static_cast<Network*>(lp->networks.FastEl(1))->layers.leaves, 3);

  // training from the program's buttons, three epochs
  auto* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  ASSERT_NE(train, nullptr);
  train->SetVar("max_epoch", Variant(3));
  if (QPushButton* b = Button(train, "Init")) b->click();
  taMisc::interactive = true;   // as in the window a user sits at (Init above would ask)
  if (QPushButton* b = Button(train, "Run")) b->click();
  taMisc::interactive = false;
  EXPECT_EQ(net->epoch, 3);
  EXPECT_EQ(epochs->rows, 3);
  // three epochs do not reach the criterion: the run's one warning says so, and the window
  // gets no progress lines (those are for batch runs)
  EXPECT_EQ(msgs.warnings(), 1);
  EXPECT_TRUE(msgs.Last(1).contains("LeabraTrain: stopped at max_epoch 3 without reaching the stopping criterion")) << msgs.Last(1);
  EXPECT_FALSE(msgs.Contains("epoch 0 sse"));
  // the graph follows the rows once the window is idle
  win->centerTabs()->setCurrentWidget(static_cast<T3Panel*>(lp->viewers.SafeEl(2))->widget());
  EXPECT_GT(CurrentTabDrawn("session_graph.png"), 0.02);

  // picked in the browser while a view is in front, each object's panel comes forward, and
  // no panel (a wizard's many buttons) widens the window past the screen
  for (taBase* o : std::vector<taBase*>{inputs, train, net, wiz, net->layers.Leaf(1), lp}) {
    SCOPED_TRACE(o->GetTypeDef()->name.chars());
    win->centerTabs()->setCurrentIndex(win->centerTabs()->count() - 1);
    win->browser()->setCurrentItem(static_cast<QTreeWidgetItem*>(win->browser()->FindNode(o)));
    QTest::qWait(20);
    EXPECT_EQ(win->editor()->Base(), o);
    // (a program's own panel: its variables and run buttons; a table's rows)
    QWidget* panel = o == train    ? static_cast<QWidget*>(win->programPanel())
                     : o == inputs ? static_cast<QWidget*>(win->dataPanel())
                                   : win->editor();
    EXPECT_EQ(win->centerTabs()->currentWidget(), panel);
    EXPECT_LE(win->width(), 1400);
  }
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/session_window.png"));

  // File > Save writes the file it came from; a fresh open has what was saved
  QAction* save = nullptr;
  for (QAction* a : win->menuBar()->actions()[0]->menu()->actions())
    if (a->text().remove('&').startsWith("Save Project") && !a->text().contains("As")) save = a;
  ASSERT_NE(save, nullptr);
  win->SelectObject(lp);
  save->trigger();
  EXPECT_EQ(msgs.errors(), 0) << msgs.Last(2);
  EXPECT_EQ(msgs.warnings(), 1) << msgs.Last(1);
  {
    auto* again = static_cast<ProjectBase*>(root->LoadProject(file));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->networks.size, 2);
    auto* ep2 = static_cast<DataTable*>(again->data.FindLeafName_("EpochOutputData"));
    ASSERT_NE(ep2, nullptr);
    EXPECT_EQ(ep2->rows, 3);
    root->projects.RemoveEl(again);
  }

  // right after the save quitting has nothing to ask, and the window goes
  const size_t asked = msgs.questions.size();
  win->close();
  EXPECT_FALSE(win->isVisible());
  EXPECT_EQ(msgs.questions.size(), asked) << msgs.questions.back();
  EXPECT_EQ(msgs.errors(), 0) << msgs.Last(2);
  EXPECT_EQ(msgs.warnings(), 1) << msgs.Last(1);
}

// a value in the file that does not fit its member: the project opens, and the error comes
// once it is there (not from the middle of the load)
TEST_F(SessionTest, BadValueInTheFileIsAnErrorAfterTheLoad) {
  std::string text;
  ASSERT_TRUE(taFiler::ReadFile(file, text, nullptr));
  const size_t at = text.find("kwta_pt = ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find(';', at) - at, "kwta_pt = abc");
  const taString bad = taString(dir.path().toStdString()) + "/bad.proj";
  QFile f(QString::fromStdString(bad.str()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.c_str());
  f.close();
  struct Sink : taMsgCapture {
    taRootBase* root = nullptr;
    int projects_at_error = -1;
    void Message(const taMessage& m) override {
      if (m.level == taMisc::MSG_ERROR) projects_at_error = root->projects.size;
      taMsgCapture::Message(m);
    }
  } sink;
  sink.root = root;
  ASSERT_TRUE(win->OpenProject(bad));
  ASSERT_EQ(sink.errors(), 1) << sink.Last(2);
  EXPECT_TRUE(sink.Last(2).contains("bad.proj: line")) << sink.Last(2);
  EXPECT_TRUE(sink.Last(2).contains("bad value \"abc\" for member kwta_pt")) << sink.Last(2);
  EXPECT_EQ(sink.projects_at_error, 1);
  EXPECT_EQ(root->projects.size, 1);
}

}  // namespace

// A stranger's project opened in the window: its auto-building network's projection script is
// its author's code. The window asks once first, naming it; Yes builds (the script runs), No
// or closing the question opens the project unbuilt. Its start-up program runs in neither.
struct OpenStrangersProject : guitest::RootFixture {};

TEST_F(OpenStrangersProject, AsksBeforeItsCodeRunsAndNoOpensItUnbuilt) {
  struct Case {
    const char* what;
    const char* press;   // the button, or "" to close the question with Escape
    bool built;
  } cases[] = {{"Yes", "Yes", true}, {"No", "No", false}, {"closed", "", false}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root->projects.RemoveAll();
    auto* src = static_cast<ProjectBase*>(root->projects.New(1));
    Network* net = src->GetNewNetwork();
    net->SetName("Net");
    net->auto_build = Network::AUTO_BUILD;
    net->layers.SetSize(2);
    net->layers.Leaf(0)->SetLayerUnitGeom(3, 1);
    net->layers.Leaf(1)->SetLayerUnitGeom(3, 1);
    net->layers.Leaf(1)->ConnectFrom(net->layers.Leaf(0));
    Projection* p = net->layers.Leaf(1)->projections.Leaf(0);
    p->spec.type = ScriptPrjnSpec::StatTypeDef();
    p->spec.GetSpecOfType(false);
    auto* sp = static_cast<ScriptPrjnSpec*>(p->spec.SPtr());
    sp->SetName("Wiring");
    sp->script_string =
        "for (int i = 0; i < 3; i++) {\n"
        "  Unit* ru = prjn->layer->units.Leaf(i);\n  Unit* su = prjn->from->units.Leaf(i);\n"
        "  ru->RecvConsPreAlloc(1, prjn);\n  su->SendConsPreAlloc(1, prjn);\n  ru->ConnectFrom(su, prjn);\n}\n";
    Program* start = src->GetNewProgram("AtStart");
    start->SetProgFlag(Program::STARTUP_RUN);
    const taString file = taString(dir.path().toStdString()) + "/stranger.proj";
    ASSERT_TRUE(src->SaveAs(file));
    root->projects.RemoveEl(src);

    iDialogSink sink;
    taMisc::SetMsgSink(&sink);
    iMainWindow* win = guitest::OpenMainWindow(root);
    const bool was_inter = taMisc::interactive;
    taMisc::interactive = true;   // a user at the window
    taString asked;
    int n_asked = 0;
    guitest::WhenModal("", [&](QWidget* w) {
      ++n_asked;
      asked = taString(static_cast<QMessageBox*>(w)->text().toStdString().c_str());
      if (*c.press == 'Y') w->grab().save(QString::fromStdString(guitest::shot_dir + "/open_strangers_project.png"));
      if (*c.press) press(w, c.press);
      else QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(win->OpenProject(file));
    taMisc::interactive = was_inter;
    EXPECT_EQ(n_asked, 1);
    EXPECT_TRUE(asked.contains("would run code of its own:\n  - the script typed in spec Wiring, connecting projection"))
        << asked;
    EXPECT_TRUE(asked.contains("A project file holds programs: open one from someone else as you would run their script."));
    ASSERT_EQ(root->projects.size, 1);
    auto* opened = static_cast<ProjectBase*>(root->projects.FastEl(0));
    Network* on = opened->networks.Leaf(0);
    EXPECT_EQ(on->n_units, c.built ? 6 : 0);
    EXPECT_EQ(on->n_cons, c.built ? 3 : 0);
    EXPECT_FALSE(opened->startup_progs_run());
    EXPECT_EQ(static_cast<Program*>(opened->programs.FindLeafName_("AtStart"))->run_state, Program::NOT_INIT);
    guitest::CloseMainWindow(win);
    taMisc::SetMsgSink(nullptr);
  }
}
