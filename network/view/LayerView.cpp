#include "LayerView.h"
#include "NetView.h"
#include "Layer.h"
#include "Network.h"
#include "Unit.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "T3GraphText.h"
#include "T3NodeLeaf.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>
#include <limits>

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

Layer* LayerView::layer() const { return static_cast<Layer*>(m_data); }

NetView* LayerView::getNetView() const { return static_cast<NetView*>(GetOwner(NetView::StatTypeDef())); }

void LayerView::SigRecvUpdateAfterEdit_impl() {
  // a moved or resized layer: the network view places everything again
  if (NetView* nv = getNetView()) nv->ScheduleRender(true);
}

void LayerView::Render_pre() {
  if (!node_so_) {
    setNode(new T3NodeLeaf(this));
    units_sep_ = new SoSeparator;
    node_so_->shapeSeparator()->addChild(units_sep_);
    BuildUnits();
  }
  inherited::Render_pre();
}

void LayerView::Reset_impl() {
  units_sep_ = nullptr;
  colors_ = nullptr;
  coords_ = nullptr;
  units_.clear();
  shown_.clear();
  inherited::Reset_impl();
}

void LayerView::BuildUnits() {
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (!nv || !lay || !units_sep_) return;
  units_sep_->removeAllChildren();
  auto* lm = new SoLightModel;   // unit colours exactly as the scale gives them
  lm->model = SoLightModel::BASE_COLOR;
  units_sep_->addChild(lm);
  units_.clear();
  for (int i = 0; i < lay->units.leaves; ++i) units_.push_back(lay->units.Leaf(i));
  const taVector3f& eff = nv->eff_max_size;
  const float ds = lay->disp_scale;
  const float ux = ds / eff.x, uz = ds / eff.y;   // one unit cell
  const float gap = std::min(std::max(nv->unit_spacing, 0.0f), 0.9f) * 0.5f;

  // the layer's frame and name
  const float w = lay->disp_geom.x * ux, d = lay->disp_geom.y * uz;
  bool ok;
  iColor bg = nv->bgColor(ok);
  iColor fg = bg.luminance() > 0.5f ? iColor(0, 0, 0) : iColor(255, 255, 255);
  T3GraphText::AddLines(units_sep_, {0, 0, 0, w, 0, 0, w, 0, -d, 0, 0, -d}, iColor(0, 128, 128), 2, true);
  T3GraphText::AddText(units_sep_, lay->name, 0, 0.005f, 0.04f, 0.04f, T3GraphText::LEFT, fg);

  // one quad per unit, slightly above the frame's plane
  std::vector<SbVec3f> pts;
  pts.reserve(units_.size() * 4);
  for (Unit* u : units_) {
    taVector2i p;
    u->LayerDispPos(p);
    const float x0 = (p.x + gap) * ux, x1 = (p.x + 1 - gap) * ux;
    const float z0 = -(p.y + gap) * uz, z1 = -(p.y + 1 - gap) * uz;
    pts.emplace_back(x0, 0.002f, z0);
    pts.emplace_back(x1, 0.002f, z0);
    pts.emplace_back(x1, 0.002f, z1);
    pts.emplace_back(x0, 0.002f, z1);
  }
  if (units_.empty()) return;
  colors_ = new SoBaseColor;
  auto* mb = new SoMaterialBinding;
  mb->value = SoMaterialBinding::PER_FACE;
  coords_ = new SoCoordinate3;
  coords_->point.setValues(0, (int)pts.size(), pts.data());
  auto* fs = new SoFaceSet;
  fs->numVertices.setNum((int)units_.size());
  int32_t* nvx = fs->numVertices.startEditing();
  for (size_t i = 0; i < units_.size(); ++i) nvx[i] = 4;
  fs->numVertices.finishEditing();
  colors_->rgb.setNum((int)units_.size());
  units_sep_->addChild(colors_);
  units_sep_->addChild(mb);
  units_sep_->addChild(coords_);
  units_sep_->addChild(fs);
  shown_.assign(units_.size(), kNaN);
}

void LayerView::Render_impl() {
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (nv && lay && node_so_) {
    taVector3f c = nv->LayerScenePos(lay);
    node_so_->transform()->translation.setValue(c.x, c.y, c.z);
  }
  inherited::Render_impl();
}

bool LayerView::ReadValues(std::vector<float>& vals) {
  NetView* nv = getNetView();
  vals.assign(units_.size(), kNaN);
  if (!nv || nv->structDirty()) return false;
  return nv->ReadUnitValues(units_.data(), (int)units_.size(), vals.data());
}

void LayerView::UpdateAutoScale(bool& found) {
  NetView* nv = getNetView();
  if (!nv) return;
  std::vector<float> vals;
  ReadValues(vals);
  for (float v : vals) {
    if (std::isnan(v)) continue;
    if (!found) {
      nv->scale.SetMinMax(v, v);
      found = true;
    } else {
      nv->scale.UpdateMinMax(v);
    }
  }
}

void LayerView::UpdateUnitValues() {
  NetView* nv = getNetView();
  if (!nv || !colors_) return;
  const size_t n = units_.size();
  const int col = nv->histColumn();
  if (nv->structDirty()) {
    shown_.assign(n, kNaN);   // the units may be gone: the rebuild that follows draws them
  } else if (col >= 0) {
    shown_.resize(n);
    for (size_t i = 0; i < n; ++i) shown_[i] = nv->HistValue(col, units_[i]->flat_idx);
  } else {
    ReadValues(shown_);
  }
  SbColor* rgb = colors_->rgb.startEditing();
  for (size_t i = 0; i < n; ++i) {
    float sc;
    iColor c = nv->GetUnitColor(shown_[i], sc);
    rgb[i].setValue(c.redf(), c.greenf(), c.bluef());
  }
  colors_->rgb.finishEditing();
}

TA_TYPE_REG(LayerView, T3DataView, "a layer of a network view: its frame, name and units", "CAT_Display NO_TOKEN_CHOOSER") {}
