/*
 * Sets a connection spec's parameters so that its projection has no initial weights, no relative
 * strength and no learning, and registers the type. The same settings are applied at construction
 * and again whenever defaults are restored.
 */
#include "MarkerConSpec.h"

#include "Network.h"
#include "RecvCons.h"
#include "Unit.h"

void MarkerConSpec::Defaults_init() {
  SetUnique("rnd", true);
  rnd.mean = 0.0;
  rnd.var = 0.0;
  SetUnique("wt_limits", true);
  wt_limits.sym = false;
  SetUnique("wt_scale", true);
  wt_scale.rel = 0.0f;
  SetUnique("lrate", true);
  lrate = 0.0f;
  cur_lrate = 0.0f;
  SetUnique("learn", true);
  learn = false;
}

// The inherited defaults must run first: whatever they write to these fields is then overwritten,
// so restoring defaults cannot turn a marker back into a learning connection.
void MarkerConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

TA_TYPE_REG(MarkerConSpec, LeabraConSpec,
            "connection spec that marks special projections: doesn't send netin or adapt weights",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  reg.Method(&MarkerConSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", "does nothing: markers never learn",
             {"cg", "ru", "net"});
  reg.Method(&MarkerConSpec::Compute_Weights, "Compute_Weights", "CAT_Learning",
             "does nothing: marker weights never change", {"cg", "ru", "net"});
  reg.Method(&MarkerConSpec::DMem_AlwaysLocal, "DMem_AlwaysLocal", "CAT_DMem",
             "a marked projection is never pruned as non-local");
}
