#include "UnitGroupView.h"
#include "LayerView.h"
#include "NetView.h"
#include "UnitView.h"
#include "T3UnitGroupNode.h"
#include "T3UnitNode.h"
#include "T3Misc.h"
#include "T3Panel.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "taMisc.h"
#include "taSvg.h"
#include "TypeRegRef.h"

#include <QColor>

#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// the labels' first three children: colour, complexity, font
SoSeparator* NewTextSep(T3Panel* fr, float font_size) {
  auto* sep = new SoSeparator;
  iColor tc = fr ? fr->GetTextColor() : iColor(0, 0, 0);
  auto* bc = new SoBaseColor;
  bc->rgb.setValue(tc.redf(), tc.greenf(), tc.bluef());
  auto* cx = new SoComplexity;
  cx->value = 0.3f;
  auto* fnt = new SoFont;
  fnt->size = font_size;
  sep->addChild(bc);
  sep->addChild(cx);
  sep->addChild(fnt);
  return sep;
}
}  // namespace

Layer* UnitGroupView::layer() const { return static_cast<Layer*>(m_data); }
T3UnitGroupNode* UnitGroupView::node_so() const { return static_cast<T3UnitGroupNode*>(node_so_); }

Unit* UnitGroupView::CellUnit(int x, int y) const {
  if (x >= 0 && y >= 0 && x < fx_ && y < fy_ && cell_units_.size() == (size_t)fx_ * fy_)
    return cell_units_[(size_t)y * fx_ + x];
  Layer* lay = layer();
  return lay ? lay->UnitAtCoord(x, y) : nullptr;
}

void UnitGroupView::CellPos(int x, int y, Unit* u, int& ux, int& uy) const {
  // a cell without a unit keeps its own logical place
  ux = x;
  uy = y;
  if (u) layer()->UnitDispPos(u, ux, uy);
}

void UnitGroupView::ValToDispText(float val, taString& str) {
  char buf[32];
  const float a = std::fabs(val);
  if (a < 0.0001f || a >= 10000.0f) std::snprintf(buf, sizeof buf, "%7.1e", val);
  else if (a < 1) std::snprintf(buf, sizeof buf, "%#6.4f", val);
  else if (a < 10) std::snprintf(buf, sizeof buf, "%#6.3f", val);
  else if (a < 100) std::snprintf(buf, sizeof buf, "%#6.2f", val);
  else if (a < 1000) std::snprintf(buf, sizeof buf, "%#6.1f", val);
  else std::snprintf(buf, sizeof buf, "%#6.0f", val);
  str = buf;
}

// ---------------------------------------------------------------- value pointers and history

void UnitGroupView::AllocUnitViewData() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  if (!lay || !nv) return;
  const int fx = std::max(0, lay->flat_geom.x), fy = std::max(0, lay->flat_geom.y);
  const int n = std::max(1, nv->membs.size);
  const size_t cells = (size_t)fx * fy * n;
  if (fx != fx_ || fy != fy_ || n != n_vars_ || uvd_bases_.size() != cells) {
    uvd_bases_.assign(cells, nullptr);
    shown_.assign((size_t)fx * fy, kNaN);
  }
  const int hm = std::max(1, nv->hist_max);
  if (fx != fx_ || fy != fy_ || n != n_vars_ || hm != hist_max_) {
    // a length from a script or a file is checked against the memory limit before it is
    // made: filling pages the machine does not have ends the process, not in bad_alloc
    bool made = taMisc::FitsInMemory((double)cells * hm * sizeof(float));
    if (made) {
      try {
        uvd_hist_.assign(cells * hm, 0.0f);
      } catch (const std::bad_alloc&) {
        made = false;
      }
    }
    if (made) {
      hist_max_ = hm;
    } else {
      taMisc::Warning("Forcing nv->hist_max to 1");
      nv->hist_max = 1;
      uvd_hist_.assign(cells, 0.0f);
      hist_max_ = 1;
    }
    nv->hist_reset_req = true;
    hist_head_ = hist_len_ = 0;
  } else if (nv->hist_reset_req) {
    hist_head_ = hist_len_ = 0;
  }
  fx_ = fx;
  fy_ = fy;
  n_vars_ = n;
  // the unit of each cell, looked up once per layout (value updates read it per cell)
  cell_units_.assign((size_t)fx * fy, nullptr);
  for (int y = 0; y < fy; ++y)
    for (int x = 0; x < fx; ++x) cell_units_[(size_t)y * fx + x] = lay->UnitAtCoord(x, y);
}

