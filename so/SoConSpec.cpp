/*
 * Holds what the self-organizing connection specs share: defaults, weight initialisation, the
 * weight update and the input averages. Derived specs add to DWT, some after calling
 * Compute_AvgInAct, and Compute_Weights then works that change into the weights and applies the
 * limits. The previous change, PDW, is touched only when a group's records have room for it.
 */
#include "SoConSpec.h"

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "SoCon.h"
#include "SoLayer.h"
#include "SoRecvCons.h"

void SoConSpec::Initialize() {
  min_obj_type = SoCon::StatTypeDef();
  lrate = 0.1f;
  avg_act_source = LAYER_AVG_ACT;
  rnd.mean = 0.5;
  wt_limits.type = WeightLimits::MIN_MAX;
  wt_limits.min = 0.0f;
  wt_limits.max = 1.0f;
}

void SoConSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(SoConSpec::StatTypeDef());
  // Any SoConSpec type is accepted as a child, while the element type is set to this spec's own
  // type.
  children.el_typ = GetTypeDef();
}

void SoConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  inherited::C_Init_Weights(cg, idx, ru, su, net);
  // PDW is variable 2, so a group with only two variables per connection has no slot to clear.
  if (cg->NConVars() > PDW) cg->Cn(idx, PDW, net) = 0.0f;
}

bool SoConSpec::Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) {
  // The flag is tested first, so DrawWeights_Group does not run unless the plain weight step is
  // kept; on false, PDW is not cleared here.
  if (!(KeptInitSteps<SoConSpec>() & PLAIN_WEIGHTS) || !DrawWeights_Group(cg, net)) return false;
  if (cg->NConVars() > PDW) FillConVar(cg, PDW, 0.0f, net);
  return true;
}

void SoConSpec::Compute_Weights(RecvCons* cg, Unit* ru, Network* net) {
  if (cg->NConVars() <= PDW) {   // not SoCon records: plain update
    inherited::Compute_Weights(cg, ru, net);
    return;
  }
  const int n = cg->size;
  if (cg->OwnCons()) {
    float* wts = cg->OwnCnVar(WT);
    float* dwts = cg->OwnCnVar(DWT);
    float* pdws = cg->OwnCnVar(PDW);
    int i = 0;
    // Four connections per pass, then the tail: with n = 10 this loop covers 0 to 7 and the next
    // one 8 and 9.
    for (; i + 4 <= n; i += 4) {
      C_Compute_Weights(wts[i], dwts[i], pdws[i]);
      C_Compute_Weights(wts[i + 1], dwts[i + 1], pdws[i + 1]);
      C_Compute_Weights(wts[i + 2], dwts[i + 2], pdws[i + 2]);
      C_Compute_Weights(wts[i + 3], dwts[i + 3], pdws[i + 3]);
    }
    for (; i < n; ++i) C_Compute_Weights(wts[i], dwts[i], pdws[i]);
  } else {
    for (int i = 0; i < n; ++i)
      C_Compute_Weights(cg->PtrCn(i, WT, net), cg->PtrCn(i, DWT, net), cg->PtrCn(i, PDW, net));
  }
  // Limits are applied once the whole group is updated, for both storage layouts.
  ApplyLimits(cg, ru, net);
}

void SoConSpec::Compute_AvgInAct(SoRecvCons* cg, Unit* ru, Network* net) {
  if (!cg) return;
  if (avg_act_source == LAYER_AVG_ACT) {
    // The layer's stored values are copied as they stand, so the sending layer's averages must
    // already be up to date when this runs.
    Layer* from = cg->prjn ? cg->prjn->from.ptr() : nullptr;
    if (from && from->InheritsFrom(SoLayer::StatTypeDef())) {
      SoLayer* sl = static_cast<SoLayer*>(from);
      cg->avg_in_act = sl->avg_act;
      cg->sum_in_act = sl->sum_act;
      return;
    }
    // a plain sending layer keeps no averages: fall through to computing them
  }
  // An empty group keeps its earlier average and sum, which also avoids dividing by zero.
  // Otherwise activations 0.2, 0.4 and 0.9 give a sum of 1.5 and an average of 0.5.
  if (cg->size == 0) return;
  Unit** flat = net->units_flat.Els();
  const int* un_idx = cg->UnIdxArray();
  float sum = 0.0f;
  for (int i = 0; i < cg->size; ++i) sum += flat[un_idx[i]]->act;
  cg->sum_in_act = sum;
  cg->avg_in_act = sum / (float)cg->size;
}

TA_TYPE_REG(SoConSpec, ConSpec, "generic self-organizing algorithm connection specification",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So STEM_BASE VIRT_BASE") {
  reg.Enum<SoConSpec::AvgInActSource>(
      "AvgInActSource",
      {{"LAYER_AVG_ACT", 0, "from layer's average activation"},
       {"COMPUTE_AVG_ACT", 1,
        "compute the avg_in_act directly from my inputs (more computationally expensive but always accurate)"}});
  reg.Member(&SoConSpec::lrate, "lrate", "DEF_0.1", "learning rate");
  reg.Member(&SoConSpec::avg_act_source, "avg_act_source", "DEF_LAYER_AVG_ACT",
             "source of average input actviation value");
  reg.Method(&SoConSpec::Compute_Weights, "Compute_Weights", "CAT_Learning",
             "update weights (ie. add delta-wt to wt, zero delta-wt)", {"cg", "ru", "net"});
  reg.Method(&SoConSpec::Compute_AvgInAct, "Compute_AvgInAct", "", "compute the average input activation",
             {"cg", "ru", "net"});
}
