/*
 * Registers the parameters that UpdtDiffAvg and LrateMod in the header work from.
 */
#include "CosDiffLrateSpec.h"

TA_TYPE_REG(CosDiffLrateSpec, SpecMemberBase, "learning rate modulation by the cosine of plus and minus phase activity", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&CosDiffLrateSpec::on, "on", "", "enable; the network then computes the cosine difference at the end of the plus phase");
  // Must stay below hi_diff: UpdtDiffAvg keeps the average one percent of their distance inside
  // both limits, so LrateMod's divisors stay above zero.
  reg.Member(&CosDiffLrateSpec::lo_diff, "lo_diff", "CONDSHOW_ON_on MIN_0 MAX_1", "below this cosine difference the constant lo_lrate applies");
  // With the initial limits and a running average of 0.5, a cosine of 0.25 gives 0.01 + 0.5 * 0.99
  // = 0.505.
  reg.Member(&CosDiffLrateSpec::lo_lrate, "lo_lrate", "CONDSHOW_ON_on", "learning-rate factor below lo_diff");
  reg.Member(&CosDiffLrateSpec::hi_diff, "hi_diff", "CONDSHOW_ON_on MIN_0 MAX_1", "above this the constant hi_lrate applies");
  reg.Member(&CosDiffLrateSpec::hi_lrate, "hi_lrate", "CONDSHOW_ON_on MIN_0 MAX_1", "learning-rate factor above hi_diff");
  reg.Member(&CosDiffLrateSpec::avg_dt, "avg_dt", "CONDSHOW_ON_on", "rate of the running average of the cosine difference");
}
