#pragma once
// XYNGeom: a 2-D layout of x by y positions holding n items. Normally n = x * y; with
// n_not_xy the count may be smaller (the last row partly filled). The after-edit update keeps
// x and y non-negative, recomputes n from them, or, when n_not_xy holds and n exceeds x * y,
// grows y until the layout holds n; n_not_xy ends true exactly when n != x * y.

#include "taVector2i.h"

class XYNGeom : public taVector2i {
 public:
  int n;           // number of items (derived from x * y unless n_not_xy)
  bool n_not_xy;   // the count differs from x * y

  XYNGeom(int xx, int yy) { Initialize(); x = xx; y = yy; UpdateAfterEdit_impl(); }
  // takes x and y from a vector (n follows them)
  XYNGeom& operator=(const taVector2i& v) { x = v.x; y = v.y; n_not_xy = false; UpdateAfterEdit_impl(); return *this; }
  void Set(int xx, int yy, int nn = -1);   // nn < 0: x * y
  // a near-square layout for nn items
  void FitN(int nn);
  void UpdateAfterEdit_impl() override;

  TA_BASEFUNS(XYNGeom, taVector2i);
 public:
  void Copy_(const XYNGeom& cp) { n = cp.n; n_not_xy = cp.n_not_xy; }
 private:
  void Initialize() { x = 1; y = 1; n = 1; n_not_xy = false; }
  void Destroy() {}
};
