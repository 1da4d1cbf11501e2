/*
 * Registers the two ODE constraint parameters with their defaults and, after an edit, forces erp
 * into 0.01 to 0.99 and cfm into 1e-9 to 1.
 */
#include "ODEIntParams.h"

TA_TYPE_REG(ODEIntParams, taOBase, "ODE integration parameters", "INLINE CAT_VirtEnv") {
  reg.Member(&ODEIntParams::erp, "erp", "DEF_0.2",
             "error reduction parameter (0-1, .1-.8 useful range) -- how much of the joint error is reduced at the next time step");
  reg.Member(&ODEIntParams::cfm, "cfm", "DEF_1e-05",
             "constraint force mixing parameter (0-1, 1e-9 - 1 useful range) -- how soft the constraint is (0 = hard, 1 = soft)");
}

void ODEIntParams::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // NaN fails every comparison: it lands on the lower bound
  if (!(erp >= 0.01f)) erp = 0.01f;
  // An erp of 1.5 ends at 0.99.
  if (erp > 0.99f) erp = 0.99f;
  if (!(cfm >= 1e-9f)) cfm = 1e-9f;
  if (cfm > 1.0f) cfm = 1.0f;
}