void UnitGroupView::UpdateUnitViewBases(Unit* src_u) {
  Layer* lay = layer();
  NetView* nv = getNetView();
  if (!lay || !nv) return;
  AllocUnitViewData();
  const int nm = nv->membs.size;
  for (int i = 0; i < nm; ++i) {
    const taString& var = nv->membs[i];
    const int dot = var.index('.');
    const taString pre = dot < 0 ? taString() : var.before('.');
    if (pre == "r" || pre == "s") {
      UpdateUnitViewBase_Con_impl(i, pre == "s", var.after('.'), src_u);
      continue;
    }
    const taString sub = dot < 0 ? taString() : var.after('.');
    TypeDef* td = nullptr;
    MemberDef* md = nullptr;
    MemberPath mp;
    for (int y = 0; y < fy_; ++y)
      for (int x = 0; x < fx_; ++x) {
        void*& b = uvd_bases_[((size_t)y * fx_ + x) * n_vars_ + i];
        b = nullptr;
        Unit* u = CellUnit(x, y);
        if (!u || u->lesioned()) continue;
        if (pre == "bias") {
          RecvCons& bc = u->bias;
          if (bc.size < 1 || !bc.con_type) continue;
          MemberDef* cm = bc.con_type->FindMemberName(sub);
          const int vno = cm ? bc.con_type->FindMemberIdx(cm) : -1;
          if (vno >= 0 && vno < bc.NConVars()) b = &bc.OwnCn(0, vno);
          continue;
        }
        if (u->GetTypeDef() != td) {
          td = u->GetTypeDef();
          md = dot < 0 ? td->FindMemberName(var) : nullptr;
          if (dot >= 0) mp = td->FindMemberPathStatic(var);
        }
        if (dot < 0) b = md ? md->GetOff(u) : nullptr;
        else b = mp.valid() ? mp.GetAddr(static_cast<void*>(u)) : nullptr;
      }
  }
}

void UnitGroupView::UpdateUnitViewBase_Con_impl(int midx, bool is_send, const taString& v, Unit* src_u) {
  NetView* nv = getNetView();
  Network* net = nv ? nv->net() : nullptr;
  if (!src_u || !net) return;   // the pointers of the unit picked before stay
  const char* prefix = nv->con_type == NetView::STD_CON ? "Fm_" : nv->con_type == NetView::CTXT_CON ? "Ctxt_" : "";
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      void*& b = uvd_bases_[((size_t)y * fx_ + x) * n_vars_ + midx];
      b = nullptr;
      Unit* u = CellUnit(x, y);
      if (!u || u->lesioned()) continue;
      // "s.": the picked unit sends to this one (its receiving groups); "r.": the reverse
      const int ng = is_send ? u->recv.size : u->send.size;
      for (int g = 0; g < ng && !b; ++g) {
        BaseCons* cg = is_send ? (BaseCons*)u->recv.FastEl(g) : (BaseCons*)u->send.FastEl(g);
        if (*prefix && cg->prjn && !cg->prjn->name.startsWith(prefix)) continue;
        MemberDef* cm = cg->con_type ? cg->con_type->FindMemberName(v) : nullptr;
        if (!cm) continue;
        const int ci = cg->FindConFromIdx(src_u);
        if (ci < 0) continue;
        b = &cg->SafeFastCn(ci, cg->con_type->FindMemberIdx(cm), net);
      }
    }
}

float UnitGroupView::ReadBase(const void* base, int midx) const {
  NetView* nv = m_nv;
  switch (nv ? nv->membType(midx) : NetView::MD_UNKNOWN) {
    case NetView::MD_FLOAT: return *static_cast<const float*>(base);
    case NetView::MD_DOUBLE: return (float)*static_cast<const double*>(base);
    case NetView::MD_INT: return (float)*static_cast<const int*>(base);
    default: return 0.0f;
  }
}

float UnitGroupView::GetUnitDisplayVal(const taVector2i& co, void*& base) {
  NetView* nv = getNetView();
  base = nullptr;
  if (!nv) return 0.0f;
  const float def = nv->scaleRefValue();
  const int midx = nv->unit_disp_idx;
  if (midx < 0 || midx >= n_vars_ || co.x < 0 || co.y < 0 || co.x >= fx_ || co.y >= fy_) return def;
  const size_t cell = ((size_t)co.y * fx_ + co.x) * n_vars_ + midx;
  base = uvd_bases_[cell];
  if (!base) return def;
  if (nv->hist_idx <= 0) return ReadBase(base, midx);
  const int ci = hist_len_ - nv->hist_idx;
  if (ci < 0 || ci >= hist_len_) return def;   // a step this group's restarted history lacks
  const size_t frame = (size_t)CircIdx(ci);
  return uvd_hist_[frame * uvd_bases_.size() + cell];
}

