// A run in the window: while a program runs the window handles its events by the clock (its
// tabs switch, the network view repaints, the program panel shows the run with Stop enabled)
// and a Stop click ends the run; a run that fails is one box, with the remedy offered.
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "DataTable.h"
#include "Layer.h"
#include "LayerView.h"
#include "NetView.h"
#include "Network.h"
#include "Program.h"
#include "T3DataViewMain.h"
#include "T3Panel.h"
#include "T3Node.h"
#include "iDialogSink.h"
#include "iMainWindow.h"
#include "iMessagePane.h"
#include "iPropertyEditor.h"
#include "iProgramPanel.h"
#include "iT3Panel.h"
#include "T3ExaminerViewer.h"
#include "T3RenderArea.h"
#include "T3UnitGroupNode.h"
#include "Unit.h"
#include "RecvCons.h"
#include "UnitGroupView.h"
#include "taEventPoll.h"

#include "MTRnd.h"
#include "T3LayerNode.h"

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoVertexProperty.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <sstream>
#include <cmath>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct RunInWindowTest : guitest::LeabraProjectFixture {
  Program* Prog(const char* nm) { return static_cast<Program*>(lp->programs.FindLeafName_(nm)); }
};

// counts the paints of a widget
struct PaintCount : QObject {
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++n;
    return false;
  }
};

}  // namespace

TEST_F(RunInWindowTest, TheWindowAnswersDuringALongRunAndStopEndsIt) {
  // the run the window froze in: a 25 x 25 hidden layer, 1000 epochs, no stopping criterion;
  // the standard programs spend their time in calls between few statements
  ASSERT_NE(net->FindLayer("Hidden"), nullptr);
  net->FindLayer("Hidden")->SetLayerUnitGeom(25, 25);
  net->Build();
  guitest::FillTask(Table("StdInputData"), 0.0f, 1.0f);
  Program* train = Prog("LeabraTrain");
  ASSERT_NE(train, nullptr);
  ASSERT_TRUE(train->SetVar("max_epoch", 1000));
  ASSERT_TRUE(train->SetVar("stop_err", -1));
  // the network with its epoch graph in one frame, a tab beside the program's panel
  NetView* nv = net->FindMakeView();
  ASSERT_NE(nv, nullptr);
  nv->SelectVar("act");
  auto* graph = dynamic_cast<T3DataViewMain*>(Table("EpochOutputData")->FindMakeGraphView(nv->GetFrame()));
  ASSERT_NE(graph, nullptr);
  graph->main_xform.translate.x = 1.3f;   // beside the network
  graph->UpdateAfterEdit();
  win->ShowFrames();
  auto* net_tab = dynamic_cast<iT3Panel*>(nv->GetFrame()->widget());
  ASSERT_NE(net_tab, nullptr);
  auto* gl = net_tab->findChild<T3RenderArea*>();
  ASSERT_NE(gl, nullptr);
  int frames = 0;   // the view's renders
  QObject::connect(gl, &T3RenderArea::frameSwapped, [&frames] { ++frames; });
  ASSERT_TRUE(win->SelectObject(train));
  iProgramPanel* pp = win->programPanel();
  QTabWidget* tabs = win->centerTabs();
  ASSERT_EQ(tabs->currentWidget(), pp);
  ASSERT_EQ(train->Init(), Program::RV_OK);
  QApplication::processEvents();

  // a user during the run, by the time since Run was clicked: looks at the panel, turns to
  // the network's tab, watches it for a while, back to the panel, Stop
  const Clock::time_point t0 = Clock::now();
  std::vector<double> ticks;
  QString state_seen;
  bool stop_on = false, run_on = true;
  int frames_before = -1, frames_after = -1, epoch_a = -1, epoch_b = -1;
  QImage shot_a, shot_b;
  double stop_at = -1;
  int step = 0;
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    const double t = MsSince(t0);
    ticks.push_back(t);
    if (!train->IsRunning()) return;
    if (step == 0 && t >= 300) {
      state_seen = pp->runState();
      stop_on = pp->button("Stop")->isEnabled();
      run_on = pp->button("Run")->isEnabled();
      tabs->setCurrentWidget(net_tab);
      frames_before = frames;
      ++step;
    } else if (step == 1 && t >= 900) {
      shot_a = gl->grabFramebuffer();
      epoch_a = net->epoch;
      ++step;
    } else if (step == 2 && t >= 2500) {
      shot_b = gl->grabFramebuffer();
      epoch_b = net->epoch;
      win->grab().save(QString::fromStdString(guitest::shot_dir + "/run_alive.png"));
      frames_after = frames;
      tabs->setCurrentWidget(pp);
      ++step;
    } else if (step == 3 && t >= 2700) {
      stop_at = t;
      pp->button("Stop")->click();
      ++step;
    }
  });
  user.start();
  pp->button("Run")->click();
  const double ended = MsSince(t0);
  user.stop();

  EXPECT_EQ(train->run_state, Program::STOP);
  EXPECT_LT(net->epoch, 1000);
  EXPECT_EQ(step, 4);
  // the panel showed the run as it went: running, Stop the button to press
  EXPECT_EQ(state_seen.toStdString(), "running");
  EXPECT_TRUE(stop_on);
  EXPECT_FALSE(run_on);
  // events were handled all through the run: the window's aim is a tenth of a second, and
  // ten times that is still far from the seconds it froze for (a loaded machine's margin)
  ASSERT_FALSE(ticks.empty());
  double gap = ticks.front();
  for (size_t i = 1; i < ticks.size(); ++i) gap = std::max(gap, ticks[i] - ticks[i - 1]);
  EXPECT_LT(gap, 1000.0) << "the window handled no events for " << gap << " ms";
  ASSERT_GE(stop_at, 0.0);
  EXPECT_LT(ended - stop_at, 1000.0) << "the run went on " << ended - stop_at << " ms after Stop";
  // the network's view was redrawn while it learnt, with its new values (at least once a
  // second: the redraws of a run are paced to what they cost)
  EXPECT_GE(frames_after - frames_before, 2);
  EXPECT_GT(epoch_b, epoch_a);
  EXPECT_FALSE(shot_a.isNull());
  EXPECT_NE(shot_a, shot_b);
  shot_b.save(QString::fromStdString(guitest::shot_dir + "/run_alive_view.png"));
}

