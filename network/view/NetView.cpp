#include "NetView.h"
#include "LayerView.h"
#include "Network.h"
#include "Layer.h"
#include "Unit.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "NewViewHelper.h"
#include "T3GraphText.h"
#include "T3Misc.h"
#include "T3NodeParent.h"
#include "T3Panel.h"
#include "iT3Panel.h"
#include "taMisc.h"

#include <Inventor/nodes/SoSeparator.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool ViewableNumber(const MemberDef* md) {
  if (md->HasOption("NO_VIEW") || md->HasOption("HIDDEN") || md->HasOption("READ_ONLY")) return false;
  const taString& t = md->type->name;
  return t == "float" || t == "double";
}
NetView* FirstViewOf(Network* net) {
  return net ? static_cast<NetView*>(NewViewHelper::FindViewOf(net, NetView::StatTypeDef())) : nullptr;
}
// the hooks through which the model library reaches its views
struct InstallHooks {
  InstallHooks() {
    Network::view_hooks.new_view = [](Network* net, T3Panel* fr) { return NetView::New(net, fr); };
    Network::view_hooks.find_view = &FirstViewOf;
    Network::view_hooks.refresh = [](NetView* nv) {
      nv->InitDisplay(true);
      nv->UpdateDisplay(true);
      if (T3Panel* fr = nv->GetFrame()) {
        if (fr->widget()) fr->ShowFrame();
      }
    };
    Network::view_hooks.select_var = [](NetView* nv, const taString& v) { nv->SelectVar(v.chars(), false, true); };
    Network::view_hooks.set_src = [](NetView* nv, Unit* u) {
      nv->setUnitSrc(u);
      nv->InitDisplay(true);
      nv->UpdateDisplay(true);
    };
    Network::view_hooks.hist_movie = [](NetView* nv, int x, int y, const taString& stub) { nv->HistMovie(x, y, stub); };
    Network::view_var_hook = [](Network* net) {
      NetView* nv = FirstViewOf(net);
      return nv ? nv->unitDispVar() : taString();
    };
    Network::view_src_u_hook = [](Network* net) {
      NetView* nv = FirstViewOf(net);
      return nv ? nv->unitSrc() : nullptr;
    };
  }
} install_hooks;
}  // namespace

void NetView::Initialize() {
  data_base = Network::StatTypeDef();
  display = true;
  lay_layout = THREE_D;
  net_text = true;
  hist_idx = 0;
  hist_save = true;
  hist_max = 100;
  hist_ff = 5;
  unit_disp_mode = UDM_BLOCK;
  unit_md_flags = MD_UNKNOWN;
  unit_con_md = false;
  unit_spacing = 0.05f;
  wt_line_disp = false;
  wt_line_width = 4;
  wt_line_thr = 0.8f;
  wt_line_swt = false;
  main_xform.rotate.SetXYZR(1, 0, 0, 0.35f);
}

Network* NetView::net() const { return static_cast<Network*>(m_data); }

NetView* NetView::New(Network* net, T3Panel*& fr) {
  NewViewHelper nvh(fr, net, "network");
  if (!nvh.isValid(true)) return nullptr;
  auto* nv = new NetView;
  nv->SetData(net);
  nv->SetName(net->name + "_View");
  nv->GetMaxSize();
  fr->AddView(nv);
  nv->BuildAll();
  nvh.showFrame();
  return nv;
}

iColor NetView::bgColor(bool& ok) const {
  ok = true;
  return iColor(scale.background);
}

LayerView* NetView::FindLayerView(Layer* lay) const {
  for (int i = 0; i < children.size; ++i) {
    auto* lv = dynamic_cast<LayerView*>(children.FastEl(i));
    if (lv && lv->layer() == lay) return lv;
  }
  return nullptr;
}

// ---------------------------------------------------------------- structure

void NetView::BuildAll() {
  struct_dirty_ = false;
  Reset();
  children.Reset();
  Network* nt = net();
  if (!nt) return;
  GetMaxSize();
  for (int i = 0; i < nt->layers.leaves; ++i) {
    Layer* lay = nt->layers.Leaf(i);
    if (lay->HasLayerFlag(Layer::ICONIFIED)) continue;
    auto* lv = new LayerView;
    lv->SetName(lay->name);
    lv->SetData(lay);
    AddChildView(lv);
  }
}

