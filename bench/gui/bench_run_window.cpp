// The same training run in batch and in the window. A Leabra project as File > New Project
// makes it, its Hidden layer at 25 x 25, LeabraTrain for a fixed number of epochs with no
// stopping criterion. Batch: no window and no views (the floor). Window: the main window
// open with the network's view (showing act, updated after every trial) and the epoch
// graph in the tab in front, the window handling its events during the run, and idle between
// Init and Run and after the run, as between a user's clicks (it draws the state they left).
// Figures: ms per epoch (the window's goal: at most 5% over batch), the view's frames per
// second during the run, the share of the run spent handling the window's events, and per
// frame of the run the render area's paint and the whole event it was painted in. The ratio
// is given over the sums and as the median of the turns' own ratios, which a drift of the
// machine's load between turns moves less.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTabWidget>

#include "CalvetraGui.h"
#include "CalvetraRoot.h"
#include "DataTable.h"
#include "Layer.h"
#include "NetView.h"
#include "Network.h"
#include "Program.h"
#include "ProjectBase.h"
#include "T3Panel.h"
#include "T3RenderArea.h"
#include "TypeDef.h"
#include "iMainWindow.h"
#include "iT3Panel.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taiMisc.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
constexpr int kEpochs = 20;

using Clock = std::chrono::steady_clock;

// the time the window spends handling its events (paints among them), and how often
double g_events_ms = 0;
int g_events_n = 0;
void (*g_events_fn)() = nullptr;
void TimedEvents() {
  const Clock::time_point t0 = Clock::now();
  g_events_fn();
  g_events_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  ++g_events_n;
}

// per frame of the run: the render area's paint, and the whole event it was painted in (the
// main window's update: the paint, the rest of the window's painting, its composition and
// flush or swap), summed as the events are delivered
QObject* g_area = nullptr;
double g_paint_ms = 0, g_frame_ms = 0;
int g_paint_n = 0, g_frame_n = 0;
struct TimingApp : QApplication {
  using QApplication::QApplication;
  int depth = 0;
  bool painted = false;   // the area was painted inside the outermost event
  bool notify(QObject* o, QEvent* e) override {
    const bool paint = o == g_area && e->type() == QEvent::Paint;
    if (depth > 0 && !paint) return QApplication::notify(o, e);
    const Clock::time_point t0 = Clock::now();
    const bool outer = depth++ == 0;
    if (outer) painted = false;
    const bool r = QApplication::notify(o, e);
    --depth;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (paint) g_paint_ms += ms, ++g_paint_n, painted = true;
    if (outer && painted) g_frame_ms += ms, ++g_frame_n;
    return r;
  }
};

// one project of the standard set-up with the run's settings
struct Model {
  ProjectBase* prj = nullptr;
  Network* net = nullptr;
  Program* train = nullptr;
  Model(CalvetraRoot* root, const char* name, iMainWindow* win, bool views) {
    TypeDef* td = TypeDef::FindGlobalTypeName("LeabraProject");
    prj = static_cast<ProjectBase*>(win->NewProject(td, name, true));
    // the batch floor has no views (the standard set-up gives the network one)
    while (!views && prj->viewers.size > 0) prj->viewers.RemoveEl(static_cast<taDataView*>(prj->viewers.FastEl_(0)));
    net = prj->networks.Leaf(0);
    net->FindLayer("Hidden")->SetLayerUnitGeom(25, 25);
    net->Build();
    auto* in = static_cast<DataTable*>(prj->data.FindLeafName_("StdInputData"));
    in->EnforceRows(5);
    for (int p = 0; p < 5; ++p)
      for (int k = 0; k < 25; ++k) {
        in->SetValAsFloatM(k / 5 == p ? 1.0f : 0.0f, "Input", p, k);
        in->SetValAsFloatM(k % 5 == p ? 1.0f : 0.0f, "Output", p, k);
      }
    train = static_cast<Program*>(prj->programs.FindLeafName_("LeabraTrain"));
    train->SetVar("max_epoch", kEpochs);
    train->SetVar("stop_err", -1);
  }
  // one whole run: ms per epoch (idle: the window between Init and Run, as between two clicks)
  double Run(void (*idle)() = nullptr) {
    taMsgCapture quiet;   // the progress lines and the questions of Init
    train->Init();
    if (idle) idle();
    const Clock::time_point t0 = Clock::now();
    train->Run();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kEpochs;
  }
};

