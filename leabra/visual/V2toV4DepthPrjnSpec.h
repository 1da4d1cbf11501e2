#pragma once
// V2toV4DepthPrjnSpec: the tiled group receptive fields from a border-ownership layer whose
// group rows come in pairs, one pair per depth, reading only the units of one depth.

#include "TiledGpRFPrjnSpec.h"

class V2toV4DepthPrjnSpec : public TiledGpRFPrjnSpec {
 public:
  int depth_idx;   // which depth (0, 1, ...) of the sending layer to connect

  void Connect_UnitGroup(Projection* prjn, Layer* recv_lay, Layer* send_lay, int rgpidx, int sgpidx,
                         bool alloc_loop) override;

  TA_SIMPLE_BASEFUNS(V2toV4DepthPrjnSpec, TiledGpRFPrjnSpec);
 private:
  void Initialize() { depth_idx = 0; }
  void Destroy() {}
};
