/*
 * Gives a signed sine-wave offset for inhibition at one cycle of a trial. The object supplies the
 * window and the number of half waves, the caller both amplitudes, so burst_i and trough_i count
 * only when passed in as bi and ti. No state is kept between calls.
 */
#include "CtSineInhibMod.h"

#include "taMath_float.h"

float CtSineInhibMod::GetInhibMod(int ct_cycle, float bi, float ti) const {
  // The window is half open: the defaults cover cycles 30 to 49. A duration of 0 or less leaves it
  // empty, so the division below never meets a zero.
  if (ct_cycle < start || ct_cycle >= start + duration) return 0.0f;
  // Without the float casts this would be an integer division, giving 0 throughout the window.
  const float rads = ((float)(ct_cycle - start) / (float)duration) * taMath_float::pi * n_pi;
  // The minus sign puts the burst first: with the defaults, cycle 35 gives sin(pi/2), so s is -1
  // and the result -bi; cycle 45 gives s = 1 and the result ti.
  const float s = -taMath_float::sin(rads);
  return s < 0.0f ? bi * s : ti * s;
}

TA_TYPE_REG(CtSineInhibMod, taOBase,
            "sinusoidal inhibitory modulation parameters simulating initial burst of activation and subsequent "
            "oscillatory ringing",
            "INLINE CAT_Leabra") {
  reg.Member(&CtSineInhibMod::start, "start", "DEF_30:60",
             "number of cycles from onset of new input to start applying sinusoidal inhibitory modulation");
  reg.Member(&CtSineInhibMod::duration, "duration", "DEF_20",
             "number of cycles to apply sinusoidal inhibitory modulation");
  reg.Member(&CtSineInhibMod::n_pi, "n_pi", "DEF_2",
             "number of multiples of PI to produce within duration of modulation (1.0 = positive only wave, 2.0 "
             "= full pos/neg wave, 4.0 = two waves, etc)");
  reg.Member(&CtSineInhibMod::burst_i, "burst_i", "DEF_0.02;0",
             "maximum reduction in inhibition as a proportion of computed kwta value to subtract for positive "
             "activation (burst) phase of wave -- value should be a positive number");
  reg.Member(&CtSineInhibMod::trough_i, "trough_i", "DEF_0.02;0",
             "maximum extra inhibition as proportion of computed kwta value to add for negative activation "
             "(trough) phase of wave -- value shoudl be a positive number");
  reg.Method(&CtSineInhibMod::GetInhibMod, "GetInhibMod", "",
             "inhibitory modulation at ct_cycle with burst amplitude bi and trough amplitude ti",
             {"ct_cycle", "bi", "ti"});
}
