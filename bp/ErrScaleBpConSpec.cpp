/*
 * Collects the error for one sending unit by summing weight times err_scale times dEdNet over its
 * receivers, whose dEdNet must already be computed.
 */
#include "ErrScaleBpConSpec.h"

#include "BpSendCons.h"
#include "BpNetwork.h"
#include "BpUnit.h"
#include "Network.h"

float ErrScaleBpConSpec::Compute_dEdA(BpSendCons* cg, BpUnit* su, Network* net) {
  if (cg->size == 0) return 0.0f;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  // Only the first receiver's type is tested; the casts in the loop rely on the whole group
  // sharing it.
  if (!BpUnit::FromUnit(flat[un_idx[0]])) return 0.0f;
  float rval = 0.0f;
  for (int i = 0; i < cg->size; ++i)
    rval += C_Compute_dEdA(cg->Cn(i, WT, net), static_cast<BpUnit*>(flat[un_idx[i]])->dEdNet);
  return rval;
}

TA_TYPE_REG(ErrScaleBpConSpec, BpConSpec, " con spec that scales the error by given parameter", "EXT_spec CAT_Bp") {
  reg.Member(&ErrScaleBpConSpec::err_scale, "err_scale", "", "the scaling parameter");
  reg.Method(&ErrScaleBpConSpec::Compute_dEdA, "Compute_dEdA", "CAT_Learning", "get error from units I send to",
             {"cg", "su", "net"});
}
