/*
 * Turns a counter into a parameter value by finding the point whose range holds it.
 * UpdateAfterEdit_impl must run after points or settings change: it sorts the points, sets the
 * durations and steps that GetVal reads, and empties the one-entry cache kept in last_ctr and
 * cur_val.
 */
#include "Schedule.h"

#include <algorithm>
#include <vector>

TA_TYPE_REG(Schedule, taList<SchedItem>, " A schedule for parameters that vary over time",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network NO_EXPAND ") {
  reg.Member(&Schedule::last_ctr, "last_ctr", "NO_SAVE", "the last counter index called");
  reg.Member(&Schedule::default_val, "default_val", "", "the default if group is empty");
  reg.Member(&Schedule::interpolate, "interpolate", "", "use linear interpolation between points");
  reg.Member(&Schedule::cur_val, "cur_val", "NO_SAVE READ_ONLY", "the current val");
  reg.Method(&Schedule::GetVal, "GetVal", "MENU MENU_ON_Edit USE_RVAL ",
             "get current schedule val, based on counter", {"ctr"});
}

float Schedule::GetVal(int ctr) {
  if (size == 0 || ctr < 0) {
    cur_val = default_val;
    // cur_val no longer belongs to last_ctr: forget it, or the next call with that counter
    // would return default_val from the cache
    last_ctr = -1;
    return cur_val;
  }
  if (ctr == last_ctr) return cur_val;
  last_ctr = ctr;
  for (int i = 0; i < size; ++i) {
    SchedItem* it = FastEl(i);
    if (ctr >= it->start_ctr && ctr < it->start_ctr + it->duration) {
      // Points (0, 1.0) and (10, 0.0) give the first a step of -0.1, so counter 4 yields 0.6, or
      // 1.0 with interpolate off.
      cur_val = (i < size - 1 && interpolate) ? it->GetVal(ctr) : it->start_val;
      return cur_val;
    }
  }
  cur_val = FastEl(size - 1)->start_val;   // at or beyond the last point
  return cur_val;
}

void Schedule::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  last_ctr = -1;
  cur_val = 0.0f;
  if (size == 0) return;

  // stable sort by start_ctr, applied through MoveIdx so the items stay owned throughout
  std::vector<SchedItem*> order(els().size());
  for (int i = 0; i < size; ++i) order[i] = FastEl(i);
  std::stable_sort(order.begin(), order.end(),
                   [](const SchedItem* a, const SchedItem* b) { return a->start_ctr < b->start_ctr; });
  // Slots below i are already final, so each item is found at i or later and moving it leaves them
  // in place.
  for (int i = 0; i < size; ++i) {
    int cur = FindEl(order[i]);
    if (cur != i) MoveIdx(cur, i);
  }

  FastEl(0)->start_ctr = 0;
  for (int i = 0; i < size - 1; ++i) {
    SchedItem* it = FastEl(i);
    SchedItem* nxt = FastEl(i + 1);
    // The floor of 1 avoids a division by zero for equal starts: with two points at 10, counter 10
    // matches the first one.
    it->duration = std::max(nxt->start_ctr - it->start_ctr, 1);
    it->step = (nxt->start_val - it->start_val) / (float)it->duration;
  }
  SchedItem* last = FastEl(size - 1);
  last->duration = 1;
  last->step = 1.0f;
}
