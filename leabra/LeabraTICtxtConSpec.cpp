/*
 * Implements how context projections send and learn: a sender's activation goes in full into its
 * receivers' net_ctxt, and weights change by the receiver's phase difference times the sender's
 * p_act_p.
 */
#include "LeabraTICtxtConSpec.h"

#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

void LeabraTICtxtConSpec::Send_CtxtNetin(LeabraSendCons* cons, LeabraNetwork* net, int thread_no, float su_act) {
  LeabraUnitSpec::SendFullInto(cons, net, thread_no, su_act, &LeabraUnit::net_ctxt);
}

void LeabraTICtxtConSpec::Compute_dWt_LeabraCHL(LeabraSendCons* cons, LeabraUnit* su, LeabraNetwork* net) {
  // With ignore_unlearnable set, an unlearnable trial leaves the DWT values as they were.
  if (ignore_unlearnable && net->unlearnable_trial) return;
  float* dw = cons->OwnCnVar(DWT);
  const int* idx = cons->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float s = su->p_act_p;   // the previous trial's sending activity
  for (int i = 0; i < cons->size; ++i) {
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    // Adds the receiver's phase difference times cur_lrate times s: act_p 0.8, act_m 0.5,
    // cur_lrate 0.02 and s 0.5 add 0.003.
    C_Compute_dWt_Delta(dw[i], ru->act_p, ru->act_m, s);
  }
}

TA_TYPE_REG(LeabraTICtxtConSpec, LeabraConSpec,
            "leabra TI (temporal integration) context con spec",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  reg.Method(&LeabraTICtxtConSpec::Send_CtxtNetin, "Send_CtxtNetin", "CAT_Activation",
             "send the context activation of the sender to the receivers' net_ctxt",
             {"cons", "net", "thread_no", "su_act"});
}
