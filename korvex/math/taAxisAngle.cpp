/*
 * Registers the axis components and the angle of an axis-angle rotation, making them reachable by
 * name.
 */
#include "taAxisAngle.h"

TA_TYPE_REG(taAxisAngle, taOBase, "axis-angle rotation", "INLINE") {
  reg.Member(&taAxisAngle::x, "x", "", "x axis orientation");
  reg.Member(&taAxisAngle::y, "y", "", "y axis orientation");
  reg.Member(&taAxisAngle::z, "z", "", "z axis orientation");
  reg.Member(&taAxisAngle::rot, "rot", "", "rotation angle, in radians");
}
