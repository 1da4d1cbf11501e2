#include "Projection_Group.h"

#include "Layer.h"   // completes the layer reference of Projection

TA_TYPE_REG(Projection_Group, taGroup_impl, "group of projections", "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network") {
  reg.Member(&Projection_Group::send_prjns, "send_prjns", "NO_SAVE HIDDEN",
             "if true, this is a group of sending projections, not receiving projections");
}
