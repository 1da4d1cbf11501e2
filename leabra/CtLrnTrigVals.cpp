/*
 * Puts the learning trigger's state and statistics into their starting condition and registers
 * them. The resets are nested: Initialize clears the trigger state and calls Init_Stats, which
 * clears the reported statistics and calls Init_Stats_Sums, which clears the accumulators and the
 * event count. A caller can therefore restart accumulation while the last reported figures stay
 * readable, or clear the statistics without disturbing a pending trigger. A new statistic has to
 * be added at the level that matches its role.
 */
#include "CtLrnTrigVals.h"

// Gives a new object a complete state without consulting a CtLrnTrigSpec. Values chosen there in
// davg_l_init and davg_max_init are not applied here.
void CtLrnTrigVals::Initialize() {
  davg = davg_s = davg_m = davg_smd = davg_l = 0.0f;
  // Starts above davg_l, so the distance between them, which scales the thresholds, is not zero at
  // the outset. The value equals the initial davg_max_init.
  davg_max = 0.001f;
  cyc_fm_inc = cyc_fm_dec = 0;
  // Starts level with davg_max rather than at 0.
  loc_max = 0.001f;
  lrn_max = 0.0f;
  // Zero is the idle state, so a new object is neither waiting to learn nor refractory.
  lrn_trig = 0.0f;
  lrn = 0;
  Init_Stats();
}

// Leaves the averages, the peaks and lrn_trig alone, so calling it in the middle of a run does not
// alter when learning happens.
void CtLrnTrigVals::Init_Stats() {
  lrn_min = 0.0f;
  lrn_min_cyc = 0.0f;
  lrn_min_thr = 0.0f;
  lrn_plus = 0.0f;
  lrn_plus_cyc = 0.0f;
  lrn_plus_thr = 0.0f;
  lrn_noth = 0.0f;
  lrn_noth_cyc = 0.0f;
  lrn_noth_thr = 0.0f;
  // The sums go too; otherwise events from before the reset would count towards the next reported
  // figures.
  Init_Stats_Sums();
}

// Does not touch the reported shares and means, so these keep their last values while new sums
// build up.
void CtLrnTrigVals::Init_Stats_Sums() {
  lrn_min_sum = 0.0f;
  lrn_min_cyc_sum = 0.0f;
  lrn_min_thr_sum = 0.0f;
  lrn_plus_sum = 0.0f;
  lrn_plus_cyc_sum = 0.0f;
  lrn_plus_thr_sum = 0.0f;
  lrn_noth_sum = 0.0f;
  lrn_noth_cyc_sum = 0.0f;
  lrn_noth_thr_sum = 0.0f;
  // Reset together with the sums so that the count and the sums cover the same events. The three
  // phases share this one count.
  lrn_stats_n = 0;
}

