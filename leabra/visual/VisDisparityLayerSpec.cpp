/*
 * Turns the activity of the two eyes into a match value per unit and feeds it to the layer as
 * external input. Compute_ExtraNetin runs ComputeDispToExt during the first cycles; the values
 * then stay in ext for the rest. With hard clamping, Compute_CycleStats copies ext over the
 * activations before the inherited statistics run. The computation relies on the projection order
 * that CheckConfig_Layer tests on the first unit: right eye, left eye, then the others.
 */
#include "VisDisparityLayerSpec.h"

#include <algorithm>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "Projection.h"
#include "RecvCons.h"
#include "VisDisparityPrjnSpec.h"
#include "taMisc.h"

bool VisDisparityLayerSpec::CheckConfig_Layer(Layer* ly, bool quiet) {
  bool rval = inherited::CheckConfig_Layer(ly, quiet);
  if (!rval) return false;
  if (taMisc::CheckError(ly->units.leaves < 1, quiet, rval, "leabra vis disparity layer doesn't have any units:", ly->name))
    return false;
  Unit* u = ly->units.Leaf(0);
  if (taMisc::CheckError(u->recv.size < 2, quiet, rval,
                         "leabra vis disparity units must have >= 2 projections -- less than that:", ly->name))
    return false;
  auto is_disp = [&](int i) {
    Projection* p = u->recv.FastEl(i)->prjn;
    return p && p->GetPrjnSpec() && p->GetPrjnSpec()->InheritsFrom(VisDisparityPrjnSpec::StatTypeDef());
  };
  if (taMisc::CheckError(!is_disp(0), quiet, rval,
                         "leabra vis disparity units must have 1st prjn = VisDisparityPrjnSpec -- not", ly->name))
    return false;
  if (taMisc::CheckError(!is_disp(1), quiet, rval,
                         "leabra vis disparity units must have 2nd prjn = VisDisparityPrjnSpec -- not", ly->name))
    return false;
  return rval;
}

void VisDisparityLayerSpec::ComputeDispToExt(LeabraLayer* lay, LeabraNetwork* net) {
  if (TestError(!lay || !net, "ComputeDispToExt", "needs the layer and its network")) return;
  // The cap reads misc_1, which other disparity layers write in this same method, so the first
  // cycle is left for them to fill it.
  const bool other_res = disp.incl_other_res && net->cycle > 1;
  FOREACH_LEAF(Unit, uu, lay->units) {
    auto* u = static_cast<LeabraUnit*>(uu);
    if (u->lesioned()) continue;
    // a unit without either eye's input keeps its values; the rest of the layer goes on
    if (u->recv.size < 2) continue;
    RecvCons* rc = u->recv.FastEl(0);
    RecvCons* lc = u->recv.FastEl(1);
    if (rc->size == 0 || lc->size == 0) continue;
    // The right eye has a single connection per unit, so its activity is taken directly, without
    // the weight.
    const float right = static_cast<LeabraUnit*>(rc->Un(0, net))->act_eq;
    float left = 0.0f;
    // Weights 1.0 and 0.5 with activities 0.4 and 0.6 give products 0.4 and 0.3: the maximum is
    // 0.4, the mean 0.35.
    for (int i = 0; i < lc->size; ++i) {
      const float v = lc->Cn(i, BaseCons::WT, net) * static_cast<LeabraUnit*>(lc->Un(i, net))->act_eq;
      if (disp.max_l) left = std::max(left, v);
      else left += v;
    }
    if (!disp.max_l) left /= (float)lc->size;
    float match = std::min(left, right);
    // Stored before the cap, so that layers which project to each other read uncapped matches and
    // do not pull each other's values down in turn.
    u->misc_1 = match;
    if (other_res) {
      for (int g = 2; g < u->recv.size; ++g) {
        RecvCons* oc = u->recv.FastEl(g);
        if (oc->size == 0 || !oc->prjn || !oc->prjn->from.ptr()) continue;
        Layer* fm = oc->prjn->from.ptr();
        if (!fm->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
        LeabraLayerSpec* ls = static_cast<LeabraLayer*>(fm)->GetLeabraLayerSpec();
        if (!ls || !ls->InheritsFrom(VisDisparityLayerSpec::StatTypeDef())) continue;
        float o = 0.0f;
        for (int i = 0; i < oc->size; ++i) {
          const float v = static_cast<LeabraUnit*>(oc->Un(i, net))->misc_1;
          if (disp.max_l) o = std::max(o, v);
          else o += v;
        }
        if (!disp.max_l) o /= (float)oc->size;
        // Taking the minimum after each projection means another resolution can lower the match
        // but not raise it.
        match = std::min(match, o);
      }
    }
    u->SetExtFlag(Unit::EXT);
    u->ext = match;
  }
}

void VisDisparityLayerSpec::Compute_ExtraNetin(LeabraLayer* lay, LeabraNetwork* net) {
  // The limit is inclusive: 5 still computes in cycle 5. A limit of 1 ends before the cap by other
  // resolutions, which starts at cycle 2.
  if (disp.updt_cycles < 0 || net->cycle <= disp.updt_cycles) ComputeDispToExt(lay, net);
}

void VisDisparityLayerSpec::Compute_CycleStats(LeabraLayer* lay, LeabraNetwork* net) {
  if (clamp.hard) {
    FOREACH_LEAF(Unit, uu, lay->units) {
      auto* u = static_cast<LeabraUnit*>(uu);
      if (u->lesioned()) continue;
      // The activation variants are set together so that the statistics and learning see one
      // value, and da is zeroed because a clamped unit is not changing.
      u->act = u->act_nd = u->act_eq = u->act_lrn = u->ext;
      u->da = 0.0f;
    }
  }
  inherited::Compute_CycleStats(lay, net);
}

TA_TYPE_REG(VisDisparityLayerSpec, LeabraLayerSpec,
            "visual disparity layer: in the early cycles of settling computes each unit's match of the right-eye and "
            "the disparity-tuned left-eye inputs into its external input (and misc_1), capped by other-resolution "
            "disparity layers that project into it",
            "") {
  reg.Member(&VisDisparityLayerSpec::disp, "disp", "", "disparity computation specs");
  reg.Method(&VisDisparityLayerSpec::ComputeDispToExt, "ComputeDispToExt", "",
             "main function: compute disparity values into ext in units", {"lay", "net"});
}