void NetView::SigRecvStructUpdateEnd_impl() {
  // the network was rebuilt: its units may be new, so the pick is looked up again by path,
  // and nothing reads the old units until the sub-views are made again
  unit_src_ = nullptr;
  struct_dirty_ = true;
  ScheduleRender(true);
}

void NetView::SigRecvUpdateAfterEdit_impl() {
  unit_src_ = nullptr;
  struct_dirty_ = true;
  ScheduleRender(true);
}

void NetView::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (hist_max < 1) hist_max = 1;
  if (hist_ff < 2) hist_ff = 2;
  if (wt_line_width <= 0) wt_line_width = 1;
}

void NetView::GetMaxSize() {
  Network* nt = net();
  if (!nt) return;
  nt->UpdateMaxDispSize();
  max_size.x = std::max(1, nt->max_disp_size.x);
  max_size.y = std::max(1, nt->max_disp_size.y);
  float z = std::max(1, nt->max_disp_size.z);
  max_size.z = z - (z - 1) / z;
  if (lay_layout == THREE_D) {
    eff_max_size = max_size;
  } else {
    eff_max_size.x = std::max(1, nt->max_disp_size2d.x);
    eff_max_size.y = std::max(1, nt->max_disp_size2d.y);
    eff_max_size.z = 1;
  }
}

taVector3f NetView::LayerPosToCoin3D(const taVector3i& pos) const {
  taVector3f r;
  r.x = pos.x / eff_max_size.x;
  r.y = lay_layout == THREE_D ? pos.z / eff_max_size.z : 0.0f;
  r.z = -pos.y / eff_max_size.y;
  return r;
}

taVector3f NetView::LayerScenePos(Layer* lay) const {
  taVector3i lp;
  if (lay_layout == THREE_D) {
    lay->GetAbsPos(lp);
  } else {
    taVector2i p2;
    lay->GetAbsPos2d(p2);
    lp.x = p2.x;
    lp.y = p2.y;
    lp.z = 0;
  }
  return LayerPosToCoin3D(lp);
}

bool NetView::UnitTopPos(Unit* u, taVector3f& p) const {
  Layer* lay = u ? u->own_lay() : nullptr;
  if (!lay) return false;
  taVector2i dp;
  u->LayerDispPos(dp);
  p = LayerScenePos(lay);
  p.x += (dp.x + 0.5f) / eff_max_size.x * lay->disp_scale;
  p.z -= (dp.y + 0.5f) / eff_max_size.y * lay->disp_scale;
  return true;
}

void NetView::GetMembs() {
  Network* nt = net();
  if (!nt) return;
  if (!unit_src_ && !unit_src_path.empty()) {
    MemberDef* md = nullptr;
    unit_src_ = dynamic_cast<Unit*>(nt->FindFromPath(unit_src_path, md));
  }
  if (!unit_src_ && nt->layers.leaves > 0) {
    Layer* last = nt->layers.Leaf(nt->layers.leaves - 1);
    if (last->units.leaves > 0) setUnitSrc(last->units.Leaf(0));
  }
  membs.Reset();
  auto add = [&](const taString& nm) {
    if (membs.FindEl(nm) < 0) membs.Add(nm);
  };
  TypeDef* prev = nullptr;
  TypeDef* prev_con = nullptr;
  for (int li = 0; li < nt->layers.leaves; ++li) {
    Layer* lay = nt->layers.Leaf(li);
    for (int ui = 0; ui < lay->units.leaves; ++ui) {
      Unit* u = lay->units.Leaf(ui);
      TypeDef* td = u->GetTypeDef();
      if (td != prev) {
        prev = td;
        for (MemberDef* md : td->members())
          if (ViewableNumber(md)) add(md->name);
      }
      if (u->bias.size > 0 && u->bias.con_type && u->bias.con_type != prev_con) {
        for (MemberDef* md : u->bias.con_type->members())
          if (ViewableNumber(md)) add("bias." + md->name);
      }
      for (int g = 0; g < u->recv.size; ++g) {
        TypeDef* ct = u->recv.FastEl(g)->con_type;
        if (!ct || ct == prev_con) continue;
        prev_con = ct;
        for (MemberDef* md : ct->members()) {
          if (!ViewableNumber(md)) continue;
          add("r." + md->name);
          add("s." + md->name);
        }
      }
    }
  }
  for (int i = cur_unit_vals.size - 1; i >= 0; --i)
    if (membs.FindEl(cur_unit_vals[i]) < 0) cur_unit_vals.RemoveIdx(i);
}

