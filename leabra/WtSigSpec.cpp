/*
 * Registers the contrast settings and the functions that map between linear and sigmoidal weights.
 * The static forms take gain and off as arguments, while SigFmLinWt and LinFmSigWt pass the spec's
 * own.
 */
#include "WtSigSpec.h"

TA_TYPE_REG(WtSigSpec, SpecMemberBase, "sigmoidal weight function specification",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&WtSigSpec::gain, "gain", "DEF_1;6 MIN_0",
             "gain (contrast, sharpness) of the weight contrast function (1 = linear)");
  // Raising off moves the half point to a higher linear weight: at 1.25 it lies at .556, and with
  // gain 6 a weight of .5 maps to about .21.
  reg.Member(&WtSigSpec::off, "off", "DEF_1:1.25 MIN_0",
             "offset of the function; 1=centered at .5, >1=higher, <1=lower -- 1.25 is standard for Leabra CHL");
  reg.Member(&WtSigSpec::dwt_norm, "dwt_norm", "DEF_false",
             "normalize weight changes -- this adds a separate step after computing dwt to subtract the average "
             "dwt of each receiving projection");
  reg.StaticMethod(&WtSigSpec::SigFun, "SigFun", "", "sigmoid of a linear weight", {"w", "gain", "off"});
  // Gets the sixth power by multiplication instead of pow: .6 gives about .92.
  reg.StaticMethod(&WtSigSpec::SigFun61, "SigFun61", "", "sigmoid with gain 6 and offset 1", {"w"});
  // Undoes SigFun for the same gain and off; 0 and 1 map to themselves in both directions.
  reg.StaticMethod(&WtSigSpec::InvFun, "InvFun", "", "linear weight of a sigmoidal weight", {"w", "gain", "off"});
  reg.StaticMethod(&WtSigSpec::InvFun61, "InvFun61", "", "inverse with gain 6 and offset 1", {"w"});
  reg.Method(&WtSigSpec::SigFmLinWt, "SigFmLinWt", "", "get contrast-enhanced weight from linear weight value", {"lw"});
  reg.Method(&WtSigSpec::LinFmSigWt, "LinFmSigWt", "",
             "get linear weight value from contrast-enhanced sigmoidal weight value", {"sw"});
}
