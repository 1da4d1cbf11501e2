/*
 * Registers AggregateSpec under Aggregate, adding no members of its own.
 */
#include "AggregateSpec.h"

TA_TYPE_REG(AggregateSpec, Aggregate, "aggregation of many values into one", "INLINE") {}
