/*
 * Registers the two synaptic-depression settings of LeabraNetMisc with the type system, so that
 * they can be edited by name; the CONDSHOW_ON_cyc_syn_dep directive shows the interval only while
 * the switch is on.
 */
#include "LeabraNetMisc.h"

TA_TYPE_REG(LeabraNetMisc, taOBase, "misc network-level parameters for Leabra", "INLINE CAT_Leabra") {
  reg.Member(&LeabraNetMisc::cyc_syn_dep, "cyc_syn_dep", "",
             "if true, enable synaptic depression calculations at the synapse level (also need conspecs to "
             "implement this -- this just enables computation)");
  reg.Member(&LeabraNetMisc::syn_dep_int, "syn_dep_int", "CONDSHOW_ON_cyc_syn_dep",
             "synaptic depression interval -- how frequently to actually perform synaptic depression within a "
             "trial (uses ct_cycle variable which counts up continously through trial)");
}