// ---------------------------------------------------------------- variable and scale

void NetView::SelectVar(const char* var_name, bool add, bool update) {
  if (!add) cur_unit_vals.Reset();
  taString v = var_name ? var_name : "";
  if (membs.FindEl(v) >= 0 && cur_unit_vals.FindEl(v) < 0) cur_unit_vals.Add(v);
  setUnitDispVar(membs.FindEl(v) >= 0 ? v : taString());
  if (update) UpdateDisplay(true);
}

void NetView::setUnitDispVar(const taString& var) {
  unit_scrng_ = nullptr;
  unit_md_flags = MD_UNKNOWN;
  unit_con_md = false;
  if (var.empty()) return;
  unit_con_md = var.startsWith("r.") || var.startsWith("s.");
  unit_md_flags = MD_FLOAT;   // every variable listed in membs is a float or double
  unit_scrng_ = scale_ranges.FindVar(var);
  if (!unit_scrng_) {
    unit_scrng_ = static_cast<ScaleRange*>(scale_ranges.New(1));
    unit_scrng_->var_name = var;
    unit_scrng_->SetName(var);
    unit_scrng_->auto_scale = false;
    unit_scrng_->min = -1;
    unit_scrng_->max = 1;
  }
  unit_scrng_->SetFromScaleRange(scale);
}

void NetView::setUnitSrc(Unit* unit) {
  if (unit == unit_src_) return;
  unit_src_ = unit;
  Network* nt = net();
  if (unit && nt) unit_src_path = unit->GetPath(nt);
  hist_idx = 0;
}

iColor NetView::GetUnitColor(float val, float& sc_val) const {
  if (std::isnan(val)) {
    sc_val = 0;
    return iColor(179, 179, 179);
  }
  return scale.GetColor(val, sc_val);
}

void NetView::SetScaleData(bool auto_scale, float scale_min, float scale_max) {
  scale.auto_scale = auto_scale;
  if (!auto_scale) scale.SetMinMax(scale_min, scale_max);
  if (unit_scrng_) unit_scrng_->SetFromScale(scale);
  UpdateDisplay(true);
}

void NetView::SetScaleDefault() {
  if (unit_scrng_) {
    unit_scrng_->auto_scale = false;
    unit_scrng_->min = -1;
    unit_scrng_->max = 1;
    unit_scrng_->SetFromScaleRange(scale);
  } else {
    scale.auto_scale = false;
    scale.SetMinMax(-1, 1);
  }
  UpdateDisplay(true);
}

void NetView::SetColorSpec(ColorScaleSpec* color_spec) {
  scale.SetColorSpec(color_spec);
  UpdateDisplay(true);
}

void NetView::UpdateAutoScale() {
  bool found = false;
  for (int i = 0; i < children.size; ++i)
    if (auto* lv = dynamic_cast<LayerView*>(children.FastEl(i))) lv->UpdateAutoScale(found);
  if (found) {
    scale.SymRange();
    if (unit_scrng_) unit_scrng_->SetFromScale(scale);
  } else {
    scale.SetMinMax(-1, 1);
  }
}

