#pragma once
// VisDisparityPrjnSpec: wires a binocular disparity layer to two V1-like eye layers on the
// same group grid. Receiving groups hold one block of feature units per disparity (near ..
// focal .. far). The layer's first projection (right eye) is one to one per block; the
// second (left eye) gives each disparity unit feature f from groups at a range of horizontal
// offsets around its tuning offset, with gaussian weights. The stencils follow the sending
// grid width; they are not saved, so weights rebuild them when they are missing.

#include "ProjectionSpec.h"
#include "float_Matrix.h"
#include "int_Matrix.h"

class Layer;

class VisDisparityPrjnSpec : public ProjectionSpec {
 public:
  int n_disps;             // disparities on each side of the focal plane
  float disp_range_pct;    // half width of each tuning, proportion of the sending grid width
  float gauss_sig;         // gaussian sigma of the tuning, proportion of disp_range
  float disp_spacing;      // spacing of the tuning offsets, multiple of disp_range
  int end_extra;           // extra range beyond the nearest and farthest, multiple of disp_range
  bool wrap;               // offsets past the grid edge wrap round (else dropped)
  int disp_range;          // integer half width of the tuning
  int disp_spc;            // integer spacing between tuning offsets
  int end_ext;             // integer extra range at the ends
  int tot_disps;           // 1 + 2 * n_disps
  int max_width;           // widest stencil: 1 + 2 * disp_range + end_ext
  int max_off;             // farthest offset of any stencil
  int tot_offs;            // 1 + 2 * max_off
  int_Matrix v1b_widths;     // [tot_disps]: stencil width per disparity
  float_Matrix v1b_weights;  // [max_width][tot_disps]: tuning weight per stencil position
  int_Matrix v1b_stencils;   // [max_width][tot_disps]: horizontal group offset per position

  virtual void InitStencils(Projection* prjn);
  virtual void Connect_RightEye(Projection* prjn);
  virtual void Connect_LeftEye(Projection* prjn);
  virtual void UpdateFmV1sSize(int v1s_img_x);

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(VisDisparityPrjnSpec, ProjectionSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  // the right eye is the receiving layer's first projection
  static bool IsRightEye(Projection* prjn);
  bool StencilsCurrent(Projection* prjn) const;
  void Initialize();
  void Destroy() {}
};
