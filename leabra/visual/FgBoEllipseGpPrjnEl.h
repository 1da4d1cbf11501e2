#pragma once
// FgBoEllipseGpPrjnEl: one grouping size of the figure-ground ellipse projection -- the
// radius, target width and shape of the circle or ellipse a grouping unit pools border
// units along, the weight parameters, and its own weight stencil (not saved: rebuilt after
// every edit, at every connect, and before weights when missing).

#include "float_Matrix.h"
#include "taNBase.h"
#include "taVector2i.h"

class FgBoEllipseGpPrjnEl : public taNBase {
 public:
  int con_radius;        // largest distance connected, in border-layer groups
  float wt_radius;       // distance of the largest weight, as a proportion of the shape's radius
  float dist_sig;        // sigma of the distance gaussian around wt_radius (same units)
  float ang_sig;         // sigma of the gaussian around the tangent angle
  float ellipse_ratio;   // short over long side (0.01..1); the long side is con_radius
  float ellipse_angle;   // long axis, degrees (0 horizontal, 90 vertical)
  float max_wt;          // the largest weight
  float min_wt;          // smallest weight of a connected pair (room for learning)
  float con_thr;         // stencil value a pair must exceed to connect
  // [2R+1: dx+R][2R+1: dy+R][2: ownership direction][4: angle], R = con_radius
  float_Matrix fgbo_weights;

  // weight from a border unit at group offset suc from the centre, angle index sang_dx
  // (45 degree steps) and ownership direction sdir
  virtual float ConWt(taVector2i& suc, int sang_dx, int sdir);
  virtual void CreateStencil();
  // true when the stencil matches con_radius
  bool StencilCurrent() const;
  float StencilAt(int dx, int dy, int dir, int ang) const;

  TA_SIMPLE_BASEFUNS(FgBoEllipseGpPrjnEl, taNBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() {
    con_radius = 14;
    wt_radius = 0.7f;
    dist_sig = 0.3f;
    ang_sig = 1.0f;
    ellipse_ratio = 1.0f;
    ellipse_angle = 0.0f;
    max_wt = 1.0f;
    min_wt = 0.1f;
    con_thr = 0.2f;
  }
  void Destroy() {}
};