bool NetView::ReadUnitValues(Unit* const* units, int n, float* vals) const {
  for (int i = 0; i < n; ++i) vals[i] = kNaN;
  const taString var = unitDispVar();
  if (var.empty()) return false;
  Network* net = this->net();
  if (var.startsWith("r.") || var.startsWith("s.")) {
    // the weight between each unit and the picked one: "s." the picked unit sends to it,
    // "r." it receives from it
    Unit* src = unit_src_;
    if (!src || !net) return true;
    const taString nm = var.after(".");
    const bool from_src = var.startsWith("s.");
    for (int i = 0; i < n; ++i) {
      Unit* u = units[i];
      const int ng = from_src ? u->recv.size : u->send.size;
      for (int g = 0; g < ng; ++g) {
        BaseCons* cg = from_src ? (BaseCons*)u->recv.FastEl(g) : (BaseCons*)u->send.FastEl(g);
        MemberDef* md = cg->con_type ? cg->con_type->FindMemberName(nm) : nullptr;
        const int ci = md ? cg->FindConFromIdx(src) : -1;
        if (ci < 0) continue;
        vals[i] = cg->SafeFastCn(ci, cg->con_type->FindMemberIdx(md), net);
        break;
      }
    }
    return true;
  }
  if (var.startsWith("bias.")) {
    const taString nm = var.after(".");
    for (int i = 0; i < n; ++i) {
      RecvCons& b = units[i]->bias;
      MemberDef* md = b.size > 0 && b.con_type ? b.con_type->FindMemberName(nm) : nullptr;
      const int vno = md ? b.con_type->FindMemberIdx(md) : -1;
      if (vno >= 0 && vno < b.NConVars()) vals[i] = b.OwnCn(0, vno);
    }
    return true;
  }
  // a unit member: looked up once per unit type, read straight from the units
  TypeDef* td = nullptr;
  MemberDef* md = nullptr;
  for (int i = 0; i < n; ++i) {
    Unit* u = units[i];
    if (u->GetTypeDef() != td) {
      td = u->GetTypeDef();
      md = td->FindMemberName(var);
    }
    if (!md) continue;
    const void* a = md->GetOff(u);
    if (md->type->name == "float") vals[i] = *static_cast<const float*>(a);
    else if (md->type->name == "double") vals[i] = (float)*static_cast<const double*>(a);
    else if (md->type->name == "int") vals[i] = (float)*static_cast<const int*>(a);
  }
  return true;
}

// ---------------------------------------------------------------- display

void NetView::InitDisplay(bool) {
  GetMaxSize();
  GetMembs();
  if (lay_layout != prev_lay_layout_) {
    main_xform.rotate.SetXYZR(1, 0, 0, lay_layout == THREE_D ? 0.35f : (float)M_PI / 2);
    prev_lay_layout_ = lay_layout;
  }
  InitCtrHist(false);
  if (!unit_scrng_ && membs.size > 0) {
    if (cur_unit_vals.size > 0 && membs.FindEl(cur_unit_vals[0]) >= 0)
      setUnitDispVar(cur_unit_vals[0]);
    else
      SelectVar("act", false, false);
  }
}

void NetView::UpdateDisplay(bool) {
  if (node_so_) Render_impl();
}

void NetView::UpdateUnitValues() {
  if (scale.auto_scale) UpdateAutoScale();
  for (int i = 0; i < children.size; ++i)
    if (auto* lv = dynamic_cast<LayerView*>(children.FastEl(i))) lv->UpdateUnitValues();
}

void NetView::SigRecvUpdateView_impl() {
  if (!display) return;
  hist_idx = 0;
  if (hist_save && node_so_) SaveCtrHist();
  ScheduleRender(false);
}

void NetView::Render_pre() {
  T3Misc::InitCoin();
  InitDisplay(true);
  if (!node_so_) {
    setNode(new T3NodeParent(this));
    wt_lines_ = new SoSeparator;
    wt_lines_->setName("WtLines");
    node_so_->shapeSeparator()->addChild(wt_lines_);
    net_text_ = new SoSeparator;
    node_so_->shapeSeparator()->addChild(net_text_);
  }
  inherited::Render_pre();
}

void NetView::Reset_impl() {
  hist_idx = 0;
  wt_lines_ = nullptr;
  net_text_ = nullptr;
  inherited::Reset_impl();
}

void NetView::Render_impl() {
  GetMaxSize();
  if (node_so_) {
    Network* nt = net();
    taString cap = (nt ? nt->name : taString("no_network")) + " Value: " + unitDispVar();
    node_so_->setCaption(cap.chars());
    node_so_->resizeCaption(0.05f);
    node_so_->transformCaption(0, -0.1f, 0.05f);
    UpdateUnitValues();
    Render_net_text();
    Render_wt_lines();
  }
  inherited::Render_impl();
}

