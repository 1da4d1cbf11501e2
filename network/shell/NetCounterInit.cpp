/*
 * Supplies the reset line, such as "epoch = 0;", that GenCounterText puts before the copy to the
 * network.
 */
#include "NetCounterInit.h"
#include "Program.h"
#include "TypeDef.h"

void NetCounterInit::GenZscBody_impl(Program* prog) {
  // With no counter the first line is empty and goes unused, since GenCounterText then writes only
  // the error comment.
  GenCounterText(prog, counter ? counter->name + " = 0;" : taString(), "// NetCounterInit ERROR: vars not set!");
}

taString NetCounterInit::GetDisplayName() const {
  return taString("Net Counter Init: ") + (counter ? counter->name : taString("?"));
}

TA_TYPE_REG(NetCounterInit, NetCounterBase,
            " initialize a network counter: program keeps a local version of the counter, and updates both this and the network's copy",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG") {}
