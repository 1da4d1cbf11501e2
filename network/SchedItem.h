#pragma once
// SchedItem: one point of a Schedule: the value at a starting counter. duration and step are
// derived by the owning schedule's after-edit update (the distance to the next point and the
// per-counter increment towards its value), so GetVal is a single multiply-add.

#include "taOBase.h"

class SchedItem : public taOBase {
 public:
  int start_ctr;     // ctr number to start at for this item
  float start_val;   // starting value for item
  int duration;      // duration (from start_ctr); derived by the schedule
  float step;        // linear step to take for each increment of ctr; derived by the schedule

  float GetVal(int ctr) const { return start_val + (float)(ctr - start_ctr) * step; }
  // "start_ctr: start_val"
  taString GetDesc() const override;

  TA_SIMPLE_BASEFUNS(SchedItem, taOBase);
 private:
  void Initialize() { start_ctr = 0; start_val = 0.0f; duration = 0; step = 0.01f; }
  void Destroy() {}
};
