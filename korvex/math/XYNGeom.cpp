/*
 * Keeps a two-dimensional layout consistent with its item count. Set and FitN only propose values;
 * both end in UpdateAfterEdit_impl, which clips the sides, derives or checks n, and settles
 * n_not_xy.
 */
#include "XYNGeom.h"

#include "TypeDef.h"

#include <algorithm>
#include <climits>

TA_TYPE_REG(XYNGeom, taVector2i, "two-dimensional X-Y geometry with possibility of fewer than x*y items", "INLINE") {
  reg.Member(&XYNGeom::n, "n", "CONDEDIT_ON_n_not_xy", "total number of items (x * y unless n_not_xy)");
  reg.Member(&XYNGeom::n_not_xy, "n_not_xy", "", "the total number of items is not x * y");
  reg.Member(&XYNGeom::z, "z", "HIDDEN", "third coordinate of older files (their number of groups); 0 otherwise");
  reg.Method(&XYNGeom::FitN, "FitN", "", "a near-square layout for nn items", {"nn"});
}

void XYNGeom::Set(int xx, int yy, int nn) {
  x = xx;
  y = yy;
  n_not_xy = nn >= 0 && nn != (long long)xx * yy;
  n = nn >= 0 ? nn : (int)std::min<long long>((long long)xx * yy, INT_MAX);
  UpdateAfterEdit_impl();
}

void XYNGeom::FitN(int nn) {
  taVector2i::FitN(nn);
  n = nn < 0 ? 0 : nn;
  // Set before the update so that it keeps nn instead of replacing it with x * y; the update
  // clears the flag again if the two agree.
  n_not_xy = true;
  UpdateAfterEdit_impl();
}

void XYNGeom::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // products in 64 bits: a count past INT_MAX stays at INT_MAX, and the owner refuses it
  // (FitsInt)
  const long long xy = (long long)x * y;
  if (!n_not_xy) {
    n = (int)std::min<long long>(xy, INT_MAX);
    return;
  }
  if (n < 0) n = 0;
  if (n > xy) {
    // An empty row could never hold an item and would make the division below divide by zero.
    if (x == 0) x = 1;
    // Rounds up to whole rows: x 4 and n 10 give (10 + 3) / 4 = 3 rows.
    y = (int)(((long long)n + x - 1) / x);
  }
  n_not_xy = n != (long long)x * y;
}

bool XYNGeom::FitsInt() const { return (long long)x * y <= INT_MAX; }

bool XYNGeom::Dump_QuerySaveMember(MemberDef* md) {
  if (md->name == "z") return z != 0;
  return inherited::Dump_QuerySaveMember(md);
}
