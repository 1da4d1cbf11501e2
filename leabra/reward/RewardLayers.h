#pragma once
// Small lookups the reward layer specs share: value units, partner layers and their order.

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "BaseSpec.h"
#include "taMisc.h"

namespace reward {

// the value unit of group gpidx (or of the layer), null when there is none
inline LeabraUnit* ValueUnit(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx) {
  if (lay->UnitAccess_NUnits(acc_md) < 1) return nullptr;
  return LeabraUnit::FromUnit(lay->UnitAccess(acc_md, 0, gpidx));
}

// the first unit of a layer, through its unit groups
inline LeabraUnit* FirstUnit(Layer* lay) {
  return lay && lay->units.leaves > 0 ? LeabraUnit::FromUnit(lay->units.Leaf(0)) : nullptr;
}

// true when other comes after lay in the network's leaf list of layers
inline bool IsAfter(Network* net, Layer* other, Layer* lay) {
  return net && net->layers.FindLeafEl(other) > net->layers.FindLeafEl(lay);
}

// Scripts can call the layer steps with null for the layer or the network: refused with an
// error, never dereferenced. True when refused.
inline bool NoLayerOrNet(const taBase* spec, const void* lay, const void* net, const char* fun) {
  return taMisc::TestError(spec, !lay || !net, fun, "needs a layer and its network, got null");
}

// the message of every automatic repair of a shared spec
inline const char* kRepairNote = "(make sure this is appropriate for all layers that use this spec!)";

// A configuration check's automatic repair of spec: said (unless quiet) as a warning, since
// the layer runs once it is made -- an error would fail a batch run that did nothing wrong.
// True when test holds, so the caller repairs.
inline bool ReportRepair(bool test, bool quiet, const char* requirement, const BaseSpec* spec) {
  if (!test) return false;
  if (!quiet) taMisc::Warning(requirement, spec ? spec->name : taString(), kRepairNote);
  return true;
}

}  // namespace reward