struct Session {
  CalvetraRoot* root = nullptr;
  iMainWindow* win = nullptr;
  Model* batch = nullptr;
  Model* shown = nullptr;
  T3RenderArea* gl = nullptr;
  int frames = 0;   // the view's renders (paints of its render area)
  int run_f0 = 0;
  struct PaintCount : QObject {
    int* n;
    explicit PaintCount(int* c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  };
  Session() {
    root = new CalvetraRoot;
    taBase::Ref(root);
    root->SetName("root");
    tabMisc::root = root;
    taMisc::gui_active = true;
    taMisc::interactive = true;   // as in a session: the programs print no progress lines
    win = new iMainWindow(root);
    taiMisc::main_window = win;
    win->resize(1400, 900);
    win->show();
    batch = new Model(root, "Batch", win, false);
    shown = new Model(root, "Shown", win, true);
    NetView* nv = shown->net->FindMakeView();
    nv->SelectVar("act");
    static_cast<DataTable*>(shown->prj->data.FindLeafName_("EpochOutputData"))->FindMakeGraphView(nv->GetFrame());
    win->ShowFrames();
    auto* tab = static_cast<iT3Panel*>(nv->GetFrame()->widget());
    gl = tab->findChild<T3RenderArea*>();
    gl->installEventFilter(new PaintCount(&frames));
    g_area = gl;
    // until the view has been drawn once (the window mapped by the X server)
    const Clock::time_point t0 = Clock::now();
    while (frames == 0 && Clock::now() - t0 < std::chrono::seconds(10)) {
      win->centerTabs()->setCurrentWidget(tab);   // (the browser's delayed selections bring the property panel forward)
      gl->update();
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
  }
  // the window idle after a run, as in a session: it draws the last state the run left
  // (outside the run's time, so that the next run does not pay for it)
  void Idle() {
    const int f = frames;
    const Clock::time_point t0 = Clock::now();
    while (frames == f && Clock::now() - t0 < std::chrono::seconds(2)) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
  }
};

Session& S() {
  static Session* s = new Session;
  return *s;
}

// batch and window runs taken in turns, so that both see the same load of the machine
void BM_LeabraTrain_BatchThenWindow(benchmark::State& st) {
  Session& s = S();
  double batch_ms = 0, win_ms = 0, frames = 0, events_ms = 0, events_n = 0;
  double paint_ms = 0, paint_n = 0, frame_ms = 0, frame_n = 0;
  std::vector<double> ratios;   // per turn: the load drifts over the turns
  int turn = 0;
  for (auto _ : st) {
    auto batch = [&] {
      taMisc::gui_active = false;   // no events handled, as in -nogui
      const double b = s.batch->Run();
      taMisc::gui_active = true;
      return b;
    };
    auto window = [&] {
      const double w = s.shown->Run([] {
        Session& ss = S();
        ss.Idle();
        ss.run_f0 = ss.frames;   // the run's own from here
        g_events_ms = 0;
        g_events_n = 0;
        g_paint_ms = g_frame_ms = 0;
        g_paint_n = g_frame_n = 0;
      });
      paint_ms += g_paint_ms, paint_n += g_paint_n;
      frame_ms += g_frame_ms, frame_n += g_frame_n;
      frames += s.frames - s.run_f0;
      events_ms += g_events_ms;
      events_n += g_events_n;
      s.Idle();
      return w;
    };
    // each first in every other turn, so that what the one before leaves (the caches, the
    // window's drawing of a run's end) falls on both alike
    double b = 0, w = 0;
    if (turn++ % 2 == 0) {
      b = batch();
      w = window();
    } else {
      w = window();
      b = batch();
    }
    batch_ms += b;
    win_ms += w;
    ratios.push_back(w / b);
  }
  const double n = (double)st.iterations(), win_s = win_ms * kEpochs / 1000.0;
  st.counters["batch_ms_per_epoch"] = batch_ms / n;
  st.counters["window_ms_per_epoch"] = win_ms / n;
  st.counters["window_over_batch"] = win_ms / batch_ms;
  st.counters["frames_per_s"] = frames / win_s;
  st.counters["events_per_s"] = events_n / win_s;
  st.counters["events_share"] = events_ms / (win_s * 1000.0);
  std::sort(ratios.begin(), ratios.end());
  st.counters["window_over_batch_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  st.counters["paint_ms"] = paint_n > 0 ? paint_ms / paint_n : 0;
  st.counters["frame_ms"] = frame_n > 0 ? frame_ms / frame_n : 0;
}
BENCHMARK(BM_LeabraTrain_BatchThenWindow)->Iterations(24)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  taMisc::app_name = "calvetra7";
  CalvetraGui::Install();
  TimingApp app(argc, argv);
  taString why;
  if (!taiMisc::StartGui(why)) {
    fprintf(stderr, "run_window_bench: %s\n", why.chars());
    return 1;
  }
  taMisc::SetMsgSink(nullptr);
  g_events_fn = taMisc::process_events_gui;
  taMisc::process_events_gui = &TimedEvents;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
