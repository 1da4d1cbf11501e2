#pragma once
// VisRegionSizes: the image size a region spec accepts and the part of it that is filtered
// (input_size = retina_size - 2 border, recomputed on every edit).

#include "taOBase.h"
#include "taVector2i.h"

class VisRegionSizes : public taOBase {
 public:
  taVector2i retina_size;   // size of the images the spec accepts (x width, y height)
  taVector2i border;        // not processed around the retina
  taVector2i input_size;    // read-only: retina_size - 2 * border

  void UpdateAfterEdit_impl() override {
    inherited::UpdateAfterEdit_impl();
    input_size = retina_size - border * 2;
  }
  TA_SIMPLE_BASEFUNS(VisRegionSizes, taOBase);
 private:
  void Initialize() {
    retina_size.SetXY(144, 144);
    border.SetXY(0, 0);
    input_size.SetXY(144, 144);
  }
  void Destroy() {}
};