// a geometry changed in the window and not built: the layer's panel and view say so; Run
// fails with one box listing the distinct reports (the message pane keeps each line), whose
// Build button builds the network; then the run trains
TEST_F(RunInWindowTest, AnUnbuiltLayerSaysSoAndAFailedRunIsOneBoxOfferingBuild) {
  guitest::FillTask(Table("StdInputData"), 0.0f, 1.0f);
  Program* train = Prog("LeabraTrain");
  ASSERT_NE(train, nullptr);
  ASSERT_TRUE(train->SetVar("max_epoch", 2));
  ASSERT_TRUE(train->SetVar("stop_err", -1));
  Layer* hid = net->FindLayer("Hidden");
  ASSERT_NE(hid, nullptr);
  NetView* nv = net->FindMakeView();
  ASSERT_NE(nv, nullptr);
  win->ShowFrames();
  QApplication::processEvents();   // (the view's own selection in the browser)
  ASSERT_TRUE(win->SelectObject(hid));
  QApplication::processEvents();
  ASSERT_EQ(win->editor()->Base(), hid);
  EXPECT_EQ(win->editor()->notice(), taString());
  hid->SetLayerUnitGeom(6, 6);
  QApplication::processEvents();
  EXPECT_TRUE(win->editor()->notice().contains("Not built: the layer Hidden asks for 36 units")) << win->editor()->notice();
  nv->GetFrame()->GetImage(200, 200);   // the view drawn anew, with its captions
  LayerView* lv = nv->FindLayerView(hid);
  ASSERT_NE(lv, nullptr);
  ASSERT_NE(lv->node_so(), nullptr);
  EXPECT_STREQ(lv->node_so()->caption(), "Hidden");
  EXPECT_STREQ(static_cast<T3LayerNode*>(lv->node_so())->notice()->string[0].getString(), "not built: Build the network");
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/unbuilt_layer_panel.png"));

  // the boxes a user sees, and the Build button pressed in the first
  iDialogSink sink;
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&sink);
  std::vector<QMessageBox*> boxes;
  QString text;
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || std::find(boxes.begin(), boxes.end(), box) != boxes.end()) return;
    boxes.push_back(box);
    text = box->text() + "\n" + box->informativeText();
    box->grab().save(QString::fromStdString(guitest::shot_dir + "/one_box_with_build.png"));
    QAbstractButton* press = box->button(QMessageBox::Ok);
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "Build") press = b;
    if (press) press->click();
  });
  user.start();
  ASSERT_TRUE(win->SelectObject(train));
  QApplication::processEvents();
  win->programPanel()->button("Run")->click();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(text.contains("number of units != target")) << text.toStdString();
  EXPECT_TRUE(text.contains("Needs the 'Build' command")) << text.toStdString();
  EXPECT_EQ(net->epoch, 0);   // nothing trained
  // every report stays in the pane, repeats too
  EXPECT_GE(win->messages()->text().count("Error: "), (int)QString(text).count("\n\n") + 2) << win->messages()->text().toStdString();
  // Build mended it: the notice is gone and the run trains
  EXPECT_TRUE(net->CheckBuild(true));
  EXPECT_EQ(hid->units.leaves, 36);
  ASSERT_TRUE(win->SelectObject(hid));
  QApplication::processEvents();
  EXPECT_EQ(win->editor()->notice(), taString());
  boxes.clear();
  EXPECT_EQ(train->Run(), Program::RV_OK);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(net->epoch, 2);
  user.stop();
  taMisc::SetMsgSink(prev);
}

