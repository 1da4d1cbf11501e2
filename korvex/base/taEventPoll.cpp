#include "taEventPoll.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

int taEventPoll::interval_ms = 40;
int taEventPoll::draw_factor = 32;
int taEventPoll::draw_max_wait_ms = 1000;
int taEventPoll::draw_min_wait_ms = 33;
void (*taEventPoll::run_ended_gui)() = nullptr;

namespace {
std::thread::id g_events_thread;
// when the events are due next, in ms of the coarse clock (written by the events thread)
std::atomic<long long> g_due_ms{0};
// the coarse monotonic clock is read from the vDSO without a system call, in a few ns; its
// resolution (a few ms) is plenty for an interval of tens of ms
long long CoarseMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}
// the events thread's own: how many runs are under way, whether a view drew in the events
// being handled, and when the next redraw is due (ms of the steady clock)
int g_runs = 0;
bool g_drew = false;
double g_draw_due_ms = 0;   // 0: no redraw yet, the first is due at once
double g_run_ended_ms = 0;
double SteadyMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void taEventPoll::SetEventsThread() { g_events_thread = std::this_thread::get_id(); }

void taEventPoll::Handled() {
  if (std::this_thread::get_id() == g_events_thread)
    g_due_ms.store(CoarseMs() + interval_ms, std::memory_order_relaxed);
}

namespace {
int g_polling = 0;   // events handled from within a statement of a run (Due)
}  // namespace

bool taEventPoll::Polling() { return g_polling > 0; }

void taEventPoll::Due_impl() {
  if (CoarseMs() < g_due_ms.load(std::memory_order_relaxed)) return;
  if (std::this_thread::get_id() != g_events_thread) return;
  const double t0 = SteadyMs();
  const bool drew_outer = g_drew;
  g_drew = false;
  ++g_polling;
  taMisc::ProcessEvents();
  --g_polling;
  if (g_drew) {
    const double t1 = SteadyMs();
    g_draw_due_ms = t1 + std::clamp<double>((t1 - t0) * draw_factor, draw_min_wait_ms, draw_max_wait_ms);
  }
  g_drew = g_drew || drew_outer;
}

taEventPoll::RunScope::RunScope()
    : counted_(taMisc::gui_active && std::this_thread::get_id() == g_events_thread) {
  // the time between runs is none of theirs: a run goes on with the wait the last one left
  // (a run of one step after another draws at its end, not at each start)
  if (counted_ && g_runs++ == 0 && g_draw_due_ms > 0) g_draw_due_ms += SteadyMs() - g_run_ended_ms;
}

taEventPoll::RunScope::~RunScope() {
  if (!counted_ || --g_runs > 0) return;
  g_run_ended_ms = SteadyMs();
  if (run_ended_gui && taMisc::gui_active) run_ended_gui();
}

bool taEventPoll::InRun() { return g_runs > 0 && std::this_thread::get_id() == g_events_thread; }

bool taEventPoll::DrawDue() { return !InRun() || SteadyMs() >= g_draw_due_ms; }

int taEventPoll::DrawDelayMs() {
  if (!InRun()) return 0;
  return std::max(1, (int)(g_draw_due_ms - SteadyMs() + 1));
}

void taEventPoll::Drew() {
  g_drew = true;
  // what asks to draw after it in the same events waits too (the cost is known at their end)
  if (InRun()) g_draw_due_ms = SteadyMs() + draw_max_wait_ms;
}
