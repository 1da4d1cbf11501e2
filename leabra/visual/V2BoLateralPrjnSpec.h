#pragma once
// V2BoLateralPrjnSpec: lateral projection inside a V2 border-ownership layer. Each unit
// group is a location; x in the group is one of 4 orientations, row mod 2 the ownership
// direction, row div 2 the depth, so orientation and direction make 8 directions in 45 degree
// steps. Units of one depth connect across nearby groups where a fixed stencil of the
// direction of the offset against the two units' directions exceeds con_thr; the weights come
// from the same stencil (not saved: rebuilt at connect, and before weights when missing).

#include "ProjectionSpec.h"
#include "float_Matrix.h"
#include "taVector2i.h"

class V2BoLateralPrjnSpec : public ProjectionSpec {
 public:
  int radius;             // how far to connect in any one direction, in unit groups
  bool wrap;              // wrap around the group grid (else clip at the ends)
  bool t_on;              // special T-junction weights: 90 degrees apart, perpendicular, behind the edge
  bool opp_on;            // connect from the opponent unit (same orientation, other direction)
  float ang_sig;          // sigma of the gaussian around the target angle
  float dist_sig_line;    // distance sigma for linear continuation (same direction)
  float dist_sig_oth;     // distance sigma for the other angles
  float line_mag;         // magnitude of the linear-continuation case
  float weak_mag;         // magnitude for acute angle intersections
  float con_thr;          // pairs whose stencil weight is not above this are not connected
  int test_ang;           // 0..7: only that delta-angle gets connectivity; -1 all
  // [2r+1: dx+r][2r+1: dy+r][2: send dir][4: send angle][2: recv dir][4: recv angle]
  float_Matrix v2ffbo_weights;

  virtual float ConWt(taVector2i& suc, int rang_dx, int sang_dx, int rdir, int sdir);
  virtual void CreateStencils();

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(V2BoLateralPrjnSpec, ProjectionSpec);
 private:
  bool StencilCurrent() const;
  float& St(int dx, int dy, int sdir, int sang, int rdir, int rang);
  void Initialize() {
    radius = 8;
    wrap = true;
    t_on = true;
    opp_on = true;
    ang_sig = 0.5f;
    dist_sig_line = 0.8f;
    dist_sig_oth = 0.5f;
    line_mag = 0.8f;
    weak_mag = 0.5f;
    con_thr = 0.2f;
    test_ang = -1;
    init_wts = true;
  }
  void Destroy() {}
};
