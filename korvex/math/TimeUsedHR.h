#pragma once
// TimeUsedHR: a high-resolution wall-clock timer (steady clock). Each StartTimer/EndTimer
// pair adds its seconds to s_used and counts one timing in n_used.

#include "taOBase.h"

#include <cstdint>

class TimeUsedHR : public taOBase {
 public:
  double s_used;     // seconds accumulated over the timings
  int n_used;        // number of timings in s_used
  double avg_used;   // s_used / n_used (derived)

  void StartTimer(bool reset_used = true);
  void EndTimer();          // nothing when the timer is not running
  void ResetUsed();         // clears s_used, n_used and avg_used
  bool IsRunning() const { return running_; }
  double GetTotSecs() const { return s_used; }
  double GetAvgSecs() const { return avg_used; }
  // seconds since StartTimer while running (s_used is not touched)
  double ElapsedSecs() const;

  TA_BASEFUNS(TimeUsedHR, taOBase);
 public:
  void Copy_(const TimeUsedHR& cp) { s_used = cp.s_used; n_used = cp.n_used; avg_used = cp.avg_used; }
 private:
  int64_t start_ns_ = 0;
  bool running_ = false;
  void Initialize() { s_used = 0.0; n_used = 0; avg_used = 0.0; }
  void Destroy() {}
};