void NetView::Render_net_text() {
  if (!net_text_) return;
  net_text_->removeAllChildren();
  if (!net_text || !net()) return;
  bool ok;
  iColor bg = bgColor(ok);
  iColor fg = bg.luminance() > 0.5f ? iColor(0, 0, 0) : iColor(255, 255, 255);
  // one line per counter, left of the network at its front
  const std::string txt = CounterText().chars();
  size_t b = 0;
  for (int line = 0; b <= txt.size(); ++line) {
    size_t e = txt.find('\n', b);
    if (e == std::string::npos) e = txt.size();
    T3GraphText::AddText(net_text_, txt.substr(b, e - b).c_str(), -0.05f, 0.0f, -0.05f * line, 0.04f,
                         T3GraphText::RIGHT, fg);
    b = e + 1;
  }
}

void NetView::Render_wt_lines() {
  if (!wt_lines_) return;
  wt_lines_->removeAllChildren();
  Unit* src = unit_src_;
  if (!wt_line_disp || !src || !net()) return;
  Network* nt = net();
  taVector3f sp;
  if (!UnitTopPos(src, sp)) return;
  // one line strip per colour bucket would lose the weight's own colour; each line is a
  // two-point strip in its scale colour
  const int ng = wt_line_swt ? src->send.size : src->recv.size;
  for (int g = 0; g < ng; ++g) {
    BaseCons* cg = wt_line_swt ? (BaseCons*)src->send.FastEl(g) : (BaseCons*)src->recv.FastEl(g);
    for (int i = 0; i < cg->size; ++i) {
      float wt = cg->SafeFastCn(i, BaseCons::WT, nt);
      if (std::fabs(wt) < wt_line_thr) continue;
      Unit* ou = nt->UnFmIdx_Safe(cg->UnIdx(i));
      taVector3f op;
      if (!UnitTopPos(ou, op)) continue;
      float sc;
      iColor c = scale.GetColor(wt, sc);
      std::vector<float> pts{sp.x, sp.y + 0.01f, sp.z, op.x, op.y + 0.01f, op.z};
      T3GraphText::AddLines(wt_lines_, pts, c, wt_line_width);
    }
  }
}

int NetView::wtLineCount() const { return wt_lines_ ? wt_lines_->getNumChildren() : 0; }

// ---------------------------------------------------------------- history

void NetView::InitCtrHist(bool force) {
  Network* nt = net();
  std::vector<taString> names;
  if (nt) {
    const auto& mds = nt->GetTypeDef()->members();
    for (int i = (int)mds.size() - 1; i >= 0; --i) {
      MemberDef* md = mds[i];
      if (!md->HasOption("VIEW")) continue;
      if (nt->HasUserData(md->name) && !nt->GetUserDataAsBool(md->name)) continue;
      names.push_back(md->name);
    }
  }
  if (names == ctr_names_ && hist_max == hist_max_used_ && !force) return;
  ctr_names_ = names;
  hist_max_used_ = std::max(1, hist_max);
  ctr_hist_.assign(hist_max_used_, std::vector<taString>(ctr_names_.size()));
  hist_head_ = hist_len_ = 0;
  hist_idx = 0;
  hist_vals_.clear();
  hist_n_flat_ = 0;
}

void NetView::SaveCtrHist() {
  Network* nt = net();
  if (!nt) return;
  InitCtrHist(false);
  int col;
  if (hist_len_ < hist_max_used_) {
    col = CircIdx(hist_len_);
    ++hist_len_;
  } else {
    col = hist_head_;
    hist_head_ = (hist_head_ + 1) % hist_max_used_;
  }
  for (size_t r = 0; r < ctr_names_.size(); ++r) {
    MemberDef* md = nt->GetTypeDef()->FindMemberName(ctr_names_[r]);
    ctr_hist_[col][r] = md ? md->type->GetValStr(md->GetOff(nt)) : taString();
  }
  // unit values by flat index, read from the network itself (its units are current even
  // while a rebuild of the view is pending)
  const int nf = nt->units_flat.size;
  if (nf != hist_n_flat_ || hist_vals_.size() != (size_t)nf * hist_max_used_) {
    hist_n_flat_ = nf;
    hist_vals_.assign((size_t)nf * hist_max_used_, kNaN);
  }
  hist_units_.resize(nf);
  for (int i = 0; i < nf; ++i) hist_units_[i] = nt->units_flat.FastEl(i);
  float* dst = hist_vals_.data() + (size_t)col * nf;
  if (nf > 1) ReadUnitValues(hist_units_.data() + 1, nf - 1, dst + 1);
  dst[0] = kNaN;
}