float UnitGroupView::GetUnitDisplayVal_Idx(const taVector2i& co, int midx, void*& base) {
  NetView* nv = getNetView();
  base = nullptr;
  const float def = nv ? nv->scaleRefValue() : 0.0f;
  if (midx < 0 || midx >= n_vars_ || co.x < 0 || co.y < 0 || co.x >= fx_ || co.y >= fy_) return def;
  base = uvd_bases_[((size_t)co.y * fx_ + co.x) * n_vars_ + midx];
  return base ? ReadBase(base, midx) : def;
}

void UnitGroupView::SaveHist() {
  NetView* nv = getNetView();
  if (!nv || uvd_bases_.empty() || hist_max_ < 1 || n_vars_ < 1) return;
  int frame;
  if (hist_len_ < hist_max_) {
    frame = CircIdx(hist_len_);
    ++hist_len_;
  } else {
    frame = hist_head_;
    hist_head_ = (hist_head_ + 1) % hist_max_;
  }
  const float def = nv->scaleRefValue();
  const size_t nb = uvd_bases_.size();
  const int nv_n = n_vars_;
  hist_types_.resize(nv_n);
  for (int v = 0; v < nv_n; ++v) hist_types_[v] = (signed char)nv->membType(v);
  float* __restrict dst = uvd_hist_.data() + (size_t)frame * nb;
  const void* const* __restrict src = uvd_bases_.data();
  const signed char* __restrict types = hist_types_.data();
  // cell by cell: a cell's variables live in one unit, so each unit is read once, in order
  for (size_t c = 0; c < nb; c += nv_n)
    for (int v = 0; v < nv_n; ++v) {
      const void* b = src[c + v];
      float x;
      if (!b) x = def;
      else if (types[v] == NetView::MD_FLOAT) x = *static_cast<const float*>(b);
      else if (types[v] == NetView::MD_DOUBLE) x = (float)*static_cast<const double*>(b);
      else if (types[v] == NetView::MD_INT) x = (float)*static_cast<const int*>(b);
      else x = 0.0f;
      dst[c + v] = x;
    }
}

// ---------------------------------------------------------------- building

void UnitGroupView::BuildAll() {
  Reset();
  children.Reset();
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (!nv || !lay) return;
  UpdateUnitViewBases(nv->unitSrc());
  if (nv->unit_disp_mode == NetView::UDM_BLOCK) return;
  for (int y = 0; y < lay->flat_geom.y; ++y)
    for (int x = 0; x < lay->flat_geom.x; ++x) {
      Unit* u = CellUnit(x, y);
      if (!u || u->lesioned()) continue;
      auto* uv = new UnitView;
      uv->SetData(u);
      AddChildView(uv);
    }
}

void UnitGroupView::InitDisplay() {
  if (NetView* nv = getNetView()) UpdateUnitViewBases(nv->unitSrc());
}

void UnitGroupView::Reset_impl() {
  inherited::Reset_impl();
  uvd_bases_.clear();
  uvd_hist_.clear();
  shown_.clear();
  cell_units_.clear();
  fx_ = fy_ = n_vars_ = 0;
  hist_max_ = hist_head_ = hist_len_ = 0;
}

void UnitGroupView::Render_pre() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  if (!lay || !nv || lay->Iconified()) return;
  auto* node = new T3UnitGroupNode(this, nv->unit_disp_mode == NetView::UDM_BLOCK);
  setNode(node);
  const taVector3f& m = nv->eff_max_size;
  node->setGeom(lay->disp_geom.x, lay->disp_geom.y, m.x, m.y, m.z, lay->disp_scale);
  inherited::Render_pre();
}

void UnitGroupView::Render_impl() {
  if (layer()) inherited::Render_impl();
}

void UnitGroupView::DoActionChildren_impl(int acts) {
  // the children get their nodes first; then this view fills them (and its own blocks)
  if (int rest = acts & ~RENDER_IMPL) inherited::DoActionChildren_impl(rest);
  if (acts & RENDER_IMPL) Render_impl_children();
}

