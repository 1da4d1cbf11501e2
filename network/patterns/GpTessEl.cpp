/*
 * Gives a group tessellation element its display text, the offset followed by its p_con, and
 * registers both fields with descriptions under the type system.
 */
#include "GpTessEl.h"

taString GpTessEl::GetDisplayName() const { return send_gp_off.GetStr() + ": " + taString(p_con); }

TA_TYPE_REG(GpTessEl, taOBase, "one element of a tesselation specification for groups", "NO_UPDATE_AFTER CAT_Spec") {
  reg.Member(&GpTessEl::send_gp_off, "send_gp_off", "",
             "offset of the sending group from the centre computed for the receiving group");
  reg.Member(&GpTessEl::p_con, "p_con", "",
             "proportion of connectivity from this group -- a negative value means make only symmetric connections");
}
