#pragma once
// VisRegionParams: which region of the visual field a region spec covers, at what
// resolution, with or without colour, and how the filter cascade treats image edges.

#include "taOBase.h"

class VisRegionParams : public taOBase {
 public:
  enum Ocularity { MONOCULAR = 0, BINOCULAR = 1 };
  enum Region { FOVEA = 0, PARAFOVEA = 1, PERIPHERY = 2 };
  enum Resolution { HI_RES = 0, MED_RES = 1, LOW_RES = 2, VLOW_RES = 3 };
  enum Color { MONOCHROME = 0, COLOR = 1 };
  enum EdgeMode { CLIP = 0, WRAP = 1 };   // not the image operations' edge mode

  Ocularity ocularity;
  Region region;
  Resolution res;
  Color color;
  EdgeMode edge_mode;
  float renorm_thr;   // a maximum output not above this counts as blank: not renormalised

  TA_SIMPLE_BASEFUNS(VisRegionParams, taOBase);
 private:
  void Initialize() {
    ocularity = MONOCULAR;
    region = FOVEA;
    res = HI_RES;
    color = MONOCHROME;
    edge_mode = WRAP;
    renorm_thr = 1e-05f;
  }
  void Destroy() {}
};