TA_TYPE_REG(CtLrnTrigVals, taOBase,
            "state variables for continuous-time learning trigger -- based on overall rate of change of the "
            "short-term average activation in the layer",
            "INLINE CAT_Leabra") {
  reg.Member(&CtLrnTrigVals::davg, "davg", "", "average absolute value of davg delta average activation change across entire network");
  reg.Member(&CtLrnTrigVals::davg_s, "davg_s", "", "shorter time average of the davg value");
  reg.Member(&CtLrnTrigVals::davg_m, "davg_m", "", "medium time average of the davg_s value");
  // Positive while the short-term average runs above the medium-term one: 0.012 against 0.010
  // gives 0.002. It turns negative once activity change slows down enough for davg_s to fall below
  // davg_m.
  reg.Member(&CtLrnTrigVals::davg_smd, "davg_smd", "", "davg_s - davg_m -- local acceleration of the curve");
  reg.Member(&CtLrnTrigVals::davg_l, "davg_l", "", "long-term average of davg_smd -- used for enabling normalized thresholds");
  reg.Member(&CtLrnTrigVals::davg_max, "davg_max", "", "long-term maximum of davg_smd -- used for enabling normalized thresholds");
  reg.Member(&CtLrnTrigVals::cyc_fm_inc, "cyc_fm_inc", "", "number of cycles since an increase was detected");
  reg.Member(&CtLrnTrigVals::cyc_fm_dec, "cyc_fm_dec", "", "number of cycles since a decrease was detected");
  reg.Member(&CtLrnTrigVals::loc_max, "loc_max", "", "local maximum value of davg_smd -- jumps up with any increase, and is used for decision to learn");
  reg.Member(&CtLrnTrigVals::lrn_max, "lrn_max", "", "local maximum value of davg_smd that triggered the last learning event");
  // The sign tells the two waiting states apart, so one field holds both countdowns and 0 is left
  // to mean ready for a new trigger.
  reg.Member(&CtLrnTrigVals::lrn_trig, "lrn_trig", "", "learning trigger: 0 idle, rising to 1 while pending, negative while refractory");
  reg.Member(&CtLrnTrigVals::lrn, "lrn", "", "1 if learning happened on this cycle, 0 otherwise");
  // The statistics from here on are marked NO_SAVE, unlike the trigger state above.
  reg.Member(&CtLrnTrigVals::lrn_min, "lrn_min", "NO_SAVE CAT_Statistic", "proportion of learning events in the first minus phase");
  reg.Member(&CtLrnTrigVals::lrn_min_cyc, "lrn_min_cyc", "NO_SAVE CAT_Statistic", "average cycle of learning events in the first minus phase");
  reg.Member(&CtLrnTrigVals::lrn_min_thr, "lrn_min_thr", "NO_SAVE CAT_Statistic", "average lrn_max of learning events in the first minus phase");
  reg.Member(&CtLrnTrigVals::lrn_min_sum, "lrn_min_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_min");
  reg.Member(&CtLrnTrigVals::lrn_min_cyc_sum, "lrn_min_cyc_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_min_cyc");
  reg.Member(&CtLrnTrigVals::lrn_min_thr_sum, "lrn_min_thr_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_min_thr");
  // If 3 of 4 counted events fall in the plus phase, the share is 0.75.
  reg.Member(&CtLrnTrigVals::lrn_plus, "lrn_plus", "NO_SAVE CAT_Statistic", "proportion of learning events in the plus phase");
  reg.Member(&CtLrnTrigVals::lrn_plus_cyc, "lrn_plus_cyc", "NO_SAVE CAT_Statistic", "average cycle of learning events in the plus phase");
  reg.Member(&CtLrnTrigVals::lrn_plus_thr, "lrn_plus_thr", "NO_SAVE CAT_Statistic", "average lrn_max of learning events in the plus phase");
  reg.Member(&CtLrnTrigVals::lrn_plus_sum, "lrn_plus_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_plus");
  reg.Member(&CtLrnTrigVals::lrn_plus_cyc_sum, "lrn_plus_cyc_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_plus_cyc");
  reg.Member(&CtLrnTrigVals::lrn_plus_thr_sum, "lrn_plus_thr_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_plus_thr");
  reg.Member(&CtLrnTrigVals::lrn_noth, "lrn_noth", "NO_SAVE CAT_Statistic", "proportion of learning events in the nothing phase");
  reg.Member(&CtLrnTrigVals::lrn_noth_cyc, "lrn_noth_cyc", "NO_SAVE CAT_Statistic", "average cycle of learning events in the nothing phase");
  reg.Member(&CtLrnTrigVals::lrn_noth_thr, "lrn_noth_thr", "NO_SAVE CAT_Statistic", "average lrn_max of learning events in the nothing phase");
  reg.Member(&CtLrnTrigVals::lrn_noth_sum, "lrn_noth_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_noth");
  reg.Member(&CtLrnTrigVals::lrn_noth_cyc_sum, "lrn_noth_cyc_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_noth_cyc");
  reg.Member(&CtLrnTrigVals::lrn_noth_thr_sum, "lrn_noth_thr_sum", "NO_SAVE CAT_Statistic READ_ONLY", "sum behind lrn_noth_thr");
  reg.Member(&CtLrnTrigVals::lrn_stats_n, "lrn_stats_n", "NO_SAVE CAT_Statistic READ_ONLY", "number of learning events counted this epoch");
  reg.Method(&CtLrnTrigVals::Init_Stats, "Init_Stats", "", "initialize the learning statistics and their sums");
  reg.Method(&CtLrnTrigVals::Init_Stats_Sums, "Init_Stats_Sums", "", "initialize only the sums of the learning statistics");
}
