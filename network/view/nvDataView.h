#pragma once
// nvDataView: the base of the network view's sub-views (layer groups, layers, unit groups,
// projections): it finds its NetView once and keeps it.

#include "T3DataViewPar.h"

#include <Inventor/SbColor.h>

class NetView;
typedef SbColor T3Color;

class nvDataView : public T3DataViewPar {
 public:
  NetView* getNetView();
  virtual void setDefaultColor() {}
  virtual void setHighlightColor(const T3Color& color) {}
  void CutLinks() override;
  TA_BASEFUNS_NOCOPY(nvDataView, T3DataViewPar);
 protected:
  NetView* m_nv = nullptr;
 private:
  void Initialize() {}
  void Destroy() {}
};
