/*
 * Registers the logistic's parameters and functions with the type system; the arithmetic is inline
 * in the header.
 */
#include "SigmoidSpec.h"

TA_TYPE_REG(SigmoidSpec, taOBase, " Specifies a Sigmoid 1 / [1 + exp(-(x - off) * gain)]",
            "INLINE NO_UPDATE_AFTER CAT_Math ") {
  reg.Member(&SigmoidSpec::off, "off", "", "offset for .5 point");
  reg.Member(&SigmoidSpec::gain, "gain", "", "gain");
  reg.Method(&SigmoidSpec::Eval, "Eval", "", "sigmoid of x, clipped away from 0 and 1", {"x"});
  // Takes the output, not the input: y = 0.5 with gain 1 gives 0.25.
  reg.Method(&SigmoidSpec::Deriv, "Deriv", "", "derivative at the point whose output is y", {"y"});
  reg.Method(&SigmoidSpec::Inverse, "Inverse", "", "the input that gives output y (y clipped first)", {"y"});
  // Static, like ClipNet, because the bounds do not depend on off or gain.
  reg.StaticMethod(&SigmoidSpec::Clip, "Clip", "", "output value clipped into the sigmoid's range", {"y"});
  reg.StaticMethod(&SigmoidSpec::ClipNet, "ClipNet", "", "net input clipped into the sigmoid's range", {"net"});
}
