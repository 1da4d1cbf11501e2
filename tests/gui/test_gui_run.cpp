// A run in the window: while a program runs the window handles its events by the clock (its
// tabs switch, the network view repaints, the program panel shows the run with Stop enabled)
// and a Stop click ends the run; a run that fails is one box, with the remedy offered.
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QOpenGLWidget>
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

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct RunInWindowTest : guitest::LeabraProjectFixture {
  Program* Prog(const char* nm) { return static_cast<Program*>(lp->programs.FindLeafName_(nm)); }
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
  auto* gl = net_tab->findChild<QOpenGLWidget*>();
  ASSERT_NE(gl, nullptr);
  int frames = 0;   // the view's renders
  QObject::connect(gl, &QOpenGLWidget::frameSwapped, [&frames] { ++frames; });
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
  EXPECT_STREQ(lv->node_so()->caption(), "Hidden (not built: Build the network)");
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
