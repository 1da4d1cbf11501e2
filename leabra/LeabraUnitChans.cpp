/*
 * Registers the leak, inhibitory, hysteresis and accommodation conductances of a unit by name,
 * with only i marked for sharing.
 */
#include "LeabraUnitChans.h"

TA_TYPE_REG(LeabraUnitChans, taBase, "channels used in Leabra units", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&LeabraUnitChans::l, "l", "", "leak");
  reg.Member(&LeabraUnitChans::i, "i", "DMEM_SHARE_SET_1", "inhibitory");
  reg.Member(&LeabraUnitChans::h, "h", "", "hysteresis (Ca)");
  reg.Member(&LeabraUnitChans::a, "a", "", "accomodation (k)");
}