void UnitGroupView::Render_impl_children() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  T3UnitGroupNode* node = node_so();
  if (!lay || !nv || lay->Iconified() || !lv() || lv()->disp_mode == LayerView::DISP_FRAME || !node) return;
  UpdateUnitViewBases(nv->unitSrc());
  if (lv()->disp_mode == LayerView::DISP_OUTPUT_NAME) {
    Render_impl_outnm();
    return;
  }
  Render_impl_snap_bord();
  if (nv->unit_disp_mode == NetView::UDM_BLOCK) {
    Render_impl_blocks();
    return;
  }
  const taVector3f& m = nv->eff_max_size;
  const bool labels = nv->unit_text_disp != NetView::UTD_NONE;
  if (labels) node->unitCaptionFont(true)->size = nv->font_sizes.unit;
  const float maxz = std::max(std::min(m.x, m.y), m.z);
  int ci = 0;
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      Unit* u = CellUnit(x, y);
      if (!u || u->lesioned()) continue;
      if (ci >= children.size) return;
      auto* uv = static_cast<UnitView*>(children.FastEl(ci++));
      T3UnitNode* un = uv->node_so();
      if (!un) continue;
      float val, sc;
      T3Color col;
      void* b;
      nv->GetUnitDisplayVals(this, taVector2i(x, y), val, col, sc, b);
      shown_[(size_t)y * fx_ + x] = b ? val : kNaN;
      un->setAppearance(sc, col, maxz, nv->view_params.unit_trans);
      un->setPicked(uv->picked());
      if (labels) {
        un->transformCaption(0, 2 * nv->font_sizes.unit, 0.45f / m.y);
        taString vs, txt;
        ValToDispText(val, vs);
        const taString nm = u->name.empty() ? taString(" ") : u->name;
        if (nv->unit_text_disp == NetView::UTD_VALUES) txt = vs;
        else if (nv->unit_text_disp == NetView::UTD_NAMES) txt = nm;
        else txt = nm + " " + vs;
        un->setCaption(txt.chars());
      } else if (un->captionNode(false)) {
        un->setCaption(" ");
      }
    }
}

void UnitGroupView::Render_impl_blocks() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  T3UnitGroupNode* node = node_so();
  if (!lay || !nv || !node || !node->shape() || !node->vtxProp()) return;
  const taVector3f& m = nv->eff_max_size;
  const float s = lay->disp_scale;
  float sp = nv->view_params.unit_spacing;
  const float maxz = std::max(std::min(m.x, m.y), m.z);
  const int n = fx_ * fy_;
  if (nv->snap_bord_disp) sp = std::min(0.25f, std::max(m.x, m.y) * 0.0005f * nv->snap_bord_width + sp);
  SoVertexProperty* vp = node->vtxProp();
  vp->materialBinding = SoVertexProperty::PER_PART_INDEXED;
  vp->normalBinding = SoVertexProperty::OVERALL;
  vp->normal.setValue(0, 1, 0);
  vp->vertex.setNum(8 * n);
  vp->orderedRGBA.setNum(2 * n);   // [c] the top, [n + c] the darker sides
  // labels
  const bool labels = nv->unit_text_disp != NetView::UTD_NONE;
  SoSeparator* ut = node->unitText();
  bool made = false;
  if (labels && !ut) {
    ut = node->getUnitText();
    SoSeparator* proto = NewTextSep(GetFrame(), nv->font_sizes.unit);
    while (proto->getNumChildren() > 0) {
      ut->addChild(proto->getChild(0));
      proto->removeChild(0);
    }
    proto->ref();
    proto->unref();
    node->addChild(ut);
    made = true;
  } else if (!labels && ut) {
    node->removeUnitText();
    ut = nullptr;
  }
  if (ut) static_cast<SoFont*>(ut->getChild(2))->size = nv->font_sizes.unit;
  SbVec3f* v = vp->vertex.startEditing();
  const float top = 0.5f / maxz;
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      const int c = y * fx_ + x;
      Unit* u = CellUnit(x, y);
      int ux, uy;
      CellPos(x, y, u, ux, uy);
      const float x0 = (ux + sp) / m.x * s, x1 = (ux + 1 - sp) / m.x * s;
      const float z0 = -((uy + sp) / m.y * s), z1 = -((uy + 1 - sp) / m.y * s);
      SbVec3f* q = v + 8 * c;
      q[0].setValue(x0, 0, z0);
      q[1].setValue(x1, 0, z0);
      q[2].setValue(x0, 0, z1);
      q[3].setValue(x1, 0, z1);
      q[4].setValue(x0, top, z0);
      q[5].setValue(x1, top, z0);
      q[6].setValue(x0, top, z1);
      q[7].setValue(x1, top, z1);
      if (ut) {
        const int li = 3 + c;
        if (made || li >= ut->getNumChildren()) {
          auto* ls = new SoSeparator;
          ls->addChild(new SoTranslation);
          auto* at = new SoAsciiText;
          at->justification = SoAsciiText::CENTER;
          ls->addChild(at);
          ut->addChild(ls);
        }
        auto* ls = static_cast<SoSeparator*>(ut->getChild(li));
        static_cast<SoTranslation*>(ls->getChild(0))->translation.setValue((x0 + x1) / 2, top + 0.01f, z0);
        auto* at = static_cast<SoAsciiText*>(ls->getChild(1));
        const char* nm = u && !u->name.empty() ? u->name.chars() : " ";
        if (nv->unit_text_disp == NetView::UTD_VALUES) at->string.setValue("0.0");
        else if (nv->unit_text_disp == NetView::UTD_NAMES) at->string.setValue(nm);
        else {
          const char* two[2] = {"0.0", nm};
          at->string.setValues(0, 2, two);
        }
      }
    }
  vp->vertex.finishEditing();
  UpdateUnitValues_blocks();
  if (nv->svgText()) Render_svg_blocks();
}

