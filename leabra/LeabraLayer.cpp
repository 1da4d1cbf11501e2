#include "LeabraLayer.h"

#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

void LeabraLayer::Initialize() {
  projections.SetBaseType(LeabraPrjn::StatTypeDef());
  units.SetBaseType(LeabraUnit::StatTypeDef());
  unit_spec.SetBaseType(LeabraUnitSpec::StatTypeDef());
  hard_clamped = false;
}

TA_TYPE_REG(LeabraLayer, Layer, "Leabra Layer: implicit inhibition for soft kWTA behavior",
            "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE CAT_Leabra") {
  reg.Member(&LeabraLayer::hard_clamped, "hard_clamped", "NO_SAVE READ_ONLY SHOW CAT_Activation",
             "if true, indicates that this layer was actually hard clamped -- this is normally set by the Compute_HardClamp function called by Settle_Init() or NewInputData_Init() -- it is used to provide more efficient processing by skipping net input computations for units in hard-clamped layers");
}
