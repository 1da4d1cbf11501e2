/*
 * Gives the intact units of a layer shares in proportion to exp(softmax_gain * net), scaled into
 * the activation range, and then averages. act holds the raw exponentials until the last loop
 * divides them by their sum, so that loop must come after the sum is complete.
 */
#include "SoftMaxLayerSpec.h"

#include "Network.h"

#include <cmath>

#include "SoLayer.h"
#include "SoUnit.h"
#include "UnitSpec.h"

void SoftMaxLayerSpec::Compute_Act_post(SoLayer* lay, Network* net) {
  if (!lay) return;
  if (lay->ext_flag & Unit::EXT) {
    Compute_AvgAct(lay, net);
    return;
  }
  UnitSpec* us = lay->GetUnitSpec();
  const float amin = us ? us->act_range.min : 0.0f;
  const float arng = us ? us->act_range.range : 1.0f;
  float sum = 0.0f;
  float max_net = -1e20f;
  {
    FOREACH_LEAF(Unit, u, lay->units) {
      if (u->lesioned()) continue;
      u->act = std::exp(softmax_gain * u->net);
      sum += u->act;
      if (u->net > max_net) max_net = u->net;
    }
  }
  if (!std::isfinite(sum)) {
    // an overflowing exponential would make every share inf/inf: shifting the exponents by
    // the largest one gives the same shares without overflow
    sum = 0.0f;
    FOREACH_LEAF(Unit, u, lay->units) {
      if (u->lesioned()) continue;
      // With gain 1, nets of 100 and 99 overflow a float in the first pass. Here they become
      // exp(0) = 1 and exp(-1) = 0.368, which gives shares of about 0.73 and 0.27.
      u->act = std::exp(softmax_gain * (u->net - max_net));
      sum += u->act;
    }
  }
  // The sum is 0 when all units are lesioned or all exponentials underflow, and the division is
  // then skipped.
  if (sum > 0.0f) {
    FOREACH_LEAF(Unit, u, lay->units) {
      if (!u->lesioned()) u->act = amin + arng * (u->act / sum);
    }
  }
  Compute_AvgAct(lay, net);
}

TA_TYPE_REG(SoftMaxLayerSpec, SoLayerSpec, "soft competitive learning layer spec: does a softmax on the units",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So") {
  reg.Member(&SoftMaxLayerSpec::softmax_gain, "softmax_gain", "DEF_1.0", "gain of the softmax function");
}
