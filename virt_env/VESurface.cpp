/*
 * Makes the three contact values of a surface known to the type system by name, with declared
 * ranges of 0 to 1e22 for friction and 0 to 1 for bounce.
 */
#include "VESurface.h"

TA_TYPE_REG(VESurface, taOBase, "surface properties for collisions", "INLINE NO_UPDATE_AFTER CAT_VirtEnv") {
  reg.Member(&VESurface::friction, "friction", "MIN_0 MAX_1e22",
             "coulomb friction coefficient (mu). 0 = frictionless, 1e22 = infinity = no slipping");
  reg.Member(&VESurface::bounce, "bounce", "MIN_0 MAX_1",
             "how bouncy is the surface (0 = hard, 1 = maximum bouncyness)");
  reg.Member(&VESurface::bounce_vel, "bounce_vel", "",
             "minimum incoming velocity necessary for bounce -- incoming velocities below this will have a bounce parameter of 0");
}
