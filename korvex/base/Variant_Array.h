#pragma once
// Variant_Array: a list of variants.

#include "taArray.h"

class Variant_Array : public taArray<Variant> {
 public:
  TA_ARRAY_FUNS(Variant_Array, Variant)
};
