#pragma once
// VEObjCarouselView: a carousel body: with its object files loaded (FM_FILE and a table),
// the carousel's switch of objects showing the chosen one; otherwise an ordinary body.

#include "VEBodyView.h"

class VEObjCarousel;

class VEObjCarouselView : public VEBodyView {
 public:
  VEObjCarousel* ObjCarousel() const;
  virtual void SetObjCarousel(VEObjCarousel* ob);
  TA_BASEFUNS_NOCOPY(VEObjCarouselView, VEBodyView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
 private:
  bool UsesSwitch() const;
  void Initialize();
  void Destroy() {}
};
