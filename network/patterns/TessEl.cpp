/*
 * Builds an element's display text from its offset and weight, and registers both fields with
 * their descriptions.
 */
#include "TessEl.h"

taString TessEl::GetDisplayName() const { return send_off.GetStr() + ": " + taString(wt_val); }

TA_TYPE_REG(TessEl, taOBase, "one element of a tesselation specification", "NO_UPDATE_AFTER CAT_Spec") {
  reg.Member(&TessEl::send_off, "send_off", "", "offset from current receiving unit");
  reg.Member(&TessEl::wt_val, "wt_val", "", "value to assign to weight");
}
