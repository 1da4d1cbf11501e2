/*
 * Sets the Cs types as base types for a layer's units and unit spec, and resets activations by
 * handing Init_Acts to the units with no lesion test.
 */
#include "CsLayer.h"

#include "CsUnit.h"
#include "CsUnitSpec.h"
#include "Network.h"

void CsLayer::Initialize() {
  units.SetBaseType(CsUnit::StatTypeDef());
  unit_spec.SetBaseType(CsUnitSpec::StatTypeDef());
}

void CsLayer::Init_Acts(Network* net) {
  FOREACH_LEAF(Unit, u, units) u->Init_Acts(net);
}

TA_TYPE_REG(CsLayer, Layer, "A constraint-satisfaction layer",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_Cs") {
  reg.Method(&CsLayer::Init_Acts, "Init_Acts", "CAT_Activation", "Initialize the unit state variables", {"net"});
}
