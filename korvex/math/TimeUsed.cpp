/*
 * Accumulates wall-clock and processor time over start/stop pairs. StartTimer records both clocks
 * and EndTimer adds the differences to the totals, so an EndTimer counts only after a StartTimer.
 * The totals survive a new start only when reset_used is false.
 */
#include "TimeUsed.h"

#include <chrono>
#include <ctime>

TA_TYPE_REG(TimeUsed, taOBase, "computes amount of time used for a given process", "INLINE") {
  reg.Member(&TimeUsed::s_used, "s_used", "READ_ONLY NO_SAVE", "wall-clock seconds used");
  reg.Member(&TimeUsed::cpu_used, "cpu_used", "READ_ONLY NO_SAVE", "processor seconds used");
  reg.Member(&TimeUsed::n_used, "n_used", "READ_ONLY NO_SAVE", "number of timings");
  reg.Method(&TimeUsed::StartTimer, "StartTimer", "", "start timing", {"reset_used"}, {"true"});
  reg.Method(&TimeUsed::EndTimer, "EndTimer", "", "stop timing and add the time used");
  reg.Method(&TimeUsed::ResetUsed, "ResetUsed", "", "clear the time used");
  reg.Method(&TimeUsed::GetString, "GetString", "", "the times used as text");
}

namespace {
double WallSecs() {
  // The steady clock never runs backwards, so setting the system time cannot distort a difference.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double CpuSecs() {
  timespec ts;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
  return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}
}  // namespace

// Starting again while running replaces the start marks, and the unfinished interval is not
// counted.
void TimeUsed::StartTimer(bool reset_used) {
  if (reset_used) ResetUsed();
  start_wall_ = WallSecs();
  start_cpu_ = CpuSecs();
  running_ = true;
}

void TimeUsed::EndTimer() {
  // Also makes a second EndTimer in a row harmless: the interval is added once.
  if (!running_) return;
  s_used += WallSecs() - start_wall_;
  cpu_used += CpuSecs() - start_cpu_;
  ++n_used;
  running_ = false;
}

void TimeUsed::ResetUsed() {
  s_used = 0.0;
  cpu_used = 0.0;
  n_used = 0;
}

taString TimeUsed::GetString() const {
  return "wall: " + taString(s_used) + " s cpu: " + taString(cpu_used) + " s n: " + taString(n_used);
}
