/*
 * Registers the layer spec's pointer class with the type system.
 */
#include "LeabraLayerSpec_SPtr.h"

#include "Network.h"

TA_TYPE_REG(LeabraLayerSpec_SPtr, SpecPtr<LeabraLayerSpec>, "", "INLINE NO_UPDATE_AFTER CAT_Spec") {}
