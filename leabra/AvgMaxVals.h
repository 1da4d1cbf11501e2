#pragma once
// AvgMaxVals: the average and maximum of one value over the units (or groups) of a layer,
// with the index of the maximum; also used as a running average over time, where max_i
// counts the updates.

#include <limits>

#include "taOBase.h"

class AvgMaxVals : public taOBase {
 public:
  bool cmpt;   // compute these values (consulted only for optional records)
  float avg;   // average value (a running sum while updating)
  float max;   // maximum value
  int max_i;   // index of the maximum; in time-averaged use, the number of updates so far

  void InitVals() {
    avg = 0.0f;
    max = -std::numeric_limits<float>::max();
    max_i = -1;
  }
  // adds val to the sum; a strictly larger value takes the maximum (the first of equals keeps it)
  void UpdtVals(float val, int idx) {
    avg += val;
    if (val > max) {
      max = val;
      max_i = idx;
    }
  }
  void CalcAvg(int n) {
    if (n > 0) avg /= (float)n;
  }
  // a group's statistics into the layer's: its average weighted by its gpn items
  void UpdtFmAvgMax(const AvgMaxVals& oth, int gpn, int idx) {
    avg += (float)gpn * oth.avg;
    if (oth.max > max) {
      max = oth.max;
      max_i = idx;
    }
  }
  void InitForTimeAvg(float init_avg = 0.25f, float init_max = 0.9f) {
    avg = init_avg;
    max = init_max;
    max_i = -1;
  }
  // the first update copies, so the running average does not start biased by the initial values
  void UpdtTimeAvg(const AvgMaxVals& src, float dt);

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_SIMPLE_BASEFUNS(AvgMaxVals, taOBase);
 private:
  void Initialize() {
    cmpt = true;
    avg = 0.0f;
    max = 0.0f;
    max_i = -1;
  }
  void Destroy() {}
};
