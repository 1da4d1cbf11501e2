/*
 * Measures intervals as the difference of two readings of one clock: StartTimer keeps the first in
 * start_, EndTimer takes the second and adds the difference to the totals. The running_ flag pairs
 * the calls, so an EndTimer without a start does nothing. Both readings must come from the same
 * clock, so clock_type has to stay unchanged during an interval.
 */
#include "taRunTimer.h"

#include <chrono>
#include <ctime>

TA_TYPE_REG(taRunTimer, taOBase, "accumulates run time between StartTimer and EndTimer", "INLINE CAT_Thread") {
  reg.Enum<taRunTimer::ClockType>("ClockType", {
      {"WALL", 0, "elapsed real time"},
      {"CPU", 1, "processor time of the whole process, all threads together"}});
  reg.Member(&taRunTimer::clock_type, "clock_type", "", "which clock the timer reads");
  reg.Member(&taRunTimer::s_used, "s_used", "READ_ONLY NO_SAVE", "seconds accumulated over the finished intervals");
  reg.Member(&taRunTimer::n_used, "n_used", "READ_ONLY NO_SAVE", "number of finished intervals");
  reg.Member(&taRunTimer::s_last, "s_last", "READ_ONLY NO_SAVE", "seconds of the last finished interval");
  reg.Method(&taRunTimer::StartTimer, "StartTimer", "", "start timing an interval", {"reset_used"}, {"true"});
  reg.Method(&taRunTimer::EndTimer, "EndTimer", "", "end the interval and add it to the total");
  reg.Method(&taRunTimer::ResetUsed, "ResetUsed", "", "clear the accumulated time");
  reg.Method(&taRunTimer::GetTimesStr, "GetTimesStr", "", "the accumulated time as text");
}

void taRunTimer::Initialize() {
  clock_type = WALL;
  s_used = 0.0;
  n_used = 0;
  s_last = 0.0;
}

void taRunTimer::Copy_(const taRunTimer& cp) {
  // a copy starts idle: an interval belongs to the object that started it
  clock_type = cp.clock_type;
  s_used = cp.s_used;
  n_used = cp.n_used;
  s_last = cp.s_last;
}

double taRunTimer::ReadClock(ClockType ct) {
  // Casting before dividing keeps the fraction: 1500 ticks at 1000 per second give 1.5, not 1.
  if (ct == CPU) return (double)std::clock() / (double)CLOCKS_PER_SEC;
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void taRunTimer::StartTimer(bool reset_used) {
  // Comes before the running check, so even a repeated start clears the totals, while the open
  // interval keeps its original start_.
  if (reset_used) ResetUsed();
  if (running_) return;
  running_ = true;
  start_ = ReadClock(clock_type);
}

void taRunTimer::EndTimer() {
  if (!running_) return;
  running_ = false;
  s_last = ReadClock(clock_type) - start_;
  // A negative difference adds no time, but the interval still counts in n_used.
  if (s_last < 0.0) s_last = 0.0;
  s_used += s_last;
  ++n_used;
}

// Leaves running_ and start_ alone: an open interval is later added in full.
void taRunTimer::ResetUsed() {
  s_used = 0.0;
  n_used = 0;
  s_last = 0.0;
}

taString taRunTimer::GetTimesStr() const {
  return taString::format("%.6g s in %d runs", s_used, n_used);
}
