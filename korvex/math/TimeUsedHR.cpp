/*
 * Times intervals on the steady clock in whole nanoseconds and keeps a total, a count and their
 * average in seconds. StartTimer sets the mark that both EndTimer and ElapsedSecs subtract from
 * the current time.
 */
#include "TimeUsedHR.h"

#include <chrono>

TA_TYPE_REG(TimeUsedHR, taOBase, "high-resolution timer", "INLINE") {
  reg.Member(&TimeUsedHR::s_used, "s_used", "READ_ONLY NO_SAVE", "seconds used over the timings");
  reg.Member(&TimeUsedHR::n_used, "n_used", "READ_ONLY NO_SAVE", "number of timings");
  reg.Member(&TimeUsedHR::avg_used, "avg_used", "READ_ONLY NO_SAVE", "average seconds per timing");
  reg.Method(&TimeUsedHR::StartTimer, "StartTimer", "", "start timing", {"reset_used"}, {"true"});
  reg.Method(&TimeUsedHR::EndTimer, "EndTimer", "", "stop timing and add the time used");
  reg.Method(&TimeUsedHR::ResetUsed, "ResetUsed", "", "clear the time used");
}

namespace {
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void TimeUsedHR::StartTimer(bool reset_used) {
  if (reset_used) ResetUsed();
  start_ns_ = NowNs();
  running_ = true;
}

void TimeUsedHR::EndTimer() {
  if (!running_) return;
  // The subtraction is done in integers before the conversion, so a large clock reading costs the
  // short interval no precision.
  s_used += (double)(NowNs() - start_ns_) * 1e-9;
  ++n_used;
  // The count was just raised, so the divisor is at least 1.
  avg_used = s_used / n_used;
  running_ = false;
}

void TimeUsedHR::ResetUsed() {
  s_used = 0.0;
  n_used = 0;
  avg_used = 0.0;
}

double TimeUsedHR::ElapsedSecs() const { return running_ ? (double)(NowNs() - start_ns_) * 1e-9 : 0.0; }
