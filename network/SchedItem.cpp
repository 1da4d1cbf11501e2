/*
 * Registers a schedule point's fields and lookup with the type system, and formats a point for
 * display: start 10 with value 0.5 reads "10: 0.5".
 */
#include "SchedItem.h"

TA_TYPE_REG(SchedItem, taOBase, " one element of a schedule", "NO_UPDATE_AFTER CAT_Network ") {
  reg.Member(&SchedItem::start_ctr, "start_ctr", "", "ctr number to start at for this item");
  reg.Member(&SchedItem::start_val, "start_val", "", "starting value for item");
  // The owning schedule's after-edit update overwrites this and step.
  reg.Member(&SchedItem::duration, "duration", "HIDDEN", "duration (from start_ctr)");
  reg.Member(&SchedItem::step, "step", "HIDDEN", "linear step to take for each increment of ctr");
  reg.Method(&SchedItem::GetVal, "GetVal", "", "get value for given ctr value", {"ctr"});
}

taString SchedItem::GetDesc() const {
  return taString(start_ctr) + ": " + taString::format("%g", (double)start_val);
}