float NetView::HistValue(int column, int flat_idx) const {
  if (column < 0 || column >= hist_max_used_ || flat_idx < 0 || flat_idx >= hist_n_flat_) return kNaN;
  return hist_vals_[(size_t)column * hist_n_flat_ + flat_idx];
}

int NetView::histColumn() const {
  if (hist_idx <= 0 || hist_idx > hist_len_) return -1;
  return CircIdx(hist_len_ - hist_idx);
}

taString NetView::CounterText() const {
  Network* nt = net();
  if (!nt) return taString();
  const int col = histColumn();
  taString out;
  for (size_t r = 0; r < ctr_names_.size(); ++r) {
    taString val;
    if (col >= 0 && col < (int)ctr_hist_.size() && r < ctr_hist_[col].size()) {
      val = ctr_hist_[col][r];
    } else if (MemberDef* md = nt->GetTypeDef()->FindMemberName(ctr_names_[r])) {
      val = md->type->GetValStr(md->GetOff(nt));
    }
    if (r > 0) out += "\n";
    out += ctr_names_[r] + ": " + val;
  }
  return out;
}

taString NetView::HistMemUsed() {
  Network* nt = net();
  if (!nt) return "no units";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", (double)nt->n_units * hist_max * membs.size * 4 / 1000000.0);
  return taString(buf) + "MB";
}

bool NetView::HistBackAll() {
  if (!hist_save || hist_idx >= hist_len_) return false;
  hist_idx = hist_len_;
  UpdateDisplay(true);
  return true;
}
bool NetView::HistBackF() {
  if (!hist_save || hist_idx >= hist_len_) return false;
  hist_idx = std::min(hist_idx + hist_ff, hist_len_);
  UpdateDisplay(true);
  return true;
}
bool NetView::HistBack1() {
  if (!hist_save || hist_idx >= hist_len_) return false;
  ++hist_idx;
  UpdateDisplay(true);
  return true;
}
bool NetView::HistFwd1() {
  if (!hist_save || hist_idx <= 0) return false;
  --hist_idx;
  UpdateDisplay(true);
  return true;
}
bool NetView::HistFwdF() {
  if (!hist_save || hist_idx <= 0) return false;
  hist_idx = std::max(hist_idx - hist_ff, 0);
  UpdateDisplay(true);
  return true;
}
bool NetView::HistFwdAll() {
  if (!hist_save || hist_idx < 1) return false;
  hist_idx = 0;
  UpdateDisplay(true);
  return true;
}

void NetView::HistMovie(int x_size, int y_size, const taString& fname_stub) {
  T3Panel* fr = GetFrame();
  if (!fr) return;
  if (x_size < 1 || y_size < 1) {
    taMisc::Error("HistMovie: the image size", taString(x_size), "x", taString(y_size), "is not a size");
    return;
  }
  fr->ProcessPending();
  for (int i = 0; hist_idx > 0; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%05d", i);
    taString fn = fname_stub + num + ".png";
    if (!fr->SaveImageAs(fn, x_size, y_size)) break;   // reported; later frames would fail too
    --hist_idx;
    UpdateDisplay(false);
    QCoreApplication::processEvents();
  }
  hist_idx = 0;
  UpdateDisplay(true);
}

