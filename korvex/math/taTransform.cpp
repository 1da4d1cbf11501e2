/*
 * Registers the transform's three parts with the type system, each by member pointer with a name
 * and a description.
 */
#include "taTransform.h"

TA_TYPE_REG(taTransform, taOBase, "3-D transform: scale, then rotation, then translation", "INLINE") {
  reg.Member(&taTransform::scale, "scale", "", "scaling along each axis");
  reg.Member(&taTransform::rotate, "rotate", "", "rotation about an axis (radians)");
  reg.Member(&taTransform::translate, "translate", "", "translation, applied after scale and rotation");
}
