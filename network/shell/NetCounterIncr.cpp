/*
 * Supplies the increment line, such as "epoch++;", that GenCounterText puts before the copy to the
 * network.
 */
#include "NetCounterIncr.h"
#include "Program.h"
#include "TypeDef.h"

void NetCounterIncr::GenZscBody_impl(Program* prog) {
  // With no counter the first line is empty and goes unused, since GenCounterText then writes only
  // the error comment.
  GenCounterText(prog, counter ? counter->name + "++;" : taString(), "// NetCounterIncr ERROR: vars not set!");
}

taString NetCounterIncr::GetDisplayName() const {
  return taString("Net Counter Incr: ") + (counter ? counter->name : taString("?"));
}

TA_TYPE_REG(NetCounterIncr, NetCounterBase,
            " increment a network counter: program keeps a local version of the counter, and updates both this and the network's copy",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG") {}
