#include "ClLayerSpec.h"

#include "Network.h"

#include "SoLayer.h"
#include "SoUnit.h"
#include "UnitSpec.h"

void ClLayerSpec::Compute_Act_post(SoLayer* lay, Network* net) {
  if (!lay) return;
  if (lay->ext_flag & Unit::EXT) {
    SoLayerSpec::Compute_Act_post(lay, net);
    return;
  }
  if (lay->units.leaves == 0) return;
  SoUnit* w = FindWinner(lay);
  if (!w) return;
  UnitSpec* us = lay->GetUnitSpec();
  const float amin = us ? us->act_range.min : 0.0f;
  const float amax = us ? us->act_range.max : 1.0f;
  const float n = (float)lay->units.leaves;
  lay->avg_act = amax / n + (n - 1.0f) * amin / n;
  // the sum that goes with it: a competitive layer above normalises its input by this sum, which
  // would otherwise stay at its first value (0) and stop that layer learning
  lay->sum_act = amax + (n - 1.0f) * amin;
  w->act = amax;
  w->act_i = lay->avg_act;
}

TA_TYPE_REG(ClLayerSpec, SoLayerSpec, "competitive learning layer spec", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Method(&ClLayerSpec::Compute_Act_post, "Compute_Act_post", "",
             "perform post-processing of activations, often amounting to full recomputing of them depending on "
             "layer-level constraints -- also calls AvgAct at the end set activation to be 1.0 for unit with most "
             "input, 0 else",
             {"lay", "net"});
}
