#pragma once
// nvhDataView: a sub-view that can be highlighted (layers, layer groups, projections): the
// network view colours every object that uses a chosen spec.

#include "nvDataView.h"

class nvhDataView : public nvDataView {
 public:
  T3Color hcolor{0, 0, 0};   // the highlight colour
  void setDefaultColor() override { DoHighlightColor(false); }
  void setHighlightColor(const T3Color& color) override {
    hcolor = color;
    DoHighlightColor(true);
  }
  bool highlighted() const { return highlighted_; }
  TA_BASEFUNS_NOCOPY(nvhDataView, nvDataView);
 protected:
  virtual void DoHighlightColor(bool highlight) {}
  bool highlighted_ = false;
  // the highlight of the object when it uses spec (what SetHighlightSpec does for each view)
  void HighlightIfUses(taBase* obj, class BaseSpec* spec);
 private:
  void Initialize() {}
  void Destroy() {}
};
