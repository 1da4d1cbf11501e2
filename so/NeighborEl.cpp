/*
 * Registers the kernel element's offset and activation value with the type system.
 */
#include "NeighborEl.h"

#include "Network.h"

TA_TYPE_REG(NeighborEl, taOBase, "one element of a neighborhood function", "NO_UPDATE_AFTER") {
  reg.Member(&NeighborEl::off, "off", "", "offset from 'winning' unit");
  reg.Member(&NeighborEl::act_val, "act_val", "DEF_1.0", "activation value for this unit");
}