// The faces of every block, far rows first so nearer blocks draw over them: two strips for
// the sides in the darker colour, then the top. The sides of a block of no height cover no
// pixel, so they are left out (most units of a trained layer rest at zero).
void UnitGroupView::SetBlockFaces() {
  T3UnitGroupNode* node = node_so();
  SoIndexedTriangleStripSet* ts = node->shape();
  const SbVec3f* v = node->vtxProp()->vertex.getValues(0);
  const int n = fx_ * fy_;
  int flat = 0;
  for (int c = 0; c < n; ++c) flat += v[8 * c + 4][1] == 0.0f;
  ts->coordIndex.setNum(19 * n - 14 * flat);
  ts->materialIndex.setNum(3 * n - 2 * flat);
  int32_t* ci = ts->coordIndex.startEditing();
  int32_t* mi = ts->materialIndex.startEditing();
  int k = 0, mk = 0;
  for (int y = fy_ - 1; y >= 0; --y)
    for (int x = 0; x < fx_; ++x) {
      const int c = y * fx_ + x, u = 8 * c;
      if (v[u + 4][1] != 0.0f) {
        const int32_t s1[] = {u + 2, u + 6, u + 3, u + 7, u + 1, u + 5, -1};
        const int32_t s2[] = {u + 2, u + 6, u, u + 4, u + 1, u + 5, -1};
        for (int32_t i : s1) ci[k++] = i;
        for (int32_t i : s2) ci[k++] = i;
        mi[mk++] = n + c;
        mi[mk++] = n + c;
      }
      const int32_t s3[] = {u + 6, u + 7, u + 4, u + 5, -1};
      for (int32_t i : s3) ci[k++] = i;
      mi[mk++] = c;
    }
  ts->coordIndex.finishEditing();
  ts->materialIndex.finishEditing();
}

