#pragma once
// V1EndStopPrjnSpec: end-stop detectors over an oriented-edge layer. Each receiving unit for
// angle a gets, per sending row, the same-angle unit of its own group and the other angles'
// units of four groups around it (a stencil at end_stop_dist for angle a), so it can detect
// one orientation ending in another. Both layers share one group grid; the receiving groups
// are one row of n_angles units.

#include "ProjectionSpec.h"
#include "float_Matrix.h"
#include "int_Matrix.h"

class V1EndStopPrjnSpec : public ProjectionSpec {
 public:
  enum LnOrtho { LINE = 0, ORTHO = 1 };
  enum XY { X = 0, Y = 1 };

  int n_angles;                 // angles in both layers
  int end_stop_dist;            // how far from the centre to look for opposing orientations
  float adjang_wt;              // weight for the two adjacent angles
  bool wrap;                    // wrap around the group grid (always on)
  float_Matrix v1s_ang_slopes;  // [dx,dy][line,ortho][angles]
  int_Matrix v1c_es_stencils;   // [x,y][sum_line][max_line][angles]: group offsets
  float_Matrix v1c_es_angwts;   // [n_angles][n_angles]: weight of angle k for angle a

  // the three tables from the parameters (any projection can share them)
  virtual void InitStencils(Projection* prjn);
  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(V1EndStopPrjnSpec, ProjectionSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  bool TablesCurrent() const;
  void Initialize() {
    n_angles = 4;
    end_stop_dist = 2;
    adjang_wt = 0.2f;
    wrap = true;
    init_wts = true;
  }
  void Destroy() {}
};
