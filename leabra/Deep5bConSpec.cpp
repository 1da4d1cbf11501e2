/*
 * Routes a sender's activation into the receivers' deep5b_net instead of their ordinary net input,
 * whose two paths are overridden to contribute nothing.
 */
#include "Deep5bConSpec.h"

#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

// su_act is passed on as given, so the caller must supply the deep5b activation. The member
// pointer is what selects the receiving field; the sending itself is left to SendFullInto.
void Deep5bConSpec::Send_Deep5bNetin(LeabraSendCons* cons, LeabraNetwork* net, int thread_no, float su_act) {
  LeabraUnitSpec::SendFullInto(cons, net, thread_no, su_act, &LeabraUnit::deep5b_net);
}

TA_TYPE_REG(Deep5bConSpec, LeabraConSpec,
            "deep layer 5b connection spec -- sends deep5b activation values instead of usual act values",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  reg.Method(&Deep5bConSpec::Send_Deep5bNetin, "Send_Deep5bNetin", "CAT_Activation",
             "send the deep5b activation of the sender to the receivers' deep5b_net",
             {"cons", "net", "thread_no", "su_act"});
}