void UnitGroupView::Render_svg_blocks() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  taString* svg = nv ? nv->svgText() : nullptr;
  T3UnitGroupNode* node = node_so();
  if (!lay || !svg || !node || !node->vtxProp()) return;
  const SoVertexProperty* vp = node->vtxProp();
  const taVector3f& m = nv->eff_max_size;
  const float maxz = std::max(std::min(m.x, m.y), m.z);
  // the layer's place in view space: the cells' corners are relative to it
  taVector3i ap = nv->LayerAbsPos(lay);
  const taVector3f o = nv->LayerPosToCoin3D(ap);
  auto pt = [&](const SbVec3f& v, float h) { return taSvg::Coords(o.x + v[0], o.y + h, o.z + v[2]); };
  *svg += taSvg::Group();
  bool flat_open = false;
  int flat_n = 0;
  const float trans = nv->view_params.unit_trans;
  for (int y = fy_ - 1; y >= 0; --y)
    for (int x = 0; x < fx_; ++x) {
      const int c = y * fx_ + x;
      float val, sc;
      T3Color col;
      nv->GetUnitDisplayVals(this, taVector2i(x, y), val, col, sc);
      Unit* u = CellUnit(x, y);
      if (nv->unit_con_md && u && u == nv->unitSrc()) col.setValue(0, 1, 0);
      float alpha = 1.0f - (1.0f - std::fabs(sc)) * trans;
      if (!u || u->lesioned()) {
        sc = 0;
        alpha = 0;
      }
      QColor qc = QColor::fromRgbF(col[0], col[1], col[2], alpha);
      QColor top = qc.darker(150), side = top.darker(150);
      auto ic = [](const QColor& q) { return iColor(q.red(), q.green(), q.blue(), q.alpha()); };
      const float hgt = sc * 0.5f / maxz;
      const SbVec3f* q = vp->vertex.getValues(8 * c);
      const SbVec3f &p0 = q[0], &p1 = q[1], &p2 = q[2], &p3 = q[3];   // x0z0, x1z0, x0z1, x1z1
      if (sc < 0.01f) {
        if (!flat_open) {
          *svg += taSvg::Path(ic(top), -1, true, ic(top));
          flat_open = true;
        }
        *svg += "M " + pt(p0, hgt) + "L " + pt(p1, hgt) + "L " + pt(p3, hgt) + "L " + pt(p2, hgt);
        if (++flat_n % 8 == 0) *svg += "\n";
        continue;
      }
      if (flat_open) {
        *svg += taSvg::PathEnd();
        flat_open = false;
      }
      *svg += taSvg::Path(ic(side), -1, true, ic(side)) + "M " + pt(p0, 0) + "L " + pt(p2, 0) + "L " + pt(p2, hgt) +
              "L " + pt(p0, hgt) + "M " + pt(p1, 0) + "L " + pt(p1, hgt) + "L " + pt(p3, hgt) + "L " + pt(p3, 0) +
              taSvg::PathEnd();
      *svg += taSvg::Path(ic(top), -1, true, ic(top)) + "M " + pt(p0, hgt) + "L " + pt(p1, hgt) + "L " + pt(p3, hgt) +
              "L " + pt(p2, hgt) + taSvg::PathEnd();
      *svg += taSvg::Path(ic(qc), -1, true, ic(qc)) + "M " + pt(p0, 0) + "L " + pt(p1, 0) + "L " + pt(p1, hgt) +
              "L " + pt(p0, hgt) + taSvg::PathEnd();
    }
  if (flat_open) *svg += taSvg::PathEnd();
  *svg += taSvg::GroupEnd();
}

void UnitGroupView::UpdateUnitValues_blocks() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  T3UnitGroupNode* node = node_so();
  if (!lay || !nv || !node || !node->shape() || !node->vtxProp()) return;
  SoVertexProperty* vp = node->vtxProp();
  const int n = fx_ * fy_;
  if (vp->vertex.getNum() != 8 * n) return;   // not laid out yet
  const taVector3f& m = nv->eff_max_size;
  const float maxz = std::max(std::min(m.x, m.y), m.z);
  const float trans = nv->view_params.unit_trans;
  Unit* src = nv->unitSrc();
  SoSeparator* ut = node->unitText();
  const bool vals = ut && (nv->unit_text_disp == NetView::UTD_VALUES || nv->unit_text_disp == NetView::UTD_BOTH);
  SbVec3f* v = vp->vertex.startEditing();
  uint32_t* clr = vp->orderedRGBA.startEditing();
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      const int c = y * fx_ + x;
      const taVector2i co(x, y);
      float val, sc;
      T3Color col;
      void* b;
      nv->GetUnitDisplayVals(this, co, val, col, sc, b);
      shown_[c] = b ? val : kNaN;
      Unit* u = CellUnit(x, y);
      if (nv->unit_con_md && u && u == src) col.setValue(0, 1, 0);
      float alpha;
      if (!u || u->lesioned()) {
        sc = 0;
        alpha = 0;
      } else {
        alpha = 1.0f - (1.0f - std::fabs(sc)) * trans;
      }
      const float h = sc * 0.5f / maxz;
      for (int i = 4; i < 8; ++i) v[8 * c + i][1] = h;
      clr[c] = T3Misc::makePackedRGBA(col[0], col[1], col[2], alpha);
      clr[n + c] = T3Misc::makePackedRGBA(col[0] * 0.7f, col[1] * 0.7f, col[2] * 0.7f, alpha);
      if (vals && 3 + c < ut->getNumChildren()) {
        taString vs;
        ValToDispText(val, vs);
        auto* at = static_cast<SoAsciiText*>(static_cast<SoSeparator*>(ut->getChild(3 + c))->getChild(1));
        at->string.set1Value(0, vs.chars());
      }
    }
  vp->vertex.finishEditing();
  vp->orderedRGBA.finishEditing();
  SetBlockFaces();
}

