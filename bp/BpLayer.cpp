/*
 * Sets BpUnit and BpUnitSpec as the base types of a new layer's units and unit spec.
 */
#include "BpLayer.h"

#include "BpUnit.h"
#include "BpUnitSpec.h"

void BpLayer::Initialize() {
  units.SetBaseType(BpUnit::StatTypeDef());
  unit_spec.SetBaseType(BpUnitSpec::StatTypeDef());
}

TA_TYPE_REG(BpLayer, Layer, " A feedforward backpropagation layer",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_Bp") {}
