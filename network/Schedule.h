#pragma once
// Schedule: a parameter value that changes with a counter (epoch, cycle, a performance
// measure), given as a list of points (SchedItem). The after-edit update sorts the points by
// counter, starts the first at 0 and derives each point's range and step, so lookups need
// no search beyond the first matching range. The last lookup is cached (last_ctr, cur_val)
// because owners ask for the same counter many times per epoch; every edit clears the cache.

#include "taList.h"
#include "SchedItem.h"

class Schedule : public taList<SchedItem> {
 public:
  int last_ctr;        // the last counter index called
  float default_val;   // the default if group is empty
  bool interpolate;    // use linear interpolation between points
  float cur_val;       // the current val

  // value for counter ctr: interpolated within a point's range when interpolate is on
  // (except on the last point), else the point's start value; default_val when empty or
  // ctr < 0
  float GetVal(int ctr);

  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(Schedule, taList<SchedItem>);
 private:
  void Initialize() {
    SetBaseType(SchedItem::StatTypeDef());
    last_ctr = -1;
    default_val = 1.0f;
    interpolate = true;
    cur_val = 0.0f;
  }
  void Destroy() {}
};
