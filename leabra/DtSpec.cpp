/*
 * Keeps a rate and its inverse time consistent, so that either can be the one entered.
 */
#include "DtSpec.h"

TA_TYPE_REG(DtSpec, SpecMemberBase,
            "time constant specification -- shows both multiplier and time constant (inverse) value",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE NO_UPDATE_AFTER CAT_Math") {
  reg.Member(&DtSpec::set_time, "set_time", "",
             "the time constant is entered as a time; otherwise as a rate");
  reg.Member(&DtSpec::rate, "rate", "CONDSHOW_OFF_set_time",
             "rate factor, 1 / time, for multiplicative update equations");
  reg.Member(&DtSpec::time, "time", "CONDSHOW_ON_set_time",
             "duration of the time constant (msec or sec, typically to reach 1/e with exponential "
             "dynamics), 1 / rate");
}

// Only the field not chosen by set_time is overwritten: a time of 5 gives rate 0.2, while a rate
// of 0.1 gives time 10. Toggling set_time changes which field is the source at the next update.
void DtSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (set_time) rate = 1.0f / time;
  else time = 1.0f / rate;
}
