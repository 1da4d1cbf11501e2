#include "LeabraLayer.h"

#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

void LeabraLayer::Initialize() {
  projections.SetBaseType(LeabraPrjn::StatTypeDef());
  units.SetBaseType(LeabraUnit::StatTypeDef());
  unit_spec.SetBaseType(LeabraUnitSpec::StatTypeDef());
}

TA_TYPE_REG(LeabraLayer, Layer, "Leabra Layer: implicit inhibition for soft kWTA behavior",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_Leabra") {}
