/*
 * Registers the averaging state, the step sums and their normalisers, along with the names of the
 * state values. InitVals gives the starting condition and is also what Initialize runs, so a new
 * object and a reset one are alike in these fields.
 */
#include "CtSRAvgVals.h"

TA_TYPE_REG(CtSRAvgVals, taOBase,
            "sender-receiver average values accumulated during Ct processing -- e.g., overall vals used for "
            "normalization",
            "INLINE CAT_Leabra") {
  // The numbers have to match the enum in the header. They combine as bits: 1 for medium and 2 for
  // short make 3 for both.
  reg.Enum<CtSRAvgVals::SRAvgState>("SRAvgState", {{"NO_SRAVG", 0, "currently not collecting sravg values"},
                                                   {"SRAVG_M", 1, "currently collecting medium-time scale (minus phase) sravg values"},
                                                   {"SRAVG_S", 2, "currently collecting short-time scale (plus phase) sravg values"},
                                                   {"SRAVG_SM", 3, "currently collecting both short- and medium-time scale sravg values"}});
  reg.Member(&CtSRAvgVals::state, "state", "GUI_READ_ONLY SHOW", "for the current cycle, what type of sravg values are being computed");
  reg.Member(&CtSRAvgVals::s_sum, "s_sum", "READ_ONLY SHOW", "sum of sravg_s (short time-scale) weights");
  reg.Member(&CtSRAvgVals::m_sum, "m_sum", "READ_ONLY SHOW", "sum of sravg_m (medium time-scale) weights");
  // After 4 steps s_sum is 4 and this is 0.25.
  reg.Member(&CtSRAvgVals::s_nrm, "s_nrm", "READ_ONLY SHOW", "normalization term computed from s_sum -- multiply connection sravg_s by this value");
  reg.Member(&CtSRAvgVals::m_nrm, "m_nrm", "READ_ONLY SHOW", "normalization term computed from m_sum");
  // The normalisers start at 1 because the reciprocal of a zero sum is undefined.
  reg.Method(&CtSRAvgVals::InitVals, "InitVals", "", "state NO_SRAVG, sums 0, normalisers 1");
}
