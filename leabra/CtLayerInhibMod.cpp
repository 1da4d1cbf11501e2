/*
 * Registers the settings by which a layer departs from the network's inhibition modulation and
 * averaging start. The sinusoidal and the final part have separate switches, so a layer can
 * replace one and keep the network's values for the other.
 */
#include "CtLayerInhibMod.h"

TA_TYPE_REG(CtLayerInhibMod, SpecMemberBase, "layer-level sinusoidal and final inhibitory modulation parameters", "INLINE CAT_Leabra") {
  reg.Member(&CtLayerInhibMod::manual_sravg, "manual_sravg", "", "the layer's averaging state is set by a program");
  reg.Member(&CtLayerInhibMod::sravg_delay, "sravg_delay", "DEF_0", "cycles of delay before medium time-scale averaging starts");
  reg.Member(&CtLayerInhibMod::use_sin, "use_sin", "", "use the layer's burst_i and trough_i instead of the network's");
  reg.Member(&CtLayerInhibMod::burst_i, "burst_i", "CONDSHOW_ON_use_sin", "largest reduction of inhibition in the positive half of the wave");
  reg.Member(&CtLayerInhibMod::trough_i, "trough_i", "CONDSHOW_ON_use_sin", "largest extra inhibition in the negative half");
  // Because inhib_i starts at 0, switching this on without setting it replaces the network's final
  // inhibition with none.
  reg.Member(&CtLayerInhibMod::use_fin, "use_fin", "", "use the layer's inhib_i instead of the network's");
  reg.Member(&CtLayerInhibMod::inhib_i, "inhib_i", "CONDSHOW_ON_use_fin", "largest extra inhibition during the final inhibitory phase");
}