void UnitGroupView::Render_impl_outnm() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  T3UnitGroupNode* node = node_so();
  if (!lay || !nv || !node) return;
  SoSeparator* ut = node->unitText();
  if (!ut || ut->getNumChildren() != 5) {
    if (ut) node->removeUnitText();
    ut = node->getUnitText();
    SoSeparator* proto = NewTextSep(GetFrame(), nv->font_sizes.unit);
    proto->ref();
    while (proto->getNumChildren() > 0) {
      ut->addChild(proto->getChild(0));
      proto->removeChild(0);
    }
    proto->unref();
    ut->addChild(new SoTranslation);
    auto* at = new SoAsciiText;
    at->justification = SoAsciiText::CENTER;
    ut->addChild(at);
    node->addChild(ut);
  }
  const taVector3f& m = nv->eff_max_size;
  static_cast<SoTranslation*>(ut->getChild(3))->translation.setValue(fx_ / m.x * 0.5f, 0, -(fy_ / m.y * 0.5f));
  static_cast<SoFont*>(ut->getChild(2))->size =
      std::min(fx_ / m.x * 1.5f / std::max(1, nv->font_sizes.un_nm_len), fy_ / m.y);
  UpdateUnitValues_outnm();
}

void UnitGroupView::UpdateUnitValues_outnm() {
  Layer* lay = layer();
  T3UnitGroupNode* node = node_so();
  SoSeparator* ut = node ? node->unitText() : nullptr;
  if (!lay || !ut || ut->getNumChildren() < 5) return;
  static_cast<SoAsciiText*>(ut->getChild(4))->string.setValue(lay->output_name.empty() ? " " : lay->output_name.chars());
}

void UnitGroupView::Render_impl_snap_bord() {
  Layer* lay = layer();
  NetView* nv = getNetView();
  T3UnitGroupNode* node = node_so();
  if (!lay || !nv || !node) return;
  SoVertexProperty* vp = node->snapBordVtxProp();
  SoIndexedLineSet* ls = node->snapBordSet();
  if (!nv->snap_bord_disp) {
    vp->vertex.setNum(0);
    vp->orderedRGBA.setNum(0);
    ls->coordIndex.setNum(0);
    ls->materialIndex.setNum(0);
    return;
  }
  const taVector3f& m = nv->eff_max_size;
  const float s = lay->disp_scale;
  const int n = fx_ * fy_;
  node->snapBordDraw()->style = SoDrawStyle::LINES;
  node->snapBordDraw()->lineWidth = nv->snap_bord_width;
  vp->materialBinding = SoVertexProperty::PER_FACE_INDEXED;
  vp->vertex.setNum(4 * n);
  vp->orderedRGBA.setNum(n);
  ls->coordIndex.setNum(6 * n);
  ls->materialIndex.setNum(n);
  const float f = std::min(0.1f, std::max(m.x, m.y) * 0.5f * 0.0005f * nv->snap_bord_width);
  const float hb = 2 * f / std::max(std::max(m.x, m.y), m.z);
  SbVec3f* v = vp->vertex.startEditing();
  int32_t* ci = ls->coordIndex.startEditing();
  int32_t* mi = ls->materialIndex.startEditing();
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      const int c = y * fx_ + x;
      int ux, uy;
      CellPos(x, y, CellUnit(x, y), ux, uy);
      const float x0 = (ux + f) / m.x * s, x1 = (ux + 1 - f) / m.x * s;
      const float z0 = -((uy + f) / m.y * s), z1 = -((uy + 1 - f) / m.y * s);
      v[4 * c].setValue(x0, hb, z0);
      v[4 * c + 1].setValue(x1, hb, z0);
      v[4 * c + 2].setValue(x1, hb, z1);
      v[4 * c + 3].setValue(x0, hb, z1);
      const int32_t idx[6] = {4 * c, 4 * c + 1, 4 * c + 2, 4 * c + 3, 4 * c, -1};
      for (int i = 0; i < 6; ++i) ci[6 * c + i] = idx[i];
      mi[c] = c;
    }
  vp->vertex.finishEditing();
  ls->coordIndex.finishEditing();
  ls->materialIndex.finishEditing();
  UpdateUnitValues_snap_bord();
}

