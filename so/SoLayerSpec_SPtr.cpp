/*
 * Registers the typed spec pointer without listing members or methods.
 */
#include "SoLayerSpec_SPtr.h"

#include "Network.h"

TA_TYPE_REG(SoLayerSpec_SPtr, SpecPtr<SoLayerSpec>, "", "INLINE NO_UPDATE_AFTER CAT_Spec") {}
