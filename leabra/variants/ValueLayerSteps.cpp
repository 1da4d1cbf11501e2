/*
 * Holds stateless helpers for layer specs that code values over units: configuration checks that
 * repair what they report, error bookkeeping, and adjustments to bias scales and incoming weights.
 * The checks write into the unit and connection specs themselves, so a repair reaches every layer
 * that shares the spec. Both the self-connection check and the weight bias rely on one test for
 * self projections, which keeps them agreed on which projections count as such.
 */
#include "ValueLayerSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LeabraConSpec.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "MarkerConSpec.h"
#include "Projection.h"
#include "RecvCons.h"
#include "ScalarValSelfPrjnSpec.h"
#include "taMisc.h"

LeabraUnit* ValueLayerSteps::UnitAt(LeabraLayer* lay, Layer::AccessMode acc_md, int i, int gpidx) {
  return LeabraUnit::FromUnit(lay->UnitAccess(acc_md, i, gpidx));
}

// Only ACC_GP access on a layer with unit groups is tested; a null layer or any other access mode
// returns false without a report. With 4 groups, 0 to 3 pass, while -1 and 4 are reported.
bool ValueLayerSteps::BadGroup(const Layer* lay, Layer::AccessMode acc_md, int gpidx, const char* fun) {
  if (!lay || acc_md != Layer::ACC_GP || !lay->unit_groups || (gpidx >= 0 && gpidx < lay->gp_geom.n)) return false;
  return lay->TestError(true, fun, "unit group index", taString(gpidx), "is outside the layer's",
                        taString(lay->gp_geom.n), "unit groups:", lay->name);
}

bool ValueLayerSteps::HasBiasWt(const Unit* u) {
  return u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0;
}

// %g keeps six significant digits and drops trailing zeros, so 0.25 prints as 0.25 and 1.0 as 1;
// the buffer is ample for any float.
taString ValueLayerSteps::FmtG(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g", (double)v);
  return taString(buf);
}

bool ValueLayerSteps::IsSelfPrjn(const RecvCons* cg) {
  return cg->prjn && cg->prjn->GetPrjnSpec() &&
         cg->prjn->GetPrjnSpec()->InheritsFrom(ScalarValSelfPrjnSpec::StatTypeDef());
}

bool ValueLayerSteps::NoAddErr(LeabraLayer* lay) {
  return lay->HasLayerFlag(Layer::NO_ADD_SSE) ||
         (lay->HasExtFlag(Unit::COMP) && lay->HasLayerFlag(Layer::NO_ADD_COMP_SSE));
}

// The layer keeps the averaged or rooted error while the caller gets the raw sum. With r = 8,
// n_vals = 2 and both options on, lay->sse becomes 2 and 8 is returned. If the layer's errors do
// not count, the caller gets 0 with n_vals cleared, but lay->sse keeps its value.
float ValueLayerSteps::FinishSSE(LeabraLayer* lay, float r, int& n_vals, bool unit_avg, bool sqrt) {
  lay->sse = r;
  if (unit_avg && n_vals > 0) lay->sse /= (float)n_vals;
  // The bool parameter hides the function name here, so the std:: qualifier is required.
  if (sqrt) lay->sse = std::sqrt(lay->sse);
  if (NoAddErr(lay)) {
    n_vals = 0;
    return 0.0f;
  }
  return r;
}

void ValueLayerSteps::CheckGcBias(LeabraLayer* lay, bool quiet, bool& rval) {
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(lay->GetUnitSpec());
  if (!us) return;
  if (taMisc::CheckError(us->hyst.init, quiet, rval,
                         "bias_val.un = GCH requires UnitSpec hyst.init = false, I just set it for you in spec:",
                         us->name, "(make sure this is appropriate for all layers that use this spec!)")) {
    // Marks the member as this spec's own before changing it, so that inheritance from a parent
    // spec does not put the old setting back.
    us->SetUnique("hyst", true);
    us->hyst.init = false;
  }
  if (taMisc::CheckError(us->acc.init, quiet, rval,
                         "bias_val.un = GC requires UnitSpec acc.init = false, I just set it for you in spec:", us->name,
                         "(make sure this is appropriate for all layers that use this spec!)")) {
    us->SetUnique("acc", true);
    us->acc.init = false;
  }
}

// Looks only at the first unit's receiving groups, which stand for the whole layer; a layer
// without units passes. Groups without a Leabra connection spec are skipped.
void ValueLayerSteps::CheckSelfCons(LeabraLayer* lay, const char* kind, bool quiet, bool& rval) {
  Unit* u0 = lay->units.leaves > 0 ? lay->units.Leaf(0) : nullptr;
  if (!u0) return;
  const taString k(kind);
  for (int g = 0; g < u0->recv.size; ++g) {
    RecvCons* cg = u0->recv.FastEl(g);
    if (!IsSelfPrjn(cg)) continue;
    LeabraConSpec* cs = LeabraConSpec::FromSpec(cg->GetConSpec());
    if (!cs) continue;
    if (taMisc::CheckError(cs->wt_scale.rel > 0.5f, quiet, rval,
                           k + " val self connections should have wt_scale < .5, I just set it to .1 for you (make sure "
                               "this is appropriate for all connections that use this spec!)")) {
      cs->SetUnique("wt_scale", true);
      cs->wt_scale.rel = 0.1f;
    }
    if (taMisc::CheckError(cs->lrate > 0.0f, quiet, rval,
                           k + " val self connections should have lrate = 0, I just set it for you in spec:", cs->name,
                           "(make sure this is appropriate for all layers that use this spec!)")) {
      cs->SetUnique("lrate", true);
      cs->lrate = 0.0f;
    }
  }
}

// An abs scale of 1 gives a bias_scale of 0.01. Units lacking a Leabra unit spec or bias spec keep
// the scale they had.
void ValueLayerSteps::SetBwtScale(LeabraLayer* lay) {
  FOREACH_LEAF(Unit, un, lay->units) {
    LeabraUnit* u = LeabraUnit::FromUnit(un);
    LeabraUnitSpec* us = u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr;
    LeabraConSpec* bs = us ? LeabraConSpec::FromSpec(us->bias_spec.SPtr()) : nullptr;
    if (bs) u->bias_scale = bs->wt_scale.abs / 100.0f;
  }
}

void ValueLayerSteps::AddWtBias(Unit* u, float d, Network* net) {
  for (int g = 0; g < u->recv.size; ++g) {
    RecvCons* cg = u->recv.FastEl(g);
    ConSpec* cs = cg->GetConSpec();
    if (!cs || MarkerConSpec::IsMarker(cs) || IsSelfPrjn(cg)) continue;
    for (int k = 0; k < cg->size; ++k) {
      float& w = cg->Cn(k, BaseCons::WT, net);
      // With limits 0 to 1, a weight of 0.95 and d = 0.1 end at 1; the excess is lost, so a later
      // call with -0.1 gives 0.9.
      w = std::min(cs->wt_limits.max, std::max(cs->wt_limits.min, w + d));
    }
    // Runs once per group, after its last weight has changed, so the spec's follow-up step sees
    // the final weights.
    cs->Init_Weights_post(cg, u, net);
  }
}
