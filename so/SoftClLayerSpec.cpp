/*
 * Rescales a layer's activations to shares of their sum, mapped onto the activation range, and
 * then averages them. A layer with external input is only averaged. act_i is not touched, so it
 * keeps what the unit spec stored.
 */
#include "SoftClLayerSpec.h"

#include "Network.h"

#include "SoLayer.h"
#include "UnitSpec.h"

void SoftClLayerSpec::Compute_Act_post(SoLayer* lay, Network* net) {
  if (!lay) return;
  if (lay->ext_flag & Unit::EXT) {
    Compute_AvgAct(lay, net);
    return;
  }
  // lesioned units are counted and rescaled too: their stale activation stays in the sum
  float sum = 0.0f;
  FOREACH_LEAF(Unit, u, lay->units) { sum += u->act; }
  // A sum of 0 has no shares to give, so the activations stay as they are and no division by zero
  // occurs.
  if (sum > 0.0f) {
    UnitSpec* us = lay->GetUnitSpec();
    const float m = us ? us->act_range.min : 0.0f;
    const float r = us ? us->act_range.range : 1.0f;
    // Activations 1 and 3 with minimum 0 and range 1 become 0.25 and 0.75.
    FOREACH_LEAF(Unit, u, lay->units) { u->act = u->act / sum * r + m; }
  }
  Compute_AvgAct(lay, net);
}

TA_TYPE_REG(SoftClLayerSpec, SoLayerSpec, "soft competitive learning layer spec: does a softmax on the units",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Method(&SoftClLayerSpec::Compute_Act_post, "Compute_Act_post", "",
             "perform post-processing of activations, often amounting to full recomputing of them depending on "
             "layer-level constraints -- also calls AvgAct at the end set activation to be softmax of unit "
             "activations",
             {"lay", "net"});
}
