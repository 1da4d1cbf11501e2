#pragma once
// XYNGeom: a 2-D layout of x by y positions holding n items. Normally n = x * y; with
// n_not_xy the count may be smaller (the last row partly filled). The after-edit update keeps
// x and y non-negative, recomputes n from them, or, when n_not_xy holds and n exceeds x * y,
// grows y until the layout holds n; n_not_xy ends true exactly when n != x * y.
//
// z is the third coordinate that older project files carry (their number of unit groups).
// It is loaded like any member, left alone by the update, saved only when not 0, and the
// owner that understands it converts it and sets it back to 0.

#include "taVector2i.h"

class XYNGeom : public taVector2i {
 public:
  int n;           // number of items (derived from x * y unless n_not_xy)
  bool n_not_xy;   // the count differs from x * y
  int z;           // old files' third coordinate (group count); 0 when there is none

  XYNGeom(int xx, int yy) { Initialize(); x = xx; y = yy; UpdateAfterEdit_impl(); }
  // takes x and y from a vector (n follows them)
  XYNGeom& operator=(const taVector2i& v) { x = v.x; y = v.y; n_not_xy = false; UpdateAfterEdit_impl(); return *this; }
  void Set(int xx, int yy, int nn = -1);   // nn < 0: x * y
  // a near-square layout for nn items
  void FitN(int nn);
  bool FitsInt() const;   // x * y can be counted in an int
  void UpdateAfterEdit_impl() override;
  bool Dump_QuerySaveMember(MemberDef* md) override;

  TA_BASEFUNS(XYNGeom, taVector2i);
 public:
  void Copy_(const XYNGeom& cp) { n = cp.n; n_not_xy = cp.n_not_xy; z = cp.z; }
 private:
  void Initialize() { x = 1; y = 1; n = 1; n_not_xy = false; z = 0; }
  void Destroy() {}
};