void UnitGroupView::UpdateUnitValues_snap_bord() {
  NetView* nv = getNetView();
  T3UnitGroupNode* node = node_so();
  if (!nv || !nv->snap_bord_disp || !layer() || !node) return;
  SoVertexProperty* vp = node->snapBordVtxProp();
  const int n = fx_ * fy_;
  if (vp->orderedRGBA.getNum() != n) return;
  const int snap = nv->membs.FindEl("snap");
  if (snap < 0) return;
  const int keep = nv->unit_disp_idx;
  const NetView::MDFlags keep_fl = nv->unit_md_flags;
  nv->unit_disp_idx = snap;
  nv->unit_md_flags = (NetView::MDFlags)nv->membType(snap);
  uint32_t* clr = vp->orderedRGBA.startEditing();
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      void* b = nullptr;
      const float val = CellUnit(x, y) ? GetUnitDisplayVal(taVector2i(x, y), b) : 0.0f;
      float sc;
      T3Color col;
      nv->GetUnitColor(val, col, sc);
      clr[y * fx_ + x] = T3Misc::makePackedRGBA(col[0], col[1], col[2], 1.0f - (1.0f - std::fabs(sc)) * nv->view_params.unit_trans);
    }
  vp->orderedRGBA.finishEditing();
  nv->unit_disp_idx = keep;
  nv->unit_md_flags = keep_fl;
}

bool UnitGroupView::ShowsValues() {
  Layer* lay = layer();
  return lay && getNetView() && !lay->Iconified() && lv() && lv()->disp_mode != LayerView::DISP_FRAME;
}

void UnitGroupView::UpdateUnitValues() {
  if (!ShowsValues()) return;
  if (getNetView()->hist_save) SaveHist();
  ShowUnitValues();
}

void UnitGroupView::SaveHistOfUpdate() {
  if (ShowsValues() && getNetView()->hist_save) SaveHist();
}

void UnitGroupView::ShowUnitValues() {
  if (!ShowsValues()) return;
  NetView* nv = getNetView();
  if (nv->snap_bord_disp) UpdateUnitValues_snap_bord();
  if (lv()->disp_mode == LayerView::DISP_OUTPUT_NAME) UpdateUnitValues_outnm();
  else if (nv->unit_disp_mode == NetView::UDM_BLOCK) UpdateUnitValues_blocks();
  else Render_impl_children();
}

void UnitGroupView::UpdateAutoScale(bool& updated) {
  NetView* nv = getNetView();
  if (!nv) return;
  for (int y = 0; y < fy_; ++y)
    for (int x = 0; x < fx_; ++x) {
      void* b = nullptr;
      const float v = GetUnitDisplayVal(taVector2i(x, y), b);
      if (!b) continue;
      if (!updated) {
        nv->scale.SetMinMax(v, v);
        updated = true;
      } else {
        nv->scale.UpdateMinMax(v);
      }
    }
}

LayerView* UnitGroupView::lv() const { return static_cast<LayerView*>(lay_view_.ptr()); }

void UnitGroupView::SetLayerView(LayerView* l) { lay_view_.set(l); }

TA_TYPE_REG(UnitGroupView, nvDataView,
            "does all the rendering of unit values, either direct optimized 3D_BLOCK rendering or managing -- there is ONLY ONE of these objects per layer, and it manages all the units regardless of whether there are sub unit groups",
            "CAT_Display NO_TOKEN_CHOOSER") {
  reg.Method(&UnitGroupView::BuildAll, "BuildAll", "", "creates fully populated subviews");
  RegRefStaticMethod(reg, &UnitGroupView::ValToDispText, "ValToDispText", "", "renders the display text, typ 6 chars max",
                     {"val", "str"});
  reg.Method(&UnitGroupView::SetLayerView, "SetLayerView", "", "sets the layer view that owns this view", {"l"});
  reg.Method(&UnitGroupView::InitDisplay, "InitDisplay", "", "finds again where every value lives");
  reg.Method(&UnitGroupView::UpdateUnitViewBases, "UpdateUnitViewBases", "",
             "update base void* for all current nv->membs, src_u only used for s./r. values", {"src_u"});
  reg.Method(&UnitGroupView::UpdateUnitValues_blocks, "UpdateUnitValues_blocks", "",
             "*only* updates unit values: optimized blocks mode");
  reg.Method(&UnitGroupView::UpdateUnitValues_outnm, "UpdateUnitValues_outnm", "", "output name mode update");
  reg.Method(&UnitGroupView::UpdateUnitValues_snap_bord, "UpdateUnitValues_snap_bord", "", "snap border");
  RegRefMethod(reg, &UnitGroupView::UpdateAutoScale, "UpdateAutoScale", "", "update autoscale values", {"updated"});
  reg.Method(&UnitGroupView::UpdateUnitValues, "UpdateUnitValues", "", "*only* updates unit values");
  reg.Method(&UnitGroupView::SaveHist, "SaveHist", "", "saves the current values of all variables in the history");
  reg.Method(&UnitGroupView::AllocUnitViewData, "AllocUnitViewData", "", "make sure we have correct space in uvd storage");
}