TA_TYPE_REG(NetView, T3DataViewMain, "network view main object -- represents the network in view, manages all sub-types",
            "CAT_Display NO_TOKEN_CHOOSER") {
  reg.Enum<NetView::LayerLayout>("LayerLayout", {
      {"TWO_D", 0, "all z = 0, no skew"},
      {"THREE_D", 1, "z = layer index, default skew"},
  });
  reg.Enum<NetView::UnitDisplayMode>("UnitDisplayMode", {
      {"UDM_CIRCLE", 0, ""},
      {"UDM_RECT", 1, ""},
      {"UDM_BLOCK", 2, ""},
      {"UDM_CYLINDER", 3, ""},
  });
  reg.Enum<NetView::MDFlags>("MDFlags", {
      {"MD_FLOAT", 0, ""}, {"MD_DOUBLE", 1, ""}, {"MD_INT", 2, ""}, {"MD_UNKNOWN", 15, ""},
  });
  reg.Member(&NetView::display, "display", "", "update the display when values change (under program control)");
  reg.Member(&NetView::lay_layout, "lay_layout", "", "2-D or 3-D layer placement");
  reg.Member(&NetView::net_text, "net_text", "", "show the network's counters as text");
  reg.Member(&NetView::membs, "membs", "NO_SAVE NO_COPY READ_ONLY", "all viewable unit and connection variables");
  reg.Member(&NetView::cur_unit_vals, "cur_unit_vals", "NO_COPY READ_ONLY", "the chosen variable");
  reg.Member(&NetView::unit_src_path, "unit_src_path", "READ_ONLY", "path of the picked unit relative to the network");
  reg.Member(&NetView::hist_idx, "hist_idx", "READ_ONLY", "steps back from the present being shown; 0 is the present");
  reg.Member(&NetView::hist_save, "hist_save", "", "record history now");
  reg.Member(&NetView::hist_max, "hist_max", "MIN_1", "history length");
  reg.Member(&NetView::hist_ff, "hist_ff", "MIN_2", "step of the fast history moves");
  reg.Member(&NetView::unit_disp_mode, "unit_disp_mode", "", "how units are drawn");
  reg.Member(&NetView::unit_md_flags, "unit_md_flags", "NO_SAVE READ_ONLY", "value type of the chosen variable");
  reg.Member(&NetView::unit_con_md, "unit_con_md", "NO_SAVE NO_COPY READ_ONLY", "the chosen variable is a connection variable");
  reg.Member(&NetView::unit_spacing, "unit_spacing", "", "gap between units, fraction of the unit cell");
  reg.Member(&NetView::wt_line_disp, "wt_line_disp", "", "draw the picked unit's weights as lines");
  reg.Member(&NetView::wt_line_width, "wt_line_width", "", "line width");
  reg.Member(&NetView::wt_line_thr, "wt_line_thr", "", "lines below this |weight| are not drawn");
  reg.Member(&NetView::wt_line_swt, "wt_line_swt", "", "use sending instead of receiving weights");
  reg.Member(&NetView::max_size, "max_size", "NO_COPY READ_ONLY", "extent of the network in 3-D");
  reg.Member(&NetView::eff_max_size, "eff_max_size", "NO_COPY READ_ONLY", "the extent in use");
  reg.Member(&NetView::scale, "scale", "", "current colour scale");
  reg.Member(&NetView::scale_ranges, "scale_ranges", "NO_COPY", "saved range per variable");
  reg.Method(&NetView::InitDisplay, "InitDisplay", "", "hard reset of the display", {"init_panel"}, {"true"});
  reg.Method(&NetView::UpdateDisplay, "UpdateDisplay", "", "redraws the values", {"update_panel"}, {"true"});
  reg.Method(&NetView::SelectVar, "SelectVar", "", "select given variable for viewing on units",
             {"var_name", "add", "update"}, {"", "false", "true"});
  reg.Method(&NetView::SetScaleData, "SetScaleData", "", "updates the values in us and the stored ones in the colorscale list",
             {"auto_scale", "scale_min", "scale_max"});
  reg.Method(&NetView::SetScaleDefault, "SetScaleDefault", "", "revert scale to its default");
  reg.Method(&NetView::SetColorSpec, "SetColorSpec", "BUTTON INIT_ARGVAL_ON_scale.spec", "the colour palette of the scale", {"color_spec"});
  reg.Method(&NetView::HistMemUsed, "HistMemUsed", "BUTTON USE_RVAL", "returns amount of memory used to store history in user-readable format");
  reg.Method(&NetView::HistBackAll, "HistBackAll", "", "back to the oldest saved step");
  reg.Method(&NetView::HistBackF, "HistBackF", "", "back hist_ff steps");
  reg.Method(&NetView::HistBack1, "HistBack1", "", "back one step");
  reg.Method(&NetView::HistFwd1, "HistFwd1", "", "forward one step");
  reg.Method(&NetView::HistFwdF, "HistFwdF", "", "forward hist_ff steps");
  reg.Method(&NetView::HistFwdAll, "HistFwdAll", "", "forward to the present");
  reg.Method(&NetView::HistMovie, "HistMovie", "BUTTON",
             "record individual frames of the netview display from current position through to the end of the history buffer, as movie frames",
             {"x_size", "y_size", "fname_stub"}, {"640", "480", "\"movie_img_\""});
}
