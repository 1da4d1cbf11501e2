#pragma once
// ValueLayerSteps: the pieces the scalar and two-dimensional value layer specs share -- their
// configuration checks of the unit spec and of self projections, error bookkeeping, the bias
// scale of bias weights, the weight bias of one unit and unit labels.

#include "Layer.h"
#include "taString.h"

class LeabraLayer;
class LeabraLayerSpec;
class LeabraNetwork;
class LeabraUnit;
class Network;
class RecvCons;
class Unit;

class ValueLayerSteps {
 public:
  static LeabraUnit* UnitAt(LeabraLayer* lay, Layer::AccessMode acc_md, int i, int gpidx);
  // a group index a script passed that names no group of the layer: reported, true
  static bool BadGroup(const Layer* lay, Layer::AccessMode acc_md, int gpidx, const char* fun);
  static bool HasBiasWt(const Unit* u);
  static taString FmtG(float v);
  static bool IsSelfPrjn(const RecvCons* cg);
  // the layer's errors do not count (NO_ADD_SSE, or COMP with NO_ADD_COMP_SSE)
  static bool NoAddErr(LeabraLayer* lay);
  // the layer's sse from the raw sum r: per value, square root; the returned value
  static float FinishSSE(LeabraLayer* lay, float r, int& n_vals, bool unit_avg, bool sqrt);
  // GC biases need the unit spec's hyst.init and acc.init off (repaired)
  static void CheckGcBias(LeabraLayer* lay, bool quiet, bool& rval);
  // self projections of the first unit: weak and not learning (repaired); kind names the layer
  static void CheckSelfCons(LeabraLayer* lay, const char* kind, bool quiet, bool& rval);
  // bias weights at a hundredth of their usual scale
  static void SetBwtScale(LeabraLayer* lay);
  // d onto every weight into u but self projections and markers, within the weight limits
  static void AddWtBias(Unit* u, float d, Network* net);
  // fn(lay) for every layer of net whose layer spec is sp
  template <class F> static void ForSpecLayers(LeabraNetwork* net, const LeabraLayerSpec* sp, F fn);
};

#include "LeabraLayer.h"
#include "LeabraNetwork.h"

template <class F> void ValueLayerSteps::ForSpecLayers(LeabraNetwork* net, const LeabraLayerSpec* sp, F fn) {
  if (!net) return;
  FOREACH_LEAF(Layer, l, net->layers) {
    LeabraLayer* lay = dynamic_cast<LeabraLayer*>(l);
    if (lay && lay->spec.SPtr() == sp) fn(lay);
  }
}
