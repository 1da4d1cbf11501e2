#pragma once
// TimeUsed: a timer of wall-clock and processor time for programs (train, epoch, trial ...).
// Each StartTimer/EndTimer pair adds to s_used (wall seconds) and cpu_used (processor seconds
// of the whole process) and counts one timing in n_used.

#include "taOBase.h"

class TimeUsed : public taOBase {
 public:
  double s_used;     // wall-clock seconds accumulated
  double cpu_used;   // processor seconds accumulated
  int n_used;        // number of timings

  void StartTimer(bool reset_used = true);
  void EndTimer();        // nothing when the timer is not running
  void ResetUsed();
  void ResetAvg() { ResetUsed(); }
  bool IsRunning() const { return running_; }
  double AvgSecs() const { return n_used > 0 ? s_used / n_used : 0.0; }
  taString GetString() const;   // "wall: 1.5 s cpu: 1.2 s n: 3"

  TA_BASEFUNS(TimeUsed, taOBase);
 public:
  void Copy_(const TimeUsed& cp) { s_used = cp.s_used; cpu_used = cp.cpu_used; n_used = cp.n_used; }
 private:
  double start_wall_ = 0.0;
  double start_cpu_ = 0.0;
  bool running_ = false;
  void Initialize() { s_used = 0.0; cpu_used = 0.0; n_used = 0; }
  void Destroy() {}
};
