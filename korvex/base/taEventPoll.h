#pragma once
// taEventPoll: the window's events during a run, handled by wall time. Due() is cheap enough
// for every statement of a script and every step of a long call (one load and a branch in
// batch; a read of the coarse clock in a GUI run), and handles the events once interval_ms
// have passed since they were last handled, on the window's thread only. A count of
// statements would say nothing of the time spent in the calls between them.

#include "taMisc.h"

class taEventPoll {
 public:
  static void Due() {
    if (taMisc::gui_active && taMisc::process_events_gui) Due_impl();
  }
  // the window's thread: the one that installs the GUI's handler
  static void SetEventsThread();
  // taMisc::ProcessEvents ran on the events thread: the next are due an interval later
  static void Handled();
  // 40 ms: the window answers within a tenth of a second even when one step of a run takes
  // some tens of milliseconds itself
  static int interval_ms;

  // --- the views' share of a run. A view that redraws after each step of a run (a 3-D
  // frame) asks DrawDue() first and, when it is not, redraws DrawDelayMs() later: during a
  // run a redraw is due once the run has had draw_factor times what the events of the last
  // redraw took (the views then take some 3% of it), no sooner than draw_min_wait_ms after
  // it (some 30 frames a second) and at the latest draw_max_wait_ms (1 s) after it, so that
  // a run on a slow display stays visibly alive. Only a run's own time counts (not the time
  // between runs). Outside a run: always due. A run that ends draws at once what its views
  // put off (run_ended_gui), so that a run stopped or stepped shows its last state.
  static bool InRun();   // a run (a script) is under way on the events thread, the GUI on
  // the events are being handled from within a statement of a run (Due): what waits for the
  // run's turn to end waits on
  static bool Polling();
  struct RunScope {
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
   private:
    bool counted_;
  };
  static bool DrawDue();
  static int DrawDelayMs();
  static void Drew();    // a view redrew (its paint), in the events being handled
  static int draw_factor;
  static int draw_max_wait_ms;
  static int draw_min_wait_ms;
  // called when the last run on the events thread ends: the GUI draws at once what its
  // views put off, so that a run that ended, stopped or made one step shows its last state
  static void (*run_ended_gui)();

 private:
  static void Due_impl();
};
