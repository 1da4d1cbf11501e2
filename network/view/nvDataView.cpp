/*
 * Finds a sub-view's NetView through its owner chain and chooses highlight or default colour by
 * whether an object uses a spec.
 */
#include "nvDataView.h"
#include "nvhDataView.h"
#include "NetView.h"
#include "BaseSpec.h"

NetView* nvDataView::getNetView() {
  if (!m_nv) m_nv = static_cast<NetView*>(GetOwner(NetView::StatTypeDef()));
  return m_nv;
}

// The cached pointer is dropped here, so a later getNetView searches the owners again.
void nvDataView::CutLinks() {
  m_nv = nullptr;
  inherited::CutLinks();
}

void nvhDataView::HighlightIfUses(taBase* obj, BaseSpec* spec) {
  if (obj && NetView::UsesSpec(obj, spec)) setHighlightColor(NetView::SpecHighlightColor(spec));
  else setDefaultColor();
}

TA_TYPE_REG(nvDataView, T3DataViewPar, "most children of NetView", "CAT_Display NO_TOKEN_CHOOSER VIRT_BASE") {}
TA_TYPE_REG(nvhDataView, nvDataView, "highlightable guys", "CAT_Display NO_TOKEN_CHOOSER VIRT_BASE") {}
