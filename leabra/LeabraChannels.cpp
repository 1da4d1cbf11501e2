/*
 * Registers the five per-channel floats as one inline type; a new object holds 0 in each until its
 * owner sets other values.
 */
#include "LeabraChannels.h"

TA_TYPE_REG(LeabraChannels, taOBase, "channels used in Leabra", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&LeabraChannels::e, "e", "", "excitatory (glutamatergic sodium)");
  reg.Member(&LeabraChannels::l, "l", "", "constant leak (potassium)");
  reg.Member(&LeabraChannels::i, "i", "", "inhibitory");
  reg.Member(&LeabraChannels::h, "h", "", "hysteresis (calcium)");
  reg.Member(&LeabraChannels::a, "a", "", "accommodation (potassium)");
}
