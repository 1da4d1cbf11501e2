#pragma once
// taRunTimer: accumulates the time spent between StartTimer and EndTimer calls, either as
// wall-clock time or as the processor time of the whole process (all threads). A thread
// manager keeps one of each: their ratio over a run is the number of cores that were busy.
// Times are in seconds; s_used is the sum over n_used start/end intervals.

#include "taOBase.h"

#include <cstdint>

class taRunTimer : public taOBase {
 public:
  enum ClockType {
    WALL = 0,   // steady clock, elapsed real time
    CPU = 1,    // processor time used by the process, all threads together
  };

  ClockType clock_type;   // which clock is read
  double s_used;          // seconds accumulated over the finished intervals
  int n_used;             // finished intervals
  double s_last;          // seconds of the last finished interval

  void StartTimer(bool reset_used = true);   // starts an interval (no effect while running)
  void EndTimer();                           // ends the running interval and adds it
  void ResetUsed();
  bool IsRunning() const { return running_; }
  double AvgUsed() const { return n_used > 0 ? s_used / n_used : 0.0; }
  taString GetTimesStr() const;   // "<s_used> s in <n_used> runs"

  // the current reading of a clock, in seconds from an arbitrary origin
  static double ReadClock(ClockType ct);

  TA_BASEFUNS(taRunTimer, taOBase);
 public:
  void Copy_(const taRunTimer& cp);
 private:
  bool running_ = false;
  double start_ = 0.0;
  void Initialize();
  void Destroy() {}
};
