/*
 * Registers the type and clamps each element separately: (-3, 5) becomes (0, 5).
 */
#include "PosVector2i.h"

TA_TYPE_REG(PosVector2i, taVector2i, "a positive-only 2-D integer position", "INLINE") {}

void PosVector2i::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (x < 0) x = 0;
  if (y < 0) y = 0;
}
