/*
 * Registers the type and clamps each element separately: (-1, 4, -2) becomes (0, 4, 0).
 */
#include "PosVector3i.h"

TA_TYPE_REG(PosVector3i, taVector3i, "a positive-only 3-D integer position", "INLINE") {}

void PosVector3i::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (z < 0) z = 0;
}
