/*
 * Sets the starting parameters of the learning trigger and keeps the values computed from them in
 * step. Initialize and UpdateAfterEdit_impl both end in Derive, so the time constants and
 * per-cycle increments follow the editable rates and cycle counts. Code that assigns a rate or a
 * delay directly has to get the update run afterwards, or the derived fields keep their old
 * values.
 */
#include "CtLrnTrigSpec.h"

#include <algorithm>

void CtLrnTrigSpec::Initialize() {
  // Not above 0, so learning is left to the trigger rather than to a fixed plus-phase cycle.
  plus_lrn_cyc = -1;
  davg_dt = 0.1f;
  davg_s_dt = 0.05f;
  davg_m_dt = 0.03f;
  davg_l_dt = 0.0005f;
  thr_min = 0.0f;
  thr_max = 0.5f;
  loc_max_cyc = 8;
  loc_max_dec = 0.01f;
  lrn_delay = 40;
  lrn_refract = 100;
  davg_l_init = 0.0f;
  davg_max_init = 0.001f;
  // Has to come last, since it reads the rates and cycle counts set above.
  Derive();
}

// Recomputes every derived field from its source and changes no source field, so it can be run
// repeatedly. The rates must be nonzero, as they are used as divisors.
void CtLrnTrigSpec::Derive() {
  // A rate of 0.1 gives 10 cycles; the much slower davg_l_dt of 0.0005 gives 2000.
  davg_time = 1.0f / davg_dt;
  davg_s_time = 1.0f / davg_s_dt;
  davg_m_time = 1.0f / davg_m_dt;
  davg_l_time = 1.0f / davg_l_dt;
  // The floor of 1 keeps the divisor positive for a delay of 0 or less, which then gives an
  // increment of 1. The initial delay of 40 gives 0.025, so 40 steps add up to 1.
  lrn_delay_inc = 1.0f / std::max(1.0f, (float)lrn_delay);
  lrn_refract_inc = 1.0f / std::max(1.0f, (float)lrn_refract);
}

// The base class finishes its own update first, then the derived fields are rebuilt from the
// edited values.
void CtLrnTrigSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  Derive();
}

TA_TYPE_REG(CtLrnTrigSpec, taOBase,
            "continuous-time learning trigger -- based on overall rate of change of the short-term average "
            "activation in the layer",
            "INLINE CAT_Leabra") {
  reg.Member(&CtLrnTrigSpec::plus_lrn_cyc, "plus_lrn_cyc", "DEF_-1",
             "if this is > 0, then do learning at this number of cycles into the plus phase, instead of using "
             "the trigger");
  reg.Member(&CtLrnTrigSpec::davg_dt, "davg_dt", "DEF_0.1 MIN_0 MAX_1",
             "time constant (rate) for continuously updating the delta-average activation value (davg)");
  reg.Member(&CtLrnTrigSpec::davg_s_dt, "davg_s_dt", "DEF_0.05 MIN_0 MAX_1",
             "time constant (rate) for continuously updating the short-time frame average of the davg value");
  reg.Member(&CtLrnTrigSpec::davg_m_dt, "davg_m_dt", "DEF_0.03 MIN_0 MAX_1",
             "time constant (rate) for continuously updating the medium-time frame average of the davg value");
  reg.Member(&CtLrnTrigSpec::davg_l_dt, "davg_l_dt", "DEF_0.0005 MIN_0 MAX_1",
             "time constant (rate) for continuously updating the long-term average of davg_smd and the decay of "
             "davg_max");
  reg.Member(&CtLrnTrigSpec::thr_min, "thr_min", "DEF_-0.15",
             "minimum threshold for learning as a proportion of distance between davg_l and davg_max");
  // On this scale 0 is davg_l and 1 is davg_max: with 0.002 and 0.010, a fraction of 0.5 puts the
  // threshold at 0.006.
  reg.Member(&CtLrnTrigSpec::thr_max, "thr_max", "DEF_0.5",
             "maximum threshold for learning as a proportion of distance between davg_l and davg_max");
  reg.Member(&CtLrnTrigSpec::loc_max_cyc, "loc_max_cyc", "DEF_8 MIN_1",
             "number of cycles to go past a local maximum before testing the peak");
  reg.Member(&CtLrnTrigSpec::loc_max_dec, "loc_max_dec", "DEF_0.01 MIN_0",
             "amount that the value must decrease below the local maximum, relative to the range");
  reg.Member(&CtLrnTrigSpec::lrn_delay, "lrn_delay", "DEF_40 MIN_1",
             "delay after a learning trigger before learning actually happens");
  reg.Member(&CtLrnTrigSpec::lrn_refract, "lrn_refract", "DEF_100 MIN_1",
             "refractory period after learning before any new learning trigger can happen");
  reg.Member(&CtLrnTrigSpec::davg_l_init, "davg_l_init", "DEF_0 MIN_0",
             "initial value for davg_l at Init_Weights");
  reg.Member(&CtLrnTrigSpec::davg_max_init, "davg_max_init", "DEF_0.001 MIN_0",
             "initial value for davg_max at Init_Weights");
  // The fields from here on are read-only because Derive overwrites them.
  reg.Member(&CtLrnTrigSpec::davg_time, "davg_time", "READ_ONLY SHOW", "time constant (in cycles, 1/davg_dt)");
  reg.Member(&CtLrnTrigSpec::davg_s_time, "davg_s_time", "READ_ONLY SHOW", "time constant (in cycles, 1/davg_s_dt)");
  reg.Member(&CtLrnTrigSpec::davg_m_time, "davg_m_time", "READ_ONLY SHOW", "time constant (in cycles, 1/davg_m_dt)");
  reg.Member(&CtLrnTrigSpec::davg_l_time, "davg_l_time", "READ_ONLY SHOW", "time constant (in cycles, 1/davg_l_dt)");
  reg.Member(&CtLrnTrigSpec::lrn_delay_inc, "lrn_delay_inc", "READ_ONLY HIDDEN", "1 / lrn_delay");
  reg.Member(&CtLrnTrigSpec::lrn_refract_inc, "lrn_refract_inc", "READ_ONLY HIDDEN", "1 / lrn_refract");
}
