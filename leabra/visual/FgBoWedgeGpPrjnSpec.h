#pragma once
// FgBoWedgeGpPrjnSpec: tiled group receptive fields from a V2 border-ownership layer (4
// orientations in x, row pairs per depth with row mod 2 the ownership direction) into a
// figure-ground layer of 8 units per depth: units 0-3 are quarter-circle wedges centred on
// the four corners of the field, units 4-7 straight segments through its middle. Units
// connect only within their depth; the weights come from a stencil over the field (not
// saved: rebuilt after edits, at connect, and before weights when missing).

#include "TiledGpRFPrjnSpec.h"
#include "float_Matrix.h"

class FgBoWedgeGpPrjnSpec : public TiledGpRFPrjnSpec {
 public:
  float dist_sigma;   // sigma of the distance gaussian (from the wedge's circle or the segment's line)
  float ang_sigma;    // sigma of the gaussian around the target angle
  float wt_base;      // base weight of every connection
  float wt_rng;       // range of the gaussian part on top of wt_base
  // [send_gp_size.x][send_gp_size.y][2: ownership direction][4: angle][8: pattern]
  float_Matrix fgbo_weights;

  virtual float ConWt_Wedge(int wedge, taVector2i& suc, taVector2i& su_geo, int sang_dx, int sdir);
  virtual float ConWt_Line(int line, taVector2i& suc, taVector2i& su_geo, int sang_dx, int sdir);
  virtual void CreateStencil();

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;
  void Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx, int sgpidx,
                         bool alloc_loop) override;

  TA_SIMPLE_BASEFUNS(FgBoWedgeGpPrjnSpec, TiledGpRFPrjnSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  float AngWt(int sang_dx, int sdir, float target) const;
  float& St(int x, int y, int dir, int ang, int pat);
  bool StencilCurrent() const;
  void Initialize() {
    dist_sigma = 0.8f;
    ang_sigma = 1.0f;
    wt_base = 0.25f;
    wt_rng = 0.5f;
    wrap = true;
    init_wts = true;
  }
  void Destroy() {}
};