// a program that updates the network's view after every trial: each update is a step of the
// view's history, the values go into the scene only at the frames the run can afford (always
// the latest), and the run's end shows its last state at once
TEST_F(RunInWindowTest, ValueUpdatesOfARunAreDrawnAtTheFramesPaceAndItsEndShowsTheLastState) {
  Layer* hid = net->FindLayer("Hidden");
  ASSERT_NE(hid, nullptr);
  NetView* nv = net->FindMakeView();
  ASSERT_NE(nv, nullptr);
  nv->SelectVar("act");
  nv->SetScaleData(false, -1, 1);
  win->ShowFrames();
  auto* tab = dynamic_cast<iT3Panel*>(nv->GetFrame()->widget());
  ASSERT_NE(tab, nullptr);
  QWidget* area = tab->viewer()->renderArea();
  PaintCount paints;
  area->installEventFilter(&paints);
  const Clock::time_point shown = Clock::now();
  while (paints.n == 0 && MsSince(shown) < 10000) {
    win->centerTabs()->setCurrentWidget(tab);
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_GT(paints.n, 0);
  UnitGroupView* ug = nv->FindUnitGroupView(hid);
  ASSERT_NE(ug, nullptr);
  ASSERT_NE(ug->node_so(), nullptr);
  // each write of the layer's colours into the scene
  int writes = 0;
  SoFieldSensor sensor([](void* d, SoSensor*) { ++*static_cast<int*>(d); }, &writes);
  sensor.setPriority(0);
  sensor.attach(&ug->node_so()->vtxProp()->orderedRGBA);
  const int n_units = hid->units.leaves;
  auto act = [](int step, int k) { return std::sin(0.37f * step + 0.11f * k) * 0.9f; };

  // 250 trials of some 10 ms each, on the window's thread, its events handled by the clock
  const int kTrials = 250;
  const int paints0 = paints.n;
  {
    taEventPoll::RunScope run;
    for (int i = 0; i < kTrials; ++i) {
      for (int k = 0; k < n_units; ++k) hid->units.Leaf(k)->act = act(i, k);
      net->UpdateAllViews();
      const Clock::time_point t = Clock::now();
      while (MsSince(t) < 10) taEventPoll::Due();
    }
  }
  const int run_paints = paints.n - paints0;
  // the run was drawn while it went, at most a frame's values per frame, never per update
  EXPECT_GE(run_paints, 1);
  EXPECT_LE(writes, run_paints + 2) << writes << " writes, " << run_paints << " frames";
  EXPECT_LT(writes, kTrials / 10);
  // the end of the run: the last values, before any event is handled
  ASSERT_EQ(ug->shownValues().size(), (size_t)n_units);
  for (int k = 0; k < n_units; ++k) EXPECT_FLOAT_EQ(ug->shownValues()[k], act(kTrials - 1, k)) << "unit " << k;
  // every update is a step of the history (the newest is the last; the one before it next)
  EXPECT_EQ(ug->histFrames(), std::min(kTrials, nv->hist_max));
  ASSERT_TRUE(nv->HistBack1());
  ASSERT_TRUE(nv->HistBack1());
  for (int k = 0; k < n_units; ++k) EXPECT_FLOAT_EQ(ug->shownValues()[k], act(kTrials - 2, k)) << "unit " << k;
  ASSERT_TRUE(nv->HistFwdAll());
  // the window shows it: its picture is the one a redraw outside the run makes
  auto settle = [&] {
    const int p = paints.n;
    const Clock::time_point t = Clock::now();
    while (paints.n == p && MsSince(t) < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  settle();
  auto* gl = tab->findChild<T3RenderArea*>();
  ASSERT_NE(gl, nullptr);
  const QImage after_run = gl->grabFramebuffer();
  nv->UpdateDisplay(false);
  settle();
  EXPECT_EQ(after_run, gl->grabFramebuffer());
  after_run.save(QString::fromStdString(guitest::shot_dir + "/run_last_state.png"));
}

// a graph rebuilt when its table changes shape (each run's first rows) is rebuilt alone:
// the network view beside it keeps its nodes, and the frame shows what a whole redraw shows
TEST_F(RunInWindowTest, AViewRebuiltInAFrameLeavesTheOtherViewsNodes) {
  NetView* nv = net->FindMakeView();
  ASSERT_NE(nv, nullptr);
  T3Panel* fr = nv->GetFrame();
  auto* graph = dynamic_cast<T3DataViewMain*>(Table("EpochOutputData")->FindMakeGraphView(fr));
  ASSERT_NE(graph, nullptr);
  graph->main_xform.translate.x = 1.3f;   // beside the network
  graph->UpdateAfterEdit();
  win->ShowFrames();
  win->centerTabs()->setCurrentWidget(fr->widget());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  fr->ProcessPending();
  LayerView* lv = nv->FindLayerView(net->FindLayer("Hidden"));
  ASSERT_NE(lv, nullptr);
  // (as addresses: a render of a built view makes its nodes before the old ones go)
  const void* net_node = nv->node_so();
  const void* layer_node = lv->node_so();
  ASSERT_TRUE(net_node && layer_node && graph->node_so());
  auto* area = fr->widget()->viewer()->renderArea();

  graph->ScheduleRender(true);
  fr->ProcessPending();
  ASSERT_NE(graph->node_so(), nullptr);   // the graph made anew, in the scene
  EXPECT_GE(fr->root_view.node_so()->childNodes()->findChild(graph->node_so()), 0);
  EXPECT_EQ((const void*)nv->node_so(), net_node);   // the network's nodes as they were
  EXPECT_EQ((const void*)lv->node_so(), layer_node);
  const QImage alone = area->grabFramebuffer();
  fr->RenderFrame();   // everything made anew
  EXPECT_NE((const void*)lv->node_so(), layer_node);
  EXPECT_EQ(alone, area->grabFramebuffer());
}

// the view during a run only reads the network: a run in the window, its view and epoch
// graph in front, trains to the same weights as one without them
TEST_F(RunInWindowTest, ARunInTheWindowTrainsToTheWeightsOfOneWithout) {
  auto trained = [&](ProjectBase* p, bool window) {
    Network* n = p->networks.Leaf(0);
    n->FindLayer("Hidden")->SetLayerUnitGeom(8, 8);
    n->Build();
    guitest::FillTask(static_cast<DataTable*>(p->data.FindLeafName_("StdInputData")), 0.0f, 1.0f);
    auto* train = static_cast<Program*>(p->programs.FindLeafName_("LeabraTrain"));
    EXPECT_TRUE(train->SetVar("max_epoch", 6));
    EXPECT_TRUE(train->SetVar("stop_err", -1));
    if (window) {
      NetView* nv = n->FindMakeView();
      nv->SelectVar("act");
      static_cast<DataTable*>(p->data.FindLeafName_("EpochOutputData"))->FindMakeGraphView(nv->GetFrame());
      win->ShowFrames();
      win->centerTabs()->setCurrentWidget(nv->GetFrame()->widget());
      QApplication::processEvents();
    }
    taMisc::gui_active = window;
    MTRnd::InitSeeds(1234);
    EXPECT_EQ(train->Init(), Program::RV_OK);
    EXPECT_EQ(train->Run(), Program::RV_OK);
    taMisc::gui_active = true;
    EXPECT_EQ(n->epoch, 6);
    std::ostringstream w;
    EXPECT_TRUE(n->SaveWeights_strm(w));
    return w.str();
  };
  const std::string shown = trained(lp, true);
  auto* other = static_cast<ProjectBase*>(win->NewProject(TypeDef::FindGlobalTypeName("LeabraProject"), "Batch", true));
  ASSERT_NE(other, nullptr);
  const std::string batch = trained(other, false);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == batch) << "the weights differ";
}

// the Build that a failed run's box offers leaves a network that trains: the next Run from
// the panel initialises the new connections as Init does, asking as Init asks; the state
// line says why a Run or an Init failed, and the stop request does not outlive the run.
// Weights loaded after the Build (a script's Build, then LoadWeights) are not initialised over.
TEST_F(RunInWindowTest, ABuildFromTheFailureBoxLeavesANetworkThatTrains) {
  guitest::FillTask(Table("StdInputData"), 0.0f, 1.0f);
  Program* train = Prog("LeabraTrain");
  ASSERT_NE(train, nullptr);
  ASSERT_TRUE(train->SetVar("max_epoch", 2));
  ASSERT_TRUE(train->SetVar("stop_err", -1));
  Layer* hid = net->FindLayer("Hidden");
  ASSERT_NE(hid, nullptr);
  ASSERT_TRUE(win->SelectObject(train));
  QApplication::processEvents();
  iProgramPanel* pp = win->programPanel();

  // the user: presses Build in a failure box (when meant to), answers the questions Yes, and
  // notes what was asked
  iDialogSink sink;
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&sink);
  std::vector<QString> asked;
  bool press_build = true;
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // (a box is made on the stack each time: the next may have the last one's address)
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    asked.push_back(box->text());
    QAbstractButton* press = box->button(QMessageBox::Ok);
    for (QAbstractButton* b : box->buttons())
      if ((press_build && b->text() == "Build") || b->text() == "Yes") press = b;
    if (press) press->click();
  });
  user.start();
  auto count_asked = [&](const char* what) {
    return (int)std::count_if(asked.begin(), asked.end(), [&](const QString& t) { return t.contains(what); });
  };
  auto hidden_wts = [&] {
    std::vector<float> w;
    FOREACH_LEAF(Unit, u, hid->units)
      for (int g = 0; g < u->recv.size; ++g)
        for (int i = 0; i < u->recv.FastEl(g)->size; ++i) w.push_back(u->recv.FastEl(g)->Cn(i, BaseCons::WT, net));
    return w;
  };
  auto click = [&](const char* b) {
    pp->button(b)->click();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
  };

  // trained a little, then the hidden layer changed and not built
  click("Init");
  click("Run");
  ASSERT_EQ(net->epoch, 2);
  EXPECT_FALSE(train->GetVar("stop_now").toBool());
  hid->SetLayerUnitGeom(6, 6);
  // the Run fails, its box offers Build (pressed), and the state line says why
  asked.clear();
  click("Run");
  EXPECT_TRUE(pp->runState().startsWith("Run failed: ")) << pp->runState().toStdString();
  EXPECT_TRUE(pp->runState().contains("number of units")) << pp->runState().toStdString();
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/run_failed_state.png"));
  EXPECT_FALSE(train->GetVar("stop_now").toBool());   // the failed run leaves no stop request behind
  ASSERT_EQ(hid->units.leaves, 36) << "the box's Build was not pressed";
  ASSERT_TRUE(net->cons_need_init);
  const std::vector<float> before = hidden_wts();
  ASSERT_FALSE(before.empty());

  // the next Run: asks as Init asks, initialises, and trains the new connections
  asked.clear();
  click("Run");
  EXPECT_EQ(count_asked("Initialize Network Weights"), 1) << asked.size();
  EXPECT_FALSE(net->cons_need_init);
  const std::vector<float> after = hidden_wts();
  ASSERT_EQ(after.size(), before.size());
  const auto [lo, hi] = std::minmax_element(after.begin(), after.end());
  EXPECT_GT(*hi - *lo, 0.05f) << "the new connections were not initialised";
  EXPECT_EQ(net->epoch, 2);   // trained from the start
  EXPECT_EQ(pp->runState(), "done: ready to run");
  EXPECT_FALSE(train->GetVar("stop_now").toBool());

  // a Run after that asks nothing more
  asked.clear();
  ASSERT_TRUE(train->SetVar("max_epoch", 4));
  click("Run");
  EXPECT_EQ(count_asked("Initialize Network Weights"), 0);
  EXPECT_EQ(net->epoch, 4);

  // Build, then weights loaded: those are the weights, and the Run goes on from them
  const std::string wf = guitest::shot_dir + "/after_build.wts";
  ASSERT_TRUE(net->SaveWeights(wf.c_str()));
  const std::vector<float> saved = hidden_wts();
  net->Build();
  EXPECT_TRUE(net->cons_need_init);
  ASSERT_TRUE(net->LoadWeights(wf.c_str()));
  EXPECT_FALSE(net->cons_need_init);
  EXPECT_EQ(hidden_wts(), saved);
  asked.clear();
  ASSERT_TRUE(train->SetVar("max_epoch", 6));
  click("Run");
  EXPECT_EQ(count_asked("Initialize Network Weights"), 0);
  EXPECT_EQ(net->epoch, 6);   // went on from the loaded epoch 4

  // an Init whose weights cannot be initialised says so on the state line
  press_build = false;
  hid->SetLayerUnitGeom(7, 7);
  click("Init");
  EXPECT_TRUE(pp->runState().startsWith("Init failed: ")) << pp->runState().toStdString();
  EXPECT_TRUE(pp->runState().contains("number of units")) << pp->runState().toStdString();
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/init_failed_state.png"));
  user.stop();
  taMisc::SetMsgSink(prev);
}
