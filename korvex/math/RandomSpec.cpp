/*
 * Registers the type under its own name; behaviour comes from Random.
 */
#include "RandomSpec.h"

TA_TYPE_REG(RandomSpec, Random, "random number distribution specification", "INLINE") {}
