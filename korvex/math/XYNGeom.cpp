#include "XYNGeom.h"

#include "TypeDef.h"

TA_TYPE_REG(XYNGeom, taVector2i, "two-dimensional X-Y geometry with possibility of fewer than x*y items", "INLINE") {
  reg.Member(&XYNGeom::n, "n", "CONDEDIT_ON_n_not_xy", "total number of items (x * y unless n_not_xy)");
  reg.Member(&XYNGeom::n_not_xy, "n_not_xy", "", "the total number of items is not x * y");
  reg.Member(&XYNGeom::z, "z", "HIDDEN", "third coordinate of older files (their number of groups); 0 otherwise");
  reg.Method(&XYNGeom::FitN, "FitN", "", "a near-square layout for nn items", {"nn"});
}

void XYNGeom::Set(int xx, int yy, int nn) {
  x = xx;
  y = yy;
  n_not_xy = nn >= 0 && nn != xx * yy;
  n = nn >= 0 ? nn : xx * yy;
  UpdateAfterEdit_impl();
}

void XYNGeom::FitN(int nn) {
  taVector2i::FitN(nn);
  n = nn < 0 ? 0 : nn;
  n_not_xy = true;
  UpdateAfterEdit_impl();
}

void XYNGeom::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (!n_not_xy) {
    n = x * y;
    return;
  }
  if (n < 0) n = 0;
  if (n > x * y) {
    if (x == 0) x = 1;
    y = (n + x - 1) / x;
  }
  n_not_xy = n != x * y;
}

bool XYNGeom::Dump_QuerySaveMember(MemberDef* md) {
  if (md->name == "z") return z != 0;
  return inherited::Dump_QuerySaveMember(md);
}
