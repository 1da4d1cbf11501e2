/*
 * Registers the settings that decide in which cycles send-receive averages are taken, and for
 * which time scale. They are settings only: the state of the current cycle and the step counts are
 * kept in CtSRAvgVals. When manual is set, the state comes from outside, and the conditions on the
 * timing fields refer to that switch.
 */
#include "CtSRAvgSpec.h"

TA_TYPE_REG(CtSRAvgSpec, taOBase, "how to compute the sravg value as a function of cycles", "INLINE CAT_Leabra") {
  reg.Member(&CtSRAvgSpec::manual, "manual", "",
             "the srav_vals.state is set manually from outside before each Cycle_Run");
  reg.Member(&CtSRAvgSpec::start, "start", "CONDSHOW_OFF_manual DEF_30:60",
             "number of cycles from the start of a new pattern to start computing sravg value");
  reg.Member(&CtSRAvgSpec::end, "end", "CONDSHOW_OFF_manual DEF_0;1",
             "number of cycles from the start of the final inhibitory phase to continue recording sravg");
  // An interval of 5 averages in one cycle out of five, so the step counts grow more slowly as
  // well.
  reg.Member(&CtSRAvgSpec::interval, "interval", "CONDSHOW_OFF_manual DEF_1;5 MIN_1",
             "how frequently to compute sravg -- in XCAL this is not expensive so do it every cycle, but for "
             "CAL more infrequent updating saves computational costs as sravg is expensive");
  reg.Member(&CtSRAvgSpec::plus_s_st, "plus_s_st", "CONDSHOW_OFF_manual",
             "how many cycles into the plus phase should the short time scale sravg computation start");
  // Initially false, so the plus phase can feed both averages.
  reg.Member(&CtSRAvgSpec::plus_s_only, "plus_s_only", "CONDSHOW_OFF_manual",
             "plus phase only updates the short time scale average, not the medium one");
  reg.Member(&CtSRAvgSpec::force_con, "force_con", "DEF_false",
             "force connection-level SRAvg computation even when the rule does not need it");
}
