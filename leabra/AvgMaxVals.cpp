/*
 * Folds one average-and-maximum record into a running average over time, and registers the type's
 * fields and methods by name. The field max_i has two meanings: the index of the winner after
 * UpdtVals or UpdtFmAvgMax, and a count of updates in a time average, so one record cannot serve
 * both uses at once.
 */
#include "AvgMaxVals.h"
#include "TypeRegRef.h"

void AvgMaxVals::UpdtTimeAvg(const AvgMaxVals& src, float dt) {
  // A negative max_i means nothing has been averaged yet, so src replaces whatever InitForTimeAvg
  // put in avg and max.
  if (max_i < 0) {
    cmpt = src.cmpt;
    avg = src.avg;
    max = src.max;
    max_i = 1;
    return;
  }
  // Moves a fraction dt of the way to src: avg 0.2, src.avg 0.4 and dt 0.1 give 0.22.
  avg += dt * (src.avg - avg);
  max += dt * (src.max - max);
  max_i += 1;
}

TA_TYPE_REG(AvgMaxVals, taOBase, "holds average and max statistics", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&AvgMaxVals::cmpt, "cmpt", "", "whether to compute these values or not -- only for optional values");
  reg.Member(&AvgMaxVals::avg, "avg", "DMEM_AGG_SUM", "average value");
  reg.Member(&AvgMaxVals::max, "max", "DMEM_AGG_SUM", "maximum value");
  reg.Member(&AvgMaxVals::max_i, "max_i", "", "index of unit with maximum value");
  reg.Method(&AvgMaxVals::InitVals, "InitVals", "", "initialize the values");
  reg.Method(&AvgMaxVals::UpdtVals, "UpdtVals", "", "update the values with a new value at index idx", {"val", "idx"});
  reg.Method(&AvgMaxVals::CalcAvg, "CalcAvg", "", "compute the average from the sum over n items", {"n"});
  // The default strings repeat the defaults in the header's declaration and have to change with
  // them.
  reg.Method(&AvgMaxVals::InitForTimeAvg, "InitForTimeAvg", "", "initialize for time-averaging", {"init_avg", "init_max"}, {"0.25", "0.9"});
  RegRefMethod(reg, &AvgMaxVals::UpdtFmAvgMax, "UpdtFmAvgMax", "", "update the values from another set of values (a unit group's into the layer's), its average weighted by its gpn items", {"oth", "gpn", "idx"});
  RegRefMethod(reg, &AvgMaxVals::UpdtTimeAvg, "UpdtTimeAvg", "", "update a time average of the values of src with rate dt (the first update copies)", {"src", "dt"});
}
