/*
 * Registers the channel's rates, thresholds and update timing, along with UpdateBasis, which
 * applies the rates and thresholds to one unit.
 */
#include "VChanSpec.h"
#include "TypeRegRef.h"

TA_TYPE_REG(VChanSpec, taOBase, "voltage gated channel specs", "INLINE NO_UPDATE_AFTER CAT_Leabra") {
  reg.Member(&VChanSpec::on, "on", "DEF_false", "the channel is on");
  // Used as the fraction of the gap to act closed per update: at .01 and a steady act of 1, a
  // basis starting from 0 first passes .5 on update 69.
  reg.Member(&VChanSpec::b_inc_dt, "b_inc_dt", "CONDSHOW_ON_on AKA_b_dt", "time constant for increases of the basis variable");
  reg.Member(&VChanSpec::b_dec_dt, "b_dec_dt", "CONDSHOW_ON_on", "time constant for decreases of the basis variable");
  reg.Member(&VChanSpec::a_thr, "a_thr", "CONDSHOW_ON_on", "activation threshold of the channel");
  // Between d_thr and a_thr the switch keeps its state, so a basis hovering near one threshold
  // does not flip it back and forth.
  reg.Member(&VChanSpec::d_thr, "d_thr", "CONDSHOW_ON_on", "deactivation threshold of the channel");
  // Exactly 1 selects another rule: gc becomes the basis itself while on, instead of approaching
  // 1.
  reg.Member(&VChanSpec::g_dt, "g_dt", "CONDSHOW_ON_on", "time constant for changing the conductance");
  reg.Member(&VChanSpec::init, "init", "CONDSHOW_ON_on", "initialise the channel variables when the state is initialised between trials");
  reg.Member(&VChanSpec::trl, "trl", "CONDSHOW_ON_on", "update after every trial instead of every cycle");
  RegRefMethod(reg, &VChanSpec::UpdateBasis, "UpdateBasis", "CAT_Leabra",
             "one update of the channel for one unit: the basis follows act, the channel switches on above a_thr and "
             "off below d_thr, and the conductance gc follows",
             {"basis", "on_off", "gc", "act"});
}
