/*
 * Gives a table view a separator of its own under its node's shape separator. Render_pre makes the
 * node and the separator if they are missing, Render_impl empties the separator and has Draw fill
 * it again, and Reset_impl gives it up, so the next Render_pre makes a new one.
 */
#include "T3TableView.h"
#include "T3Misc.h"
#include "T3NodeParent.h"
#include "DataTable.h"
#include "iT3Panel.h"

#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>

void T3TableView::Initialize() { data_base = DataTable::StatTypeDef(); }

DataTable* T3TableView::dataTable() const { return static_cast<DataTable*>(m_data); }

void T3TableView::Render_pre() {
  T3Misc::InitCoin();
  if (!node_so_) setNode(new T3NodeParent(this));
  if (!draw_sep_) {
    draw_sep_ = new SoSeparator;
    // The view's own reference, beside the parent's, so draw_sep_ stays valid until Reset_impl
    // even if the parent drops it first.
    draw_sep_->ref();
    node_so_->shapeSeparator()->addChild(draw_sep_);
  }
  inherited::Render_pre();
}

void T3TableView::Reset_impl() {
  if (draw_sep_) {
    draw_sep_->unref();
    draw_sep_ = nullptr;
  }
  inherited::Reset_impl();
}

void T3TableView::Render_impl() {
  if (draw_sep_) {
    draw_sep_->removeAllChildren();
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    draw_sep_->addChild(lm);
    Draw(draw_sep_);
  }
  inherited::Render_impl();
}

void T3TableView::OnWindowBind_impl(iT3Panel* vw) {
  if (vw) vw->AddViewProperties(this, PanelTitle());
}

TA_TYPE_REG(T3TableView, T3DataViewMain, "a view that draws a whole data table", "") {}
