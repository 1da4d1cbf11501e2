/*
 * Draws a whole network: it builds views for layers, units and projections, colours the units by
 * one chosen variable and keeps a ring of past steps to look back through. Changes of structure
 * set struct_dirty_ and ask for a render; value updates and picks leave the old sub-views alone
 * until BuildAll has made new ones and cleared the flag. On a value update the step is saved to
 * the history first and drawn second, possibly later during a run. A new pick goes through
 * setUnitSrc, InitDisplay and UpdateDisplay in that order, since InitDisplay finds the variables
 * again before the redraw.
 */
#include "NetView.h"
#include "taEventPoll.h"
#include "LayerGroupView.h"
#include "LayerView.h"
#include "PrjnView.h"
#include "UnitGroupView.h"
#include "UnitView.h"
#include "T3LayerGroupNode.h"
#include "T3LayerNode.h"
#include "T3LineBox.h"
#include "T3NetNode.h"
#include "T3PrjnNode.h"
#include "T3TransformBoxDragger.h"
#include "T3UnitGroupNode.h"
#include "T3UnitNode_Block.h"
#include "T3UnitNode_Circle.h"
#include "T3UnitNode_Cylinder.h"
#include "T3UnitNode_Rect.h"
#include "iViewPanelOfNetwork.h"
#include "Network.h"
#include "Layer.h"
#include "Layer_Group.h"
#include "Projection.h"
#include "taProject.h"
#include "ConSpec.h"
#include "LayerSpec.h"
#include "ProjectionSpec.h"
#include "UnitSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "SpecPtr_impl.h"
#include "NewViewHelper.h"
#include "taColor.h"
#include "T3ExaminerViewer.h"
#include "T3Misc.h"
#include "T3Panel.h"
#include "iT3Panel.h"
#include "taFiler.h"
#include "taSvg.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <Inventor/SoPickedPoint.h>
#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPoint>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
// Read-only members are left out along with the hidden ones, so a float that is only shown
// elsewhere does not appear among the variables to choose from.
bool Viewable(const MemberDef* md) {
  return !md->HasOption("NO_VIEW") && !md->HasOption("HIDDEN") && !md->HasOption("READ_ONLY");
}
// MD_FLOAT / MD_DOUBLE for the numbers a view shows, else MD_UNKNOWN
int NumberType(const TypeDef* t) {
  // Types are told apart by name, and an integer member comes out as MD_UNKNOWN, so GetMembs does
  // not list it.
  if (t->name == "float") return NetView::MD_FLOAT;
  if (t->name == "double") return NetView::MD_DOUBLE;
  return NetView::MD_UNKNOWN;
}
NetView* FirstViewOf(Network* net) {
  return net ? static_cast<NetView*>(NewViewHelper::FindViewOf(net, NetView::StatTypeDef())) : nullptr;
}
// the widest value a counter shows (four significant digits, a sign and an exponent)
constexpr const char* kWidestCounterVal = "-8.888e-88";
// the width of a line of 3D text in the font's own units
float TextWidth(const SoFont* font, const taString& text) {
  // A small scene is built only to be measured. The ref keeps it alive while the action runs,
  // since Inventor deletes a node whose count falls back to zero, and the unref at the end frees
  // it with its children. Text that has no extent gives a width of 0.
  SoSeparator* sep = new SoSeparator;
  sep->ref();
  auto* f = new SoFont;
  f->name = font->name.getValue();
  f->size = font->size.getValue();
  auto* txt = new SoAsciiText;
  txt->string.setValue(text.chars());
  sep->addChild(f);
  sep->addChild(txt);
  SoGetBoundingBoxAction ba(SbViewportRegion(100, 100));
  ba.apply(sep);
  const SbBox3f box = ba.getBoundingBox();
  float w = 0.0f;
  if (!box.isEmpty()) {
    float dy, dz;
    box.getSize(w, dy, dz);
  }
  sep->unref();
  return w;
}
}  // namespace

// Only floating-point members are formatted here; others use their own text. 12.0 gives "12" and
// 0.123456 gives "0.1235". A whole number from 1e9 up falls to the second form and gives "1e+09",
// which keeps the text short.
taString NetView::CounterValStr(const MemberDef* md, const void* net) {
  if (!md->type->IsFloat()) return md->GetValStr(net);
  const double v = md->GetValVar(net).toDouble();
  char buf[32];
  // a whole number (a time in cycles, a count) stays whole
  if (v == std::floor(v) && std::fabs(v) < 1e9) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// Inventor needs a node class registered before a node of it is made, and a base class before
// those derived from it, so keep this order when adding one. The static flag makes repeated calls
// harmless; Render_pre calls this at the start of a full render.
void NetView::InitNodeClasses() {
  T3Misc::InitCoin();
  static bool done = false;
  if (done) return;
  done = true;
  T3UnitNode::initClass();
  T3UnitNode_Circle::initClass();
  T3UnitNode_Rect::initClass();
  T3UnitNode_Block::initClass();
  T3UnitNode_Cylinder::initClass();
  T3UnitGroupNode::initClass();
  T3LayerNode::initClass();
  T3PrjnNode::initClass();
  T3LayerGroupNode::initClass();
  T3NetNode::initClass();
}

namespace {
// the hooks through which the model library reaches its views
struct InstallHooks {
  // The constructor of one static object fills in the hooks when the program starts, so the model
  // library can call its views through function pointers without knowing their types.
  InstallHooks() {
    Network::view_hooks.new_view = [](Network* net, T3Panel* fr) { return NetView::New(net, fr); };
    Network::view_hooks.find_view = &FirstViewOf;
    // The variables and layout are found again before the values are drawn. A frame is brought up
    // only if it has a widget, so a view without a window can be refreshed as well.
    Network::view_hooks.refresh = [](NetView* nv) {
      nv->InitDisplay(true);
      nv->UpdateDisplay(true);
      if (T3Panel* fr = nv->GetFrame()) {
        if (fr->widget()) fr->ShowFrame();
      }
    };
    Network::view_hooks.select_var = [](NetView* nv, const taString& v) { nv->SelectVar(v, false, true); };
    Network::view_hooks.set_src = [](NetView* nv, Unit* u) {
      nv->setUnitSrc(nullptr, u);
      nv->InitDisplay(true);
      nv->UpdateDisplay(true);
    };
    Network::view_hooks.hist_movie = [](NetView* nv, int x, int y, const taString& stub) { nv->HistMovie(x, y, stub); };
    Network::view_hooks.place_net_text = [](NetView* nv, int loc, float sc) { nv->PlaceNetText(loc, sc); };
    Network::view_var_hook = [](Network* net) {
      NetView* nv = FirstViewOf(net);
      return nv ? nv->unitDispVar() : taString();
    };
    Network::view_src_u_hook = [](Network* net) {
      NetView* nv = FirstViewOf(net);
      return nv ? nv->unitSrc() : nullptr;
    };
    // the network's view operations name the view's type, which the model library does not know
    Network::StatTypeDef()->AddFillFun([](TypeDef* td) {
      TypeReg<Network> reg(td);
      reg.Method(&Network::NewView, "NewView", "NULL_OK NULL_TEXT_0_NewFrame MENU_BUTTON MENU_ON_NetView CAT_Display",
                 "makes a new view of the network (in a new frame when none is given)", {"fr"}, {"NULL"});
      reg.Method(&Network::FindMakeView, "FindMakeView", "CAT_Display",
                 "the network's view, shown again, or a new one (in a new frame when none is given)", {"fr"}, {"NULL"});
      reg.Method(&Network::FindView, "FindView", "CAT_Display", "the network's first view (null without one)");
    });
  }
} install_hooks;
}  // namespace

void NetView::Initialize() {
  data_base = Network::StatTypeDef();
  display = true;
  lay_layout = THREE_D;
  lay_mv = true;
  net_text = true;
  show_iconified = false;
  // the text stands upright beside the network's box on its right, in the plane of the box's
  // front: nothing of the layers (which lie behind that plane, within the box's width) can
  // come in front of it in any view from the front, and it is as tall as the box
  net_text_xform.scale = 0.8f;
  net_text_xform.rotate.SetXYZR(1, 0, 0, (float)M_PI / 2);
  net_text_xform.translate.x = 1.1f;
  net_text_xform.translate.y = 0.1f;   // the middle of the box's height
  net_text_xform.translate.z = 0.0f;
  // The item turn of -90 degrees undoes the block's quarter turn about x, so the letters stand
  // upright. PlaceNetText sets the two together for the same reason.
  net_text_rot = -90;
  unit_con_md = false;
  con_type = ANY_CON;
  unit_disp_idx = -1;
  hist_idx = 0;
  hist_save = true;
  hist_max = 100;
  hist_ff = 5;
  hist_reset_req = false;
  unit_md_flags = MD_UNKNOWN;
  unit_disp_mode = UDM_BLOCK;
  unit_text_disp = UTD_NONE;
  wt_line_disp = false;
  wt_line_width = 4;
  wt_line_thr = 0.35f;
  wt_line_swt = false;
  wt_prjn_k_un = 4;
  wt_prjn_k_gp = 1;
  snap_bord_disp = false;
  snap_bord_width = 4;
  main_xform.rotate.SetXYZR(1, 0, 0, 0.35f);
  ctr_hist_idx.SetMatrix(&ctr_hist);   // also for a view no frame owns
}

Network* NetView::net() const { return static_cast<Network*>(m_data); }
T3NetNode* NetView::node_so() const { return static_cast<T3NetNode*>(node_so_); }

namespace {
// a view of net of that name in the frames of its project
bool ViewNamed(Network* net, const taString& nm) {
  // The data is compared as well as the name, so a view of another network that happens to have
  // this name does not count as taken.
  for (taDataView* d : *T3Panel::FramesOf(taProject::ProjectOf(net)))
    if (auto* f = dynamic_cast<T3Panel*>(d))
      for (int i = 0; i < f->ViewCount(); ++i)
        if (auto* v = dynamic_cast<NetView*>(f->View(i)); v && v->data() == net && v->name == nm) return true;
  return false;
}
}  // namespace

NetView* NetView::New(Network* net, T3Panel*& fr) {
  // the frame was asked for once, with the call (NewView's "NewFrame"), and a new view was
  // asked for (FindMakeView is the road to the one there is): none given is a new frame,
  // named (and its tab) after the view, whose name tells it from the network's other views
  // in its panel and its tab
  taString nm;
  if (net) {
    const taString base = net->name + "_View";
    nm = base;
    // The first view of a network called Net is Net_View, the next Net_View_2, then Net_View_3.
    // The count goes up from 2 to the first free name, so the number of a view that was closed is
    // used again.
    for (int k = 2; ViewNamed(net, nm); ++k) nm = base + "_" + taString(k);
    if (!fr) fr = T3Panel::NewFrame(taProject::ProjectOf(net), nm);
  }
  NewViewHelper nvh(fr, net, "network");
  if (!nvh.isValid(false)) return nullptr;
  auto* nv = new NetView;
  // The data goes in first because UpdateName and GetMaxSize read the network. UpdateName keeps
  // the name just given, as it contains the network's name.
  nv->SetData(net);
  nv->SetName(nm);
  nv->UpdateName();
  nv->GetMaxSize();
  fr->AddView(nv);
  nv->BuildAll();
  nvh.showFrame();
  return nv;
}

void NetView::InitLinks() {
  inherited::InitLinks();
  ctr_hist_idx.SetMatrix(&ctr_hist);
}

void NetView::CutLinks() {
  delete nvp;   // its destructor clears nvp
  nvp = nullptr;
  inherited::CutLinks();
}

iColor NetView::bgColor(bool& ok) const {
  ok = true;
  return iColor(scale.background);
}

// BuildAll adds the root group before the projection views, so it is child 0. The result is null
// before the first build and when there is no network.
LayerGroupView* NetView::rootLayerGroupView() const {
  return children.size > 0 ? dynamic_cast<LayerGroupView*>(children.FastEl(0)) : nullptr;
}

LayerView* NetView::FindLayerView(Layer* lay) const {
  LayerGroupView* lg = rootLayerGroupView();
  return lg ? lg->FindLayerView(lay) : nullptr;
}

UnitGroupView* NetView::FindUnitGroupView(Layer* lay) const {
  LayerView* lv = FindLayerView(lay);
  return lv ? lv->unitGroupView() : nullptr;
}

void NetView::ColorCaption(T3Node* node) const {
  if (!node) return;
  T3Panel* fr = GetFrame();
  iColor c = fr ? fr->GetTextColor() : iColor(0, 0, 0);
  node->setCaptionColor(c.redf(), c.greenf(), c.bluef());
}

// A name that contains the network's name anywhere is kept, so Net_View_2 survives. After the
// network is renamed from Net to Cortex, the view becomes Cortex_View.
void NetView::UpdateName() {
  Network* nt = net();
  if (nt) {
    if (name.index(nt->name) < 0) SetName(nt->name + "_View");
  } else if (name.empty()) {
    SetName("no_network");
  }
}

// ---------------------------------------------------------------- structure

void NetView::BuildAll() {
  // Cleared at the start, so that a change of structure signalled during the build sets it again
  // and is not lost.
  struct_dirty_ = false;
  Reset();
  children.Reset();
  prjn_views.clear();
  Network* nt = net();
  if (!nt) return;
  GetMaxSize();
  // layer display modes follow the layers, by name and in their order
  for (int i = lay_disp_modes.size - 1; i >= 0; --i)
    if (!nt->layers.FindLeafName(lay_disp_modes.GetName(i))) lay_disp_modes.RemoveIdx(i);
  // After this loop entry i of the mode table belongs to layer i. With layers A, B, C and entries
  // A, C, the pass for B inserts it at 1 with -1, meaning not set. It has to run before the layer
  // views are built, because they look up their modes here and SetLayDispMode adds no names of its
  // own.
  for (int i = 0; i < nt->layers.leaves; ++i) {
    Layer* lay = nt->layers.Leaf(i);
    int at = lay_disp_modes.FindName(lay->name);
    if (at < 0) lay_disp_modes.Insert(NameVar(lay->name, Variant(-1)), i);
    else if (at != i) lay_disp_modes.MoveIdx(at, i);
  }
  // Added before the projection views, since rootLayerGroupView takes child 0.
  auto* lgv = new LayerGroupView;
  lgv->root_laygp = true;
  lgv->SetData(&nt->layers);
  AddChildView(lgv);
  lgv->BuildAll();
  // A projection gets a view only when both of its layers are there, not lesioned and not
  // iconified, and when it is switched on and marked for display. ChildAdding enters these views
  // in prjn_views as they are added.
  for (int i = 0; i < nt->layers.leaves; ++i) {
    Layer* lay = nt->layers.Leaf(i);
    if (lay->lesioned() || lay->Iconified()) continue;
    for (int p = 0; p < lay->projections.size; ++p) {
      Projection* pj = lay->projections.FastEl(p);
      Layer* fm = pj->from.ptr();
      if (!fm || fm->lesioned() || fm->Iconified() || pj->off || !pj->disp) continue;
      auto* pv = new PrjnView;
      pv->SetData(pj);
      AddChildView(pv);
    }
  }
}

// prjn_views is a second list of the projection children, kept in step by this hook and
// ChildRemoving. It holds plain pointers and owns nothing, so a child has to leave it before it is
// deleted.
void NetView::ChildAdding(T3DataView* child) {
  if (auto* pv = dynamic_cast<PrjnView*>(child)) prjn_views.push_back(pv);
}

void NetView::ChildRemoving(T3DataView* child) {
  for (size_t i = 0; i < prjn_views.size(); ++i)
    if (prjn_views[i] == child) {
      prjn_views.erase(prjn_views.begin() + i);
      break;
    }
}

// Only marks the structure and asks for a render. LayerView::DataDestroying calls this while its
// layer is going away, which is no time to remove the view that is handling the signal; several
// deletions in a row also just set the same flag.
void NetView::LayersChanged() {
  struct_dirty_ = true;
  ScheduleRender(true);
}

void NetView::SigRecvStructUpdateEnd_impl() {
  // the network was rebuilt: its units may be new, so the pick is looked up again by path,
  // and nothing reads the old units until the sub-views are made again
  unit_src = nullptr;
  struct_dirty_ = true;
  ScheduleRender(true);
}

// An edit of the network may have replaced layers or units, so it is treated like a rebuild.
// unit_src_path is left alone, which lets GetMembs find the pick again.
void NetView::SigRecvUpdateAfterEdit_impl() {
  UpdateName();
  unit_src = nullptr;
  struct_dirty_ = true;
  ScheduleRender(true);
}

// A history needs at least one step, and a fast move of less than two would be no faster than
// HistBack1. On loading, the layout just read counts as the previous one; otherwise InitDisplay
// would see a change of layout and replace the loaded rotation with its default.
void NetView::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (hist_max < 1) hist_max = 1;
  if (hist_ff < 2) hist_ff = 2;
  if (taMisc::is_loading) prev_lay_layout_ = lay_layout;
}

// Sizes are at least 1 because positions are divided by them. With xy_square a 10 x 4 network is
// measured as 10 x 10, so its cells stay square instead of being stretched to fill the box.
void NetView::GetMaxSize() {
  Network* nt = net();
  if (!nt) return;
  nt->UpdateMaxDispSize();
  max_size.x = std::max(1, nt->max_disp_size.x);
  max_size.y = std::max(1, nt->max_disp_size.y);
  float z = std::max(1, nt->max_disp_size.z);
  // Makes the height end just above the top plane instead of a full level higher. Three levels
  // give 3 - 2/3 = 2.33, so the top one, at z = 2, lies at 2 / 2.33 = 0.86 of the height. A single
  // level stays 1.
  max_size.z = z - (z - 1) / z;
  if (view_params.xy_square) max_size.x = max_size.y = std::max(max_size.x, max_size.y);
  max_size2d.x = std::max(1, nt->max_disp_size2d.x);
  max_size2d.y = std::max(1, nt->max_disp_size2d.y);
  max_size2d.z = 1;
  if (view_params.xy_square) max_size2d.x = max_size2d.y = std::max(max_size2d.x, max_size2d.y);
  // The conversions below divide by this one, so it has to be set again after lay_layout changes
  // and before anything is placed.
  eff_max_size = lay_layout == THREE_D ? max_size : max_size2d;
}

// The grid's y becomes the view's z and the height becomes y, which is why the three values are
// copied out before they are written back. In 3D, with an extent of 10 x 5 x 2, (5, 1, 1) becomes
// x 0.5, y 0.5, z 0.2. In 2D the height is not scaled.
void NetView::DataUnitsXForm(taVector3f& pos, taVector3f& size) {
  const taVector3f& m = eff_max_size;
  const bool three_d = lay_layout == THREE_D;
  for (taVector3f* v : {&pos, &size}) {
    const float x = v->x, y = v->y, z = v->z;
    v->x = x / m.x;
    v->z = y / m.y;
    v->y = three_d ? z / m.z : z;
  }
}

// The grid's y runs away from the viewer, along negative z, and its z is the height. With an
// extent of 10 x 4 x 2 the position (5, 2, 1) becomes (0.5, 0.5, -0.5).
taVector3f NetView::LayerPosToCoin3D(const taVector3i& pos) const {
  taVector3f r;
  r.x = pos.x / eff_max_size.x;
  r.y = pos.z / eff_max_size.z;
  r.z = -pos.y / eff_max_size.y;
  return r;
}

taVector3i NetView::LayerAbsPos(Layer* lay) const {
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
  return lp;
}

taVector3f NetView::LayerScenePos(Layer* lay) const { return LayerPosToCoin3D(LayerAbsPos(lay)); }

// Starts from the layer's corner and adds half a cell to reach the middle of the unit's cell: cell
// 2 in an extent of 10 at scale 1 lies 0.25 along. A unit without a layer gives false, and p is
// not touched.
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
  // The pick is found again by its stored path, since a rebuild may have replaced the unit. If
  // that fails, the first unit of the last layer is taken, so that a weight variable has a unit to
  // be read from.
  if (!unit_src.ptr() && !unit_src_path.empty()) {
    MemberDef* md = nullptr;
    if (Unit* u = dynamic_cast<Unit*>(nt->FindFromPath(unit_src_path, md))) setUnitSrc(nullptr, u);
  }
  if (!unit_src.ptr() && nt->layers.leaves > 0) {
    Layer* last = nt->layers.Leaf(nt->layers.leaves - 1);
    if (last->units.leaves > 0) setUnitSrc(nullptr, last->units.Leaf(0));
  }
  // The choice is remembered by name because its index can change when the list is made again.
  // Setting -1 first also drops the member pointer and makes the later setUnitDispMd do its full
  // work even when the index comes out the same.
  const taString keep_var = unitDispVar();
  setUnitDispMd(-1);
  membs.Reset();
  membs_type_.clear();
  membs_md_.clear();
  // The three lists run in parallel, so they must be added to together. A name already listed is
  // skipped, which means the first type that has it decides its number type and member.
  auto add = [&](const taString& nm, int type, MemberDef* md) {
    if (membs.FindEl(nm) >= 0) return;
    membs.Add(nm);
    membs_type_.push_back(type);
    membs_md_.push_back(md);
  };
  TypeDef* prev = nullptr;
  TypeDef* prev_bias = nullptr;
  // Comparing with the previous unit's type avoids going through the members again for a run of
  // equal units. A type that returns after a different one is gone through once more, but its
  // names are already listed and add drops them.
  for (int li = 0; li < nt->layers.leaves; ++li) {
    Layer* lay = nt->layers.Leaf(li);
    for (int ui = 0; ui < lay->units.leaves; ++ui) {
      Unit* u = lay->units.Leaf(ui);
      TypeDef* td = u->GetTypeDef();
      if (td != prev) {
        prev = td;
        for (MemberDef* md : td->members()) {
          if (!Viewable(md)) continue;
          int t = NumberType(md->type);
          if (t != MD_UNKNOWN) {
            add(md->name, t, md);
            continue;
          }
          // an inline object member: its own numbers, as "member.sub"
          if (md->type->IsTaBase() && !md->type->InheritsFromName("taGroup_impl") && !md->type->IsList()) {
            for (MemberDef* sm : md->type->members()) {
              int st = Viewable(sm) ? NumberType(sm->type) : MD_UNKNOWN;
              if (st != MD_UNKNOWN) add(md->name + "." + sm->name, st, sm);
            }
          }
        }
      }
      TypeDef* bt = u->bias.size > 0 ? u->bias.con_type : nullptr;
      if (bt && bt != prev_bias) {
        prev_bias = bt;
        for (MemberDef* md : bt->members())
          if (Viewable(md) && NumberType(md->type) != MD_UNKNOWN) add("bias." + md->name, MD_FLOAT, md);
      }
    }
  }
  // Connection variables come last, once as received ("r.") and once as sent ("s."). So a
  // connection member wt is offered as r.wt and s.wt.
  if (membs.size > 0) {
    TypeDef* prev_con = nullptr;
    for (int li = 0; li < nt->layers.leaves; ++li) {
      Layer* lay = nt->layers.Leaf(li);
      for (int p = 0; p < lay->projections.size; ++p) {
        TypeDef* ct = lay->projections.FastEl(p)->con_type;
        if (!ct || ct == prev_con) continue;
        prev_con = ct;
        for (MemberDef* md : ct->members()) {
          if (!Viewable(md) || NumberType(md->type) == MD_UNKNOWN) continue;
          add("r." + md->name, MD_FLOAT, md);   // connection values are floats
          add("s." + md->name, MD_FLOAT, md);
        }
      }
    }
    // Goes backwards so that a removal does not shift the entries still to be checked. With an
    // empty variable list this is skipped, so a network without units does not wipe the saved
    // choice.
    for (int i = cur_unit_vals.size - 1; i >= 0; --i)
      if (membs.FindEl(cur_unit_vals[i]) < 0) cur_unit_vals.RemoveIdx(i);
  }
  if (!keep_var.empty() && membs.FindEl(keep_var) >= 0) setUnitDispMd(membs.FindEl(keep_var));
}

// ---------------------------------------------------------------- variable and scale

void NetView::SelectVar(const taString& v, bool add, bool update) {
  // Without add the old choices go even when the new name turns out to be unknown. In that case
  // the index is -1 and no variable is shown. The warning is held back while the list of variables
  // is empty, as a name cannot be judged then.
  if (!add) cur_unit_vals.Reset();
  int idx = membs.FindEl(v);
  if (idx >= 0 && cur_unit_vals.FindEl(v) < 0) cur_unit_vals.Add(v);
  if (idx < 0 && membs.size > 0)
    taMisc::Warning("NetView::SelectVar: the units have no variable", v, "-- none is shown; the variables are listed under Unit Display Values");
  setUnitDispMd(idx);
  if (update) UpdateDisplay(true);
}

void NetView::setUnitDisp(int value) {
  if (value < 0 || value >= membs.size)
    taMisc::Warning("NetView::setUnitDisp: no variable at index", taString(value), "of", taString(membs.size), "-- none is shown");
  setUnitDispMd(value >= 0 && value < membs.size ? value : -1);
}

// Does nothing when the same index is chosen and its range is already there. The index alone is
// compared, so whoever changes membs must set -1 first, as GetMembs does; otherwise the old member
// pointer would stay in use for another variable.
void NetView::setUnitDispMd(int midx) {
  if (midx < 0 || midx >= membs.size) midx = -1;
  if (midx == unit_disp_idx && (midx < 0 || unit_scrng.ptr())) return;
  unit_disp_idx = midx;
  unit_disp_md = membMd(midx);
  unit_scrng = nullptr;
  unit_md_flags = MD_UNKNOWN;
  unit_con_md = false;
  if (midx < 0) return;
  const taString var = membs[midx];
  unit_md_flags = (MDFlags)membType(midx);
  unit_con_md = var.startsWith("r.") || var.startsWith("s.");
  // The range is kept per variable name. The first choice of a variable makes one from -1 to 1;
  // going back to the variable later finds the range as it was left and loads it into the scale.
  unit_scrng = scale_ranges.FindVar(var);
  if (!unit_scrng.ptr()) {
    unit_scrng = static_cast<ScaleRange*>(scale_ranges.New(1));
    unit_scrng->var_name = var;
    unit_scrng->SetName(var);
    InitScaleRange(*unit_scrng);
  }
  unit_scrng->SetFromScaleRange(scale);
}

void NetView::UpdateViewerModeForMd(int midx) {
  T3ExaminerViewer* vw = GetViewer();
  if (!vw || midx < 0 || midx >= membs.size) return;
  // Set before the mode is changed, because the change can ask for a full render through
  // interactionModeChanged. Render_pre then skips InitDisplay once and clears the flag.
  no_init_on_render = true;
  const taString& v = membs[midx];
  // weights of the picked unit: the viewer picks (interact mode) so another unit is a click away
  vw->setInteractionModeOn(v.startsWith("r.") || v.startsWith("s."));
}

void NetView::setUnitSrc(UnitView* uv, Unit* unit) {
  if (unit == unit_src.ptr()) return;
  // the weights and lines of the pick are read through this network's units
  if (unit && unit->own_net() != net()) {
    taMisc::Error("NetView::setUnitSrc: the unit", unit->GetPath(), "is not in the network", net() ? net()->GetName() : taString("(none)"),
                  "-- pick a unit of the network the view shows");
    return;
  }
  // The old view is looked up through unit_src, so its mark has to be cleared before the pointer
  // changes. The path is taken relative to the network and is what finds the unit again after a
  // rebuild or a load.
  if (UnitView* old = FindUnitView(unit_src.ptr())) old->setPicked(false);
  unit_src = unit;
  Network* nt = net();
  if (unit) {
    if (uv) uv->setPicked(true);
    if (nt) unit_src_path = unit->GetPath(nt);
  }
  // A new pick returns the view to the present. A call with the unit already picked has left
  // earlier, so it does not disturb a look back.
  hist_idx = 0;
}

// Goes from the unit's layer to its unit-group view and then searches the children one by one. The
// cast relies on a child whose data is a unit being a UnitView. Null comes back for a layer that
// has no view.
UnitView* NetView::FindUnitView(Unit* unit) {
  if (!unit) return nullptr;
  UnitGroupView* ug = FindUnitGroupView(unit->own_lay());
  if (!ug) return nullptr;
  for (T3DataView* c : ug->children)
    if (c->data() == unit) return static_cast<UnitView*>(c);
  return nullptr;
}

float NetView::scaleRefValue() const { return scale.zero; }

void NetView::GetUnitDisplayVals(UnitGroupView* ugrv, const taVector2i& co, float& val, T3Color& col, float& sc_val) {
  void* base;
  GetUnitDisplayVals(ugrv, co, val, col, sc_val, base);
}

void NetView::GetUnitDisplayVals_Script(UnitGroupView* ugrv, taVector2i& co, float& val, taColor& col, float& sc_val) {
  if (TestError(!ugrv, "GetUnitDisplayVals", "no unit group view given")) return;
  T3Color c;
  GetUnitDisplayVals(ugrv, co, val, c, sc_val);
  col.Set(c[0], c[1], c[2], 1.0f);
}

// A null base tells the caller that there is no value here: no variable is chosen or the cell has
// none. In that case val is the scale's zero point and the colour a neutral grey, with a scaled
// value of 0.
void NetView::GetUnitDisplayVals(UnitGroupView* ugrv, const taVector2i& co, float& val, T3Color& col, float& sc_val,
                                 void*& base) {
  sc_val = 0;
  val = scaleRefValue();
  base = nullptr;
  if (unit_disp_idx >= 0 && unit_md_flags != MD_UNKNOWN) {
    val = ugrv->GetUnitDisplayVal(co, base);
    if (base) {
      iColor c = scale.GetColor(val, sc_val);
      col.setValue(c.redf(), c.greenf(), c.bluef());
      return;
    }
  }
  col.setValue(0.7f, 0.7f, 0.7f);
}

void NetView::GetUnitColor(float val, T3Color& col, float& sc_val) {
  iColor c = scale.GetColor(val, sc_val);
  col.setValue(c.redf(), c.greenf(), c.bluef());
}

void NetView::InitScaleRange(ScaleRange& sr) {
  sr.auto_scale = false;
  sr.min = -1;
  sr.max = 1;
}

// The given limits are ignored under autoscale, where UpdateAutoScale works them out from the
// values at the next drawing. The result is also stored in the variable's own range, so it comes
// back when that variable is chosen again.
void NetView::SetScaleData(bool auto_scale, float scale_min, float scale_max, bool update_panel) {
  scale.auto_scale = auto_scale;
  if (!auto_scale) scale.SetMinMax(scale_min, scale_max);
  if (unit_scrng.ptr()) unit_scrng->SetFromScale(scale);
  if (update_panel) UpdatePanel();
  UpdateDisplay(false);
}

void NetView::SetScaleDefault() {
  if (unit_scrng.ptr()) {
    InitScaleRange(*unit_scrng);
    unit_scrng->SetFromScaleRange(scale);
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

// The groups below set found when they meet a value. Without one the scale falls back to -1 to 1,
// and the variable's stored range is left as it was.
void NetView::UpdateAutoScale() {
  bool found = false;
  if (LayerGroupView* lg = rootLayerGroupView()) lg->UpdateAutoScale(found);
  if (found) {
    scale.SymRange();
    if (unit_scrng.ptr()) unit_scrng->SetFromScale(scale);
    if (nvp) nvp->ColorScaleFromData();
  } else {
    scale.SetMinMax(-1, 1);
  }
}

// ---------------------------------------------------------------- display

void NetView::InitPanel() {
  if (nvp) nvp->InitPanel();
}

void NetView::UpdatePanel() {
  if (nvp) nvp->UpdatePanel();
}

// The extent and the variables come first because the panel and the sub-views are set up from
// them. GetMembs may also restore the pick and the variable, so a choice is made further down only
// if none is left.
void NetView::InitDisplay(bool init_panel) {
  GetMaxSize();
  GetMembs();
  // The default view angle is set only when the layout really changed, so a rotation made by the
  // user survives other resets. 3D gets a tilt of 0.35 radians, about 20 degrees; 2D gets a
  // quarter turn, which shows the plane face on.
  if (lay_layout != prev_lay_layout_) {
    main_xform.rotate.SetXYZR(1, 0, 0, lay_layout == THREE_D ? 0.35f : (float)M_PI / 2);
    prev_lay_layout_ = lay_layout;
  }
  hist_reset_req = false;
  InitCtrHist(false);
  if (init_panel) {
    InitPanel();
    UpdatePanel();
  }
  // The first saved choice wins if the units still have it; otherwise act is tried. SelectVar is
  // told not to update, since a redraw from inside this set-up would come too early.
  if (unit_disp_idx < 0 && membs.size > 0) {
    if (cur_unit_vals.size > 0 && membs.FindEl(cur_unit_vals[0]) >= 0)
      setUnitDispMd(membs.FindEl(cur_unit_vals[0]));
    else
      SelectVar("act", false, false);
  }
  // While a rebuild is due the old sub-views may point at units that are gone, so they are left
  // out here.
  LayerGroupView* lg = struct_dirty_ ? nullptr : rootLayerGroupView();
  if (lg) lg->InitDisplay();
  // A request can come from InitCtrHist or from a unit group. Either way the counters and the
  // groups start again together, so that a step back means the same update in both.
  // InitCtrHist(true) sets the request once more, hence the clearing after it.
  if (hist_reset_req) {
    InitCtrHist(true);
    if (lg) lg->InitDisplay();
  }
  hist_reset_req = false;
}

// The light redraw: nodes and drag handles stay as they are. Before the first render there is no
// node, and then only the panel is brought up to date.
void NetView::UpdateDisplay(bool update_panel) {
  if (update_panel) UpdatePanel();
  if (node_so_) DoActions(RENDER_IMPL);   // this view and its sub-views, no new nodes
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

namespace {
// every unit-group view under a layer-group view, in the order of the layers
template <class F> void ForEachUnitGroup(LayerGroupView* lg, const F& f) {
  for (T3DataView* c : lg->children) {
    if (auto* lv = dynamic_cast<LayerView*>(c)) {
      if (UnitGroupView* ug = lv->unitGroupView()) f(ug);
    } else if (auto* gv = dynamic_cast<LayerGroupView*>(c)) {
      ForEachUnitGroup(gv, f);
    }
  }
}
}  // namespace

void NetView::UpdateUnitValues() {
  if (!rootLayerGroupView() || struct_dirty_) return;
  SaveUpdateHist();
  ShowUnitValues();
}

// Counters and unit groups are saved in the same call so that their steps stay paired; saving only
// one of them would show old counters beside other values when looking back. With hist_save off
// nothing is added.
void NetView::SaveUpdateHist() {
  LayerGroupView* lg = rootLayerGroupView();
  if (!lg || struct_dirty_ || !hist_save) return;
  SaveCtrHist();
  ForEachUnitGroup(lg, [](UnitGroupView* ug) { ug->SaveHistOfUpdate(); });
}

// The scale has to be settled before the groups draw, because their colours are looked up in it.
void NetView::ShowUnitValues() {
  LayerGroupView* lg = rootLayerGroupView();
  if (!lg || struct_dirty_) return;
  if (scale.auto_scale) UpdateAutoScale();
  ForEachUnitGroup(lg, [](UnitGroupView* ug) { ug->ShowUnitValues(); });
}

// Redraws values, text and weight lines on the existing nodes, without measuring the network or
// finding the variables again. This is what makes it cheap enough for frequent updates.
void NetView::RenderValues() {
  if (!node_so_ || struct_dirty_) return;   // a rebuild is on its way
  ShowUnitValues();
  if (net_text) Render_net_text();
  Render_wt_lines();
}

// A new update first brings the view back to the present if the user was looking at an earlier
// step. Without a node, or with a rebuild due, only a render is asked for and this update leaves
// no step in the history.
void NetView::SigRecvUpdateView_impl() {
  if (!display) return;
  HistFwdAll();
  if (!node_so_ || struct_dirty_) {   // drawn (or rebuilt) from the values as they are then
    ScheduleRender(struct_dirty_);
    return;
  }
  // the step of the history is this update's; the drawing can wait for the frame's pace
  // during a run (taEventPoll), which then shows the values as they are by then
  SaveUpdateHist();
  // During a run several updates may arrive before the frame draws. Each one that gets here has
  // saved its step, so the history stays complete while the drawing skips ahead.
  T3Panel* fr = GetFrame();
  if (fr && fr->widget() && taEventPoll::InRun()) {
    fr->ScheduleValues(this);
    return;
  }
  RenderValues();
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

// The panel is made once; a later call finds nvp and leaves. It is also the context object of the
// connections below, so Qt ends them when CutLinks deletes it, and the functions that captured
// this view are not called afterwards.
void NetView::OnWindowBind_impl(iT3Panel* vw) {
  if (!vw || nvp) return;
  nvp = new iViewPanelOfNetwork(this);
  nvp->InitPanel();
  vw->RegisterPanel(nvp);
  if (T3ExaminerViewer* ev = vw->viewer()) {
    QObject::connect(ev, &T3ExaminerViewer::viewPicked, nvp,
                     [this](T3DataView* v) { viewWin_NotifySignal(v, 1); });
    QObject::connect(ev, &T3ExaminerViewer::interactClick, nvp,
                     [this, ev](const QPoint& p, bool& handled) { handled = PickAt(ev, p) || handled; });
    // draggers are there only in interact mode: made again when it changes
    QObject::connect(ev, &T3ExaminerViewer::interactionModeChanged, nvp, [this](bool on) {
      // Compared with what was last drawn, so a mode change that makes no difference to the
      // handles, as when lay_mv is off, does not cost a full render.
      if ((lay_mv && on) != drawn_drag_) ScheduleRender(true);
    });
  }
}

// The node classes must be registered before the first node is made. A view without a viewer
// counts as interactive. drawn_drag_ notes what is drawn so that the mode-change handler can
// compare against it.
void NetView::Render_pre() {
  InitNodeClasses();
  if (!no_init_on_render) InitDisplay(true);
  no_init_on_render = false;
  T3ExaminerViewer* vw = GetViewer();
  const bool interactive = vw ? vw->interactionModeOn() : true;
  const bool show_drag = lay_mv && interactive;
  drawn_drag_ = show_drag;
  setNode(new T3NetNode(this, show_drag, net_text, show_drag, lay_layout == TWO_D));
  node_so_->material()->diffuseColor.setValue(0.0f, 0.5f, 0.5f);
  node_so_->material()->transparency = 0.5f;
  // Buttons for the variables marked as hot are added only while the viewer has none, so later
  // renders do not double them.
  if (vw && vw->dynButtonCount() == 0) {
    for (int i = 0; i < membs.size; ++i)
      if (membHot(i)) vw->addDynButton(QString::fromStdString(membs[i].str()), QString::fromStdString(membDesc(i).str()));
  }
  inherited::Render_pre();
}

// The counter steps are dropped along with the unit-group views, whose own histories were their
// partners; new groups start with empty ones.
void NetView::Reset_impl() {
  hist_idx = 0;
  ctr_hist_idx.Reset();
  prjn_views.clear();
  inherited::Reset_impl();
}

void NetView::Render_impl() {
  if (T3ExaminerViewer* vw = GetViewer()) {
    const taString var = unitDispVar();
    int on = -1;
    // The buttons are matched by their text, because their order follows only the hot variables
    // and not the index in membs. If the chosen variable has no button, the checked one is
    // released.
    for (int i = 0; i < vw->dynButtonCount(); ++i)
      if (vw->getDynButton(i)->text().toStdString() == var.str()) on = i;
    if (on >= 0) vw->setDynButtonChecked(on, true, true);
    else if (vw->dynButtonCount() > 0) vw->setDynButtonChecked(0, false, false);
  }
  // UpdateDisplay reaches this method without InitDisplay, so the extent is found again here,
  // before the layers are placed by it.
  GetMaxSize();
  T3NetNode* node = node_so();
  if (node) {
    Network* nt = net();
    // Reads for instance "Net Value: act = 0.73" when a unit has been clicked, or "Net Value: act"
    // when none has.
    taString cap = (nt ? nt->name : taString("no_network")) + " Value: ";
    if (unit_disp_idx >= 0) {
      cap += unitDispVar();
      if (!last_sel_unit_val.empty()) cap += " = " + last_sel_unit_val;
    }
    node->setCaption(cap.chars());
    ColorCaption(node);
    node->resizeCaption(font_sizes.net_name);
    if (lay_layout == TWO_D) node->transformCaption(0, 0, 0.05f);
    else node->setDefaultCaptionTransform();
    if (scale.auto_scale) UpdateAutoScale();
    if (net_text && node->netTextXform()) {
      net_text_xform.CopyTo(node->netTextXform());
      Render_net_text();
    }
    // The projected weights are worked out before the lines are drawn, since Render_wt_lines reads
    // them from wt_prjn of the units. The sub-views follow in the inherited call, after the scale
    // has been settled.
    if (wt_prjn_lay.ptr() && unit_src.ptr() && nt)
      nt->ProjectUnitWeights(unit_src.ptr(), (int)wt_prjn_k_un, (int)wt_prjn_k_gp, wt_line_swt,
                             wt_prjn_k_un > 0 && wt_line_thr < 0);
    Render_wt_lines();
  }
  inherited::Render_impl();
}

void NetView::Render_net_text() {
  T3NetNode* node = node_so();
  Network* nt = net();
  if (!node || !node->netText() || !nt) return;
  // the items: the counters of the history's order
  std::vector<NetTextItem> items;
  // At the present the column is -1, StoredCounter refuses it, and the value is read from the
  // network. Looking back, the text saved with that step is shown instead. String counters get a
  // row to themselves.
  const int col = histColumn();
  for (const taString& nm : ctr_names_) {
    MemberDef* md = nt->GetTypeDef()->FindMemberName(nm);
    if (!md) continue;
    taString val;
    if (!StoredCounter((int)items.size(), col, val)) val = CounterValStr(md, nt);
    items.push_back({md->name + ": " + val, md->type->IsString()});
  }
  T3Panel* fr = GetFrame();
  RenderNetTextItems(node, items, net_text_rot, font_sizes.net_vals, fr ? fr->GetTextColor() : iColor(0, 0, 0));
}

void NetView::RenderNetTextItems(T3NetNode* node, const std::vector<NetTextItem>& items, float rot, float font_size,
                                 const iColor& text_color) {
  SoSeparator* sep = node ? node->netText() : nullptr;
  if (!sep) return;
  const int k = (int)items.size();
  // R counts completed rows only: a last row the numeric counters leave half filled is not one
  // (the rows are spread over R + 2 places, which leaves it room)
  int R = 0, c = 0;
  // Numbers go two to a row and a whole_row item closes a half-filled one. Two numbers, a string
  // and a number give R = 2; with R + 2 = 4 places the rows lie at 1/4, 2/4 and 3/4, so the
  // half-filled last one still fits.
  for (const NetTextItem& it : items) {
    if (it.whole_row) {
      R += 1 + (c > 0 ? 1 : 0);
      c = 0;
    } else if (++c > 1) {
      c = 0;
      ++R;
    }
  }
  const int b = NetTextFixedChildren(node);
  SoFont* fnt = nullptr;
  bool rebuild = false;
  // The first call adds the colour, complexity and font after the transforms. Later a different
  // number of items removes the old ones and lays them out again, while an equal number only
  // changes the texts. A new rotation therefore needs the items removed first, as PlaceNetText
  // does.
  if (sep->getNumChildren() < b) {
    auto* bc = new SoBaseColor;
    bc->rgb.setValue(text_color.redf(), text_color.greenf(), text_color.bluef());
    auto* cx = new SoComplexity;
    cx->value = 0.3f;
    fnt = new SoFont;
    fnt->size = font_size;
    sep->addChild(bc);
    sep->addChild(cx);
    sep->addChild(fnt);
    rebuild = true;
  } else if (sep->getNumChildren() != b + k) {
    while (sep->getNumChildren() > b) sep->removeChild(sep->getNumChildren() - 1);
    rebuild = true;
  }
  // the second column starts clear of the widest item of the first, whose value may grow
  // to the widest a counter shows
  float col_x = 0.5f;
  if (rebuild) {
    if (!fnt) fnt = static_cast<SoFont*>(sep->getChild(b - 1));
    c = 0;
    for (const NetTextItem& it : items) {
      if (it.whole_row) {
        c = 0;
        continue;
      }
      // Only items of the left column count. "cycle: 12" is measured as "cycle: -8.888e-88" plus
      // one font size of space, so the right column does not have to move when the number grows.
      if (c == 0) {
        const int colon = it.text.index(": ");
        const taString widest = (colon >= 0 ? it.text.before(colon + 2) : it.text) + kWidestCounterVal;
        col_x = std::max(col_x, TextWidth(fnt, widest) + fnt->size.getValue());
      }
      c = 1 - c;
    }
  }
  c = 0;
  int r = 0;
  for (int i = 0; i < k; ++i) {
    const NetTextItem& it = items[i];
    if (rebuild) {
      // A whole-row item that follows a single left one moves down to a fresh row before it is
      // placed, and the item after it starts below.
      if (it.whole_row && c > 0) {
        c = 0;
        ++r;
      }
      auto* isep = new SoSeparator;
      auto* xf = new SoTransform;
      xf->translation.setValue(c * col_x + 0.05f, 0.0f, -(r + 1.0f) / (R + 2.0f));
      xf->rotation.setValue(SbVec3f(1, 0, 0), rot * (float)M_PI / 180.0f);
      auto* txt = new SoAsciiText;
      txt->justification = SoAsciiText::LEFT;
      isep->addChild(xf);
      isep->addChild(txt);
      sep->addChild(isep);
      if (it.whole_row) {
        c = 0;
        ++r;
      } else if (++c > 1) {
        c = 0;
        ++r;
      }
    }
    // Item i is child b + i, after the fixed ones, and its text is child 1, after its transform.
    // Both rely on the order in which the nodes were added above.
    auto* isep = static_cast<SoSeparator*>(sep->getChild(b + i));
    // a text set anew is laid out anew at the next render, even when it reads the same
    SoMFString& str = static_cast<SoAsciiText*>(isep->getChild(1))->string;
    if (str.getNum() != 1 || str[0] != it.text.chars()) str.setValue(it.text.chars());
  }
}

void NetView::Render_wt_lines() {
  T3NetNode* node = node_so();
  if (!node) return;
  SoVertexProperty* vp = node->wtLinesVtxProp();
  SoIndexedLineSet* ls = node->wtLinesSet();
  Unit* src = unit_src.ptr();
  Layer* slay = src ? src->own_lay() : nullptr;
  Network* nt = net();
  wt_line_count_ = 0;
  // All four arrays are emptied, since the node keeps its old lines until then. This covers having
  // no pick, lines switched off, an iconified layer, and a rebuild that may have replaced the
  // units.
  if (!src || !wt_line_disp || !slay || slay->Iconified() || !nt || struct_dirty_) {
    vp->vertex.setNum(0);
    vp->orderedRGBA.setNum(0);
    ls->coordIndex.setNum(0);
    ls->materialIndex.setNum(0);
    return;
  }
  node->wtLinesDraw()->style = SoDrawStyle::LINES;
  node->wtLinesDraw()->lineWidth = std::max(wt_line_width, 0.0f);
  vp->materialBinding = SoVertexProperty::PER_PART_INDEXED;
  // groups whose other layer is there and shown
  std::vector<BaseCons*> groups;
  // A sending group leads to the layer that receives it, a receiving one to the layer it comes
  // from. Groups with a missing or iconified layer at either end are left out, so no line ends in
  // empty space.
  const int ng = wt_line_swt ? src->send.size : src->recv.size;
  for (int g = 0; g < ng; ++g) {
    BaseCons* cg = wt_line_swt ? (BaseCons*)src->send.FastEl(g) : (BaseCons*)src->recv.FastEl(g);
    Projection* pj = cg->prjn;
    if (!pj || !pj->layer || !pj->from.ptr()) continue;
    Layer* other = wt_line_swt ? pj->layer : pj->from.ptr();
    if (pj->from->Iconified() || other->Iconified()) continue;
    groups.push_back(cg);
  }
  int n_vtx = 0, n_idx = 0, n_lines = 0;
  // Counts first so the arrays can be given their size once. A group needs one vertex for the
  // picked unit plus one per line, and three indices per line: two groups of 3 lines take 8
  // vertices, 18 indices and 6 colours. The filling loops write through raw pointers into these
  // arrays, so change both passes together.
  if (wt_line_width >= 0) {
    for (BaseCons* cg : groups) {
      int n = 0;
      for (int i = 0; i < cg->size; ++i)
        if (std::fabs(cg->SafeFastCn(i, BaseCons::WT, nt)) >= wt_line_thr) ++n;
      n_vtx += n + 1;
      n_idx += 3 * n;
      n_lines += n;
    }
    if (Layer* pl = wt_prjn_lay.ptr()) {
      int m = 0;
      for (int i = 0; i < pl->units.leaves; ++i)
        if (std::fabs(pl->units.Leaf(i)->wt_prjn) >= wt_line_thr) ++m;
      n_vtx += m + 1;
      n_idx += 3 * m;
      n_lines += m;
    }
  }
  vp->vertex.setNum(n_vtx);
  vp->orderedRGBA.setNum(n_lines);
  ls->coordIndex.setNum(n_idx);
  ls->materialIndex.setNum(n_lines);
  if (wt_line_width < 0) return;
  SbVec3f* vtx = vp->vertex.startEditing();
  uint32_t* clr = vp->orderedRGBA.startEditing();
  int32_t* ci = ls->coordIndex.startEditing();
  int32_t* mi = ls->materialIndex.startEditing();
  taVector2i sp;
  src->LayerDispPos(sp);
  // A twentieth of a cell, used as the gap that keeps the line ends just off the planes of the
  // layers.
  const float u = 0.05f / std::max(max_size.x, max_size.y);
  auto abs_pos = [](Layer* l) {
    taVector3i p;
    l->GetAbsPos(p);
    return p;
  };
  const taVector3i spos = abs_pos(slay);
  auto point = [&](const taVector2i& d, const taVector3i& lp, float h) {
    return SbVec3f((d.x + lp.x + 0.5f) / max_size.x, h, -((d.y + lp.y + 0.5f) / max_size.y));
  };
  // The ends lie on the sides that face each other: going up, a line starts just above the picked
  // unit's plane and ends just below the other. Between layers at the same height both ends lie
  // above the plane, where they can be seen.
  auto heights = [&](int oz, float& hs, float& ho) {
    const float s = spos.z / max_size.z, o = oz / max_size.z;
    if (o > s) {
      hs = s + u;
      ho = o - u;
    } else if (o < s) {
      hs = s - u;
      ho = o + u;
    } else {
      hs = s + u;
      ho = o + u;
    }
  };
  // Weak weights fade. With unit_trans 0.6 a scaled value of 0.5 gives an opacity of 1 - 0.5 * 0.6
  // = 0.7, while a scaled value of 1 or -1 is fully opaque.
  auto colour = [&](float w) {
    float sc;
    iColor c = scale.GetColor(w, sc);
    return T3Misc::makePackedRGBA(c.redf(), c.greenf(), c.bluef(), 1.0f - (1.0f - std::fabs(sc)) * view_params.unit_trans);
  };
  int v = 0, x = 0, line = 0;
  for (BaseCons* cg : groups) {
    Layer* other = wt_line_swt ? cg->prjn->layer : cg->prjn->from.ptr();
    const taVector3i opos = abs_pos(other);
    float hs, ho;
    heights(opos.z, hs, ho);
    // The picked unit's vertex is shared by the lines of its group. The first group uses 0 for it,
    // so two lines give the indices 0, 1, -1, 0, 2, -1, where -1 ends a line in an indexed line
    // set.
    const int sv = v;
    vtx[v++] = point(sp, spos, hs);
    for (int i = 0; i < cg->size; ++i) {
      const float w = cg->SafeFastCn(i, BaseCons::WT, nt);
      if (std::fabs(w) < wt_line_thr) continue;
      Unit* ou = nt->UnFmIdx_Safe(cg->UnIdx(i));
      taVector2i op;
      if (ou) ou->LayerDispPos(op);
      vtx[v] = point(op, opos, ho);
      ci[x++] = sv;
      ci[x++] = v++;
      ci[x++] = -1;
      mi[line] = line;
      clr[line++] = colour(w);
    }
  }
  // Drawn in addition to the direct connections: lines from the picked unit to the units of the
  // projection layer, weighted by the wt_prjn worked out in Render_impl.
  if (Layer* pl = wt_prjn_lay.ptr()) {
    const taVector3i ppos = abs_pos(pl);
    float hs, ho;
    heights(ppos.z, hs, ho);
    const int sv = v;
    vtx[v++] = point(sp, spos, hs);
    for (int i = 0; i < pl->units.leaves; ++i) {
      Unit* pu = pl->units.Leaf(i);
      if (std::fabs(pu->wt_prjn) < wt_line_thr) continue;
      taVector2i op;
      pu->LayerDispPos(op);
      vtx[v] = point(op, ppos, ho);
      ci[x++] = sv;
      ci[x++] = v++;
      ci[x++] = -1;
      mi[line] = line;
      clr[line++] = colour(pu->wt_prjn);
    }
  }
  // Writing through the pointers goes unnoticed by Inventor; finishEditing reports the change so
  // that the lines are drawn again.
  vp->vertex.finishEditing();
  vp->orderedRGBA.finishEditing();
  ls->coordIndex.finishEditing();
  ls->materialIndex.finishEditing();
  wt_line_count_ = line;
}

// ---------------------------------------------------------------- history

void NetView::InitCtrHist(bool force) {
  Network* nt = net();
  std::vector<taString> names;
  if (nt) {
    const auto& mds = nt->GetTypeDef()->members();
    // Goes from the last member to the first, so the counter declared last heads the text. A VIEW
    // member is listed unless user data under its name says false; having no such data leaves it
    // in.
    for (int i = (int)mds.size() - 1; i >= 0; --i) {
      MemberDef* md = mds[i];
      if (!md->HasOption("VIEW")) continue;
      if (nt->HasUserData(md->name) && !nt->GetUserDataAsBool(md->name)) continue;
      names.push_back(md->name);
    }
  }
  // The member definitions are looked up once and kept with the type they belong to, because
  // SaveCtrHist needs them at each saved step. They hold only for a network of exactly this type.
  ctr_td_ = nt ? nt->GetTypeDef() : nullptr;
  ctr_mds_.clear();
  for (const taString& nm : names) ctr_mds_.push_back(ctr_td_->FindMemberName(nm));
  const int n = (int)names.size(), frames = std::max(1, hist_max);
  // One row per counter, one column per step. If the names and the shape are unchanged and nothing
  // is forced, the saved steps are kept; this lets InitDisplay call here freely. Otherwise
  // hist_reset_req tells it to restart the unit groups as well.
  const bool shaped = ctr_hist.dims() == 2 && ctr_hist.dim(0) == n && ctr_hist.dim(1) == frames;
  if (names == ctr_names_ && shaped && !force) return;
  ctr_names_ = names;
  n_counters = n;
  if (!shaped) ctr_hist.SetGeom(2, n, frames);
  ctr_hist_idx.Reset();
  hist_reset_req = true;
  hist_idx = 0;
}

void NetView::SaveCtrHist() {
  Network* nt = net();
  if (!nt) return;
  const int n = (int)ctr_names_.size();
  // a script can give the matrix another shape: the steps start again in the counters' one
  // (none is saved while that shape cannot be had)
  if (ctr_hist.dims() != 2 || ctr_hist.dim(0) != n || ctr_hist.dim(1) < 1) {
    ctr_hist_idx.Reset();
    if (!ctr_hist.SetGeom(2, n, std::max(1, hist_max)) || ctr_hist.dim(1) < 1) return;
  }
  // The ring grows until the matrix is full and then gives up its oldest step. With 100 frames,
  // step 101 goes into the column of step 1 and the length stays 100. The step just added is the
  // last in circular order, hence length - 1.
  ctr_hist_idx.CircAddLimit(ctr_hist.Frames());
  if (ctr_hist_idx.length < 1) return;
  const int col = ctr_hist_idx.CircIdx(ctr_hist_idx.length - 1);
  const bool cached = nt->GetTypeDef() == ctr_td_ && ctr_mds_.size() == ctr_names_.size();
  for (int r = 0; r < n; ++r) {
    MemberDef* md = cached ? ctr_mds_[r] : nt->GetTypeDef()->FindMemberName(ctr_names_[r]);
    ctr_hist.FastEl2d(r, col) = md ? CounterValStr(md, nt) : taString();
  }
}

// Held within the matrix's frames, because a script can reshape the matrix while the index keeps
// its old length.
int NetView::histLength() const { return std::clamp(ctr_hist_idx.length, 0, ctr_hist.Frames()); }

// With 10 saved steps, hist_idx 1 is the newest (CircIdx(9)) and 10 the oldest (CircIdx(0)). 0,
// the present, and positions past the saved steps give -1, which StoredCounter refuses.
int NetView::histColumn() const {
  const int len = histLength();
  if (hist_idx <= 0 || hist_idx > len) return -1;
  return ctr_hist_idx.CircIdx(len - hist_idx);
}

bool NetView::StoredCounter(int r, int col, taString& txt) const {
  if (col < 0 || col >= ctr_hist.Frames() || ctr_hist.dims() != 2 || r < 0 || r >= ctr_hist.dim(0)) return false;
  txt = ctr_hist.FastEl2d(r, col);
  return true;
}

// Follows the same rule as the text in the scene: the stored value when looking back, the
// network's present value otherwise, one counter to a line.
taString NetView::CounterText() const {
  Network* nt = net();
  if (!nt) return taString();
  const int col = histColumn();
  taString out;
  for (size_t r = 0; r < ctr_names_.size(); ++r) {
    taString val;
    if (!StoredCounter((int)r, col, val)) {
      if (MemberDef* md = nt->GetTypeDef()->FindMemberName(ctr_names_[r])) val = CounterValStr(md, nt);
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
  // Works out the size of a full history at 4 bytes a value, however many steps are saved so far.
  // 1000 units, 100 steps and 20 variables give 8MB. The leading double keeps the product from
  // overflowing an int.
  std::snprintf(buf, sizeof buf, "%g", (double)nt->n_units * hist_max * membs.size * 4 / 1000000.0);
  return taString(buf) + "MB";
}

// The six history moves share a rule: false means that the history is off or there is nothing
// further in that direction, and then nothing is redrawn. hist_idx stays between 0 and the number
// of saved steps.
bool NetView::HistBackAll() {
  if (!hist_save || hist_idx >= histLength()) return false;
  hist_idx = histLength();
  UpdateDisplay(true);
  return true;
}
// Stops at the oldest step: from 8 of 10 with hist_ff 5 it goes to 10, not 13. HistFwdF stops at 0
// in the same way.
bool NetView::HistBackF() {
  if (!hist_save || hist_idx >= histLength()) return false;
  hist_idx = std::min(hist_idx + hist_ff, histLength());
  UpdateDisplay(true);
  return true;
}
bool NetView::HistBack1() {
  if (!hist_save || hist_idx >= histLength()) return false;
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
// Also called at the start of a value update, where it costs nothing unless the view is looking
// back.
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
  // the steps every part of the view holds: a unit group whose history restarted (another
  // variable or layout) holds fewer than the counters
  int n = histLength();
  if (Network* nt = net()) {
    for (int i = 0; i < nt->layers.leaves; ++i)
      if (UnitGroupView* ug = FindUnitGroupView(nt->layers.Leaf(i))) n = std::min(n, ug->histFrames());
  }
  if (n <= 0) {
    taMisc::Warning("HistMovie: the view has no saved history to write as frames --",
                    hist_save ? "the network was not updated while the view was open (run it with the view open)"
                              : "hist_save is off");
    return;
  }
  // at the present (or past what is held) the movie starts at the oldest saved step
  if (hist_idx <= 0 || hist_idx > n) hist_idx = n;
  UpdateDisplay(false);
  // Anything still waiting to be drawn is dealt with first, so that the first image shows the
  // starting step.
  fr->ProcessPending();
  // Counts down to step 1, the newest saved one, and stops before the present. Files are numbered
  // in order of time: a stub of movie_img_ gives movie_img_00000.png for the step the movie starts
  // at.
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

// ---------------------------------------------------------------- layers, specs, copies

void NetView::SetLayDispMode(const taString& lay_nm, int disp_md) {
  if (disp_md < -1 || disp_md > LayerView::DISP_FRAME) {
    taMisc::Error("NetView::SetLayDispMode:", taString(disp_md), "is no display mode -- give 0 (units), 1 (output name), 2 (frame) or -1 (not set)");
    return;
  }
  // Only a name already in the table can be set. BuildAll puts the layers' names there, so a layer
  // added since the last build gets the warning.
  int i = lay_disp_modes.FindName(lay_nm);
  if (i >= 0) lay_disp_modes.FastEl(i).value = Variant(disp_md);
  else taMisc::Warning("NetView::SetLayDispMode: the view shows no layer named", lay_nm);
}

// -1 stands both for a layer without a set mode and for an unknown name; LayerView::BuildAll keeps
// its own mode in either case.
int NetView::GetLayDispMode(const taString& lay_nm) const {
  int i = lay_disp_modes.FindName(lay_nm);
  return i < 0 ? -1 : lay_disp_modes.FastEl(i).value.toInt();
}

// The layer given is not used: the redraw goes to all projection views, not only to those that
// meet this layer.
void NetView::Layer_DataUAE(LayerView*) {
  for (PrjnView* pv : prjn_views) pv->ScheduleRender(false);
}

void NetView::NewLayer(int x, int y) {
  Network* nt = net();
  if (!nt) return;
  Layer* lay = nt->layers.New(1);
  // The position is written before UpdateAfterEdit, so whatever reacts to the edit sees the layer
  // at its place.
  lay->pos.x = x;
  lay->pos.y = y;
  lay->UpdateAfterEdit();
}

void NetView::SetHighlightSpec(BaseSpec* spec) {
  if (LayerGroupView* lg = rootLayerGroupView()) lg->SetHighlightSpec(spec);
  for (PrjnView* pv : prjn_views) pv->SetHighlightSpec(spec);
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

bool NetView::UsesSpec(taBase* obj, BaseSpec* spec) {
  if (!spec || !obj) return false;
  // Looks through the registered members for spec pointers, so a new kind of spec member on a
  // layer or projection is found without a change here.
  for (MemberDef* md : obj->GetTypeDef()->members()) {
    if (!md->type->InheritsFromName("SpecPtr_impl")) continue;
    auto* sp = static_cast<SpecPtr_impl*>(md->GetOff(obj));
    if (sp->GetSpec() == spec) return true;
  }
  // A layer has no direct pointer to the connection spec of its units' biases; that one sits in
  // the unit spec, so it is looked up there as an extra step.
  if (spec->InheritsFrom(ConSpec::StatTypeDef())) {
    if (auto* lay = dynamic_cast<Layer*>(obj)) {
      UnitSpec* us = lay->GetUnitSpec();
      if (us && us->bias_spec.SPtr() == spec) return true;
    }
  }
  return false;
}

T3Color NetView::SpecHighlightColor(BaseSpec* spec) {
  // specs carry no colour of their own: one per kind, bright against the layer colours
  if (spec && spec->InheritsFrom(ConSpec::StatTypeDef())) return T3Color(1.0f, 0.85f, 0.0f);
  if (spec && spec->InheritsFrom(UnitSpec::StatTypeDef())) return T3Color(1.0f, 0.4f, 0.0f);
  if (spec && spec->InheritsFrom(LayerSpec::StatTypeDef())) return T3Color(0.2f, 0.4f, 1.0f);
  return T3Color(0.9f, 0.2f, 0.9f);
}

void NetView::CopyFromView(NetView* cp) {
  if (!cp) {
    taMisc::Error("NetView::CopyFromView: no view given -- give the network view to copy the settings from");
    return;
  }
  // Copying a view onto itself would only lose its pick and cost a rebuild.
  if (cp == this) return;
  StatTypeDef()->CopyOnlySameType(this, cp);
  CopyFromViewFrame(cp);
  unit_src = nullptr;   // the pick is the other network's: found again here by path
  struct_dirty_ = true;
  ScheduleRender(true);
}

bool NetView::SaveImageSVG(const taString& svg_fname) {
  T3ExaminerViewer* vw = GetViewer();
  if (!vw) return false;
  // a program may call this with any name: only SVG files are written, so it cannot
  // overwrite another kind of file
  if (!svg_fname.endsWith(".svg")) {
    taMisc::Error("NetView::SaveImageSVG: the file name", svg_fname, "does not end in .svg -- give an .svg file name");
    return false;
  }
  taString txt;
  // While svg_ is set, svgText hands it to the sub-views, which then append their drawing to the
  // text as they render. It points at a local string, so it must be cleared before this method
  // ends and before the plain redraw below.
  svg_ = &txt;
  const QSize sz = vw->renderSize();
  // The pieces must come in this order: header, sub-views, annotations, footer. A viewer that has
  // no size yet is written as 400 x 400.
  txt += taSvg::Header(GetFrame(), this, sz.width() > 0 ? sz.width() : 400, sz.height() > 0 ? sz.height() : 400);
  DoActions(RENDER_IMPL);   // the sub-views append their pieces
  RenderAnnoteSvg();
  txt += taSvg::Footer();
  svg_ = nullptr;
  taString err;
  const bool ok = taFiler::WriteFileAtomic(svg_fname, txt.str(), false, &err);
  if (!ok) taMisc::Error("NetView::SaveImageSVG: could not write", svg_fname, ":", err);
  DoActions(RENDER_IMPL);
  return ok;
}

namespace {
// one drag folded into a placement: the drag's move is taken in the placement's frame as
// the scene draws it during the drag (scaled, then turned), so the let-go leaves everything
// where the user saw it; its scale (no component below 0.1) multiplies, its turn comes first
void FoldDrag(taTransform& xf, SoTransformBoxDragger* d) {
  const SbRotation cur(SbVec3f(xf.rotate.x, xf.rotate.y, xf.rotate.z), xf.rotate.rot);
  // The drag is measured in the unscaled frame. With a scale of 2, a drag of 0.5 along x is a move
  // of 1, which is then turned by the present rotation and added.
  const SbVec3f a = d->translation.getValue();
  SbVec3f t;
  cur.multVec(SbVec3f(a[0] * xf.scale.x, a[1] * xf.scale.y, a[2] * xf.scale.z), t);
  xf.translate.x += t[0];
  xf.translate.y += t[1];
  xf.translate.z += t[2];
  const SbVec3f s = d->scaleFactor.getValue();
  xf.scale.x *= std::max(s[0], 0.1f);
  xf.scale.y *= std::max(s[1], 0.1f);
  xf.scale.z *= std::max(s[2], 0.1f);
  SbVec3f ax;
  float ang;
  d->rotation.getValue().getValue(ax, ang);
  // The axis of a zero turn carries no meaning, so the old rotation is kept as it is instead of
  // being rebuilt from the product.
  if (std::fabs(ang) > 1e-6f) {   // not the identity
    SbRotation r = d->rotation.getValue() * cur;   // the drag's turn, then the old one
    r.getValue(ax, ang);
    xf.rotate.SetXYZR(ax[0], ax[1], ax[2], ang);
  }
}

void RestDragger(T3TransformBoxDragger* b, float x, float y, float z) {
  // Has to follow FoldDrag: the drag now lives in the placement, and leaving it in the dragger's
  // transform too would apply it twice. The last values put the handle back at its resting place.
  b->resetDragger();
  b->xform()->scaleFactor.setValue(1, 1, 1);
  b->xform()->rotation.setValue(SbRotation::identity());
  b->xform()->translation.setValue(x, y, z);
}
}  // namespace

int NetView::NetTextFixedChildren(T3NetNode* node) {
  // RenderNetTextItems counts on these numbers to find its font and its items. Colour, complexity
  // and font make 3; the rest is one transform, or two transforms and a dragger. Adding a fixed
  // node means changing both places.
  return node && node->netTextDrag() ? 6 : 4;   // transform(s), dragger, colour, complexity, font
}

void NetView::NetDragFinished() {
  T3NetNode* node = node_so();
  T3TransformBoxDragger* b = node ? node->netDrag() : nullptr;
  if (!b) return;
  FoldDrag(main_xform, b->dragger());
  RestDragger(b, 0.5f, 0.02f, -0.5f);
  UpdateDisplay(true);
}

void NetView::NetTextDragFinished() {
  T3NetNode* node = node_so();
  T3TransformBoxDragger* b = node ? node->netTextDrag() : nullptr;
  if (!b) return;
  FoldDrag(net_text_xform, b->dragger());
  RestDragger(b, 0, 0, 0);
  UpdateDisplay(true);
}

void NetView::PlaceNetText(int loc, float sc) {
  net_text_xform.scale = sc;
  static const float tr[6][3] = {{0, -0.5f, 0}, {0, 1, -1}, {-1, 0, -1}, {1, 0, -1}, {-1, 0, -0.5f}, {1, 0, -0.5f}};
  // A place outside the range changes only the scale. The table is indexed by loc itself, so its
  // rows have to follow the order of the enum. The bottom place takes no turn; the others stand
  // upright, with the block turned by 90 degrees and the items by -90.
  if (loc >= Network::NT_BOTTOM && loc <= Network::NT_RIGHT_MID) {
    net_text_xform.translate.x = tr[loc][0];
    net_text_xform.translate.y = tr[loc][1];
    net_text_xform.translate.z = tr[loc][2];
    if (loc == Network::NT_BOTTOM) {
      net_text_xform.rotate.SetXYZR(1, 0, 0, 0);
      net_text_rot = 0;
    } else {
      net_text_xform.rotate.SetXYZR(1, 0, 0, (float)M_PI / 2);
      net_text_rot = -90;
    }
  }
  // RenderNetTextItems turns an item only when it makes it, so the old ones are removed here to
  // get the new rotation.
  if (T3NetNode* node = node_so()) {   // the items are turned one by one: made again
    if (SoSeparator* sep = node->netText())
      while (sep->getNumChildren() > NetTextFixedChildren(node)) sep->removeChild(sep->getNumChildren() - 1);
  }
  UpdateDisplay(false);
}

// ---------------------------------------------------------------- picking

bool NetView::PickAt(T3ExaminerViewer* vw, const QPoint& p) {
  SoSeparator* root = vw ? vw->getSceneGraph() : nullptr;
  // While a rebuild is due the scene still shows the old units, so a click is not looked up.
  if (!root || !node_so_ || struct_dirty_) return false;
  const SbViewportRegion vp = vw->getViewportRegion();
  const short vh = vp.getViewportSizePixels()[1];
  int px = p.x(), py = p.y();
  // Tries the clicked pixel first, then the four diagonal neighbours at 1 pixel, then at 2, and so
  // on up to 25, stopping at the first hit. This makes small units and thin gaps easier to click.
  for (int j = 0; j < 100; ++j) {
    SoRayPickAction rp(vp);
    // Qt counts y from the top and Inventor from the bottom: in a viewport 400 high, row 0 becomes
    // 399.
    rp.setPoint(SbVec2s((short)px, (short)(vh - 1 - py)));
    rp.apply(root);
    if (SoPickedPoint* pp = rp.getPickedPoint()) {
      const SoPath* path = pp->getPath();
      const int n = path->getLength();
      T3UnitGroupNode* ugn = nullptr;
      // The path ends at the shape that was hit; its unit-group node is looked for two and three
      // levels above that.
      for (int up = 2; up <= 3 && !ugn; ++up)
        if (n - 1 - up >= 0 && path->getNode(n - 1 - up)->isOfType(T3UnitGroupNode::getClassTypeId()))
          ugn = static_cast<T3UnitGroupNode*>(path->getNode(n - 1 - up));
      if (ugn) {
        auto* ugv = dynamic_cast<UnitGroupView*>(ugn->dataView());
        Layer* lay = ugv ? ugv->layer() : nullptr;
        if (lay) {
          // the hit in the unit group's own space: x to the right, z towards the viewer
          const SbVec3f h = pp->getObjectPoint();
          // The hit point is a share of the extent, so multiplying by the extent gives cells: 0.37
          // of an extent of 10 at scale 1 is cell 3. Cells outside the layer's shape are refused
          // before the layer is asked for a unit.
          const int ux = (int)(h[0] * eff_max_size.x / lay->disp_scale);
          const int uy = (int)(-h[2] * eff_max_size.y / lay->disp_scale);
          Unit* unit = (ux >= 0 && ux < lay->disp_geom.x && uy >= 0 && uy < lay->disp_geom.y) ? lay->UnitAtDispCoord(ux, uy) : nullptr;
          if (unit) {
            if (unit_disp_idx >= 0)
              if (MemberDef* md = unit->GetTypeDef()->FindMemberName(unitDispVar())) last_sel_unit_val = md->GetValStr(unit);
            // A click on the unit already picked only refreshes the caption value; finding the
            // variables and resetting the panel is left for a new pick.
            if (unit != unit_src.ptr()) {
              setUnitSrc(nullptr, unit);
              InitDisplay(true);
            }
            UpdateDisplay(true);
          }
        }
        return true;   // a pick on a unit group is done, unit or not
      }
      if (n >= 2 && path->getNode(n - 2)->getName() == "WtLines") return true;   // a line: consumed
      return false;    // another node: nothing for this view
    }
    // nothing there: look around the point
    const int step = j / 4 + 1;
    const int s = (j % 4 <= 1) ? -1 : 1, t = (j % 2) ? 1 : -1;
    px = p.x() + step * s;
    py = p.y() + step * t;
  }
  return false;
}

void NetView::unTrappedKeyPressEvent(QKeyEvent* e) {
  int dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Up: dy = 1; break;
    case Qt::Key_Down: dy = -1; break;
    default: return;
  }
  Unit* u = unit_src.ptr();
  Layer* lay = u ? u->own_lay() : nullptr;
  if (!lay) return;
  taVector2i pos;
  // The arrow moves one cell in the layer's own coordinates. Past an edge, or where a cell has no
  // unit, the pick stays where it is.
  lay->UnitLogPos(u, pos);
  pos.x += dx;
  pos.y += dy;
  if (pos.x < 0 || pos.y < 0) return;
  Unit* nu = lay->UnitAtCoord(pos);
  if (!nu) return;
  setUnitSrc(nullptr, nu);
  InitDisplay(true);
  UpdateDisplay(true);
}

// The connection made in OnWindowBind_impl sends 1 for a pick, the only signal handled here. The
// view is checked against this network view, since the same viewer may also show others.
void NetView::viewWin_NotifySignal(T3DataView* picked, int op) {
  if (op != 1) return;
  auto* uv = dynamic_cast<UnitView*>(picked);
  if (!uv || uv->getNetView() != this || !uv->unit()) return;
  setUnitSrc(uv, uv->unit());
  InitDisplay(true);
  UpdateDisplay(true);
}

// Members marked NO_SAVE are worked out again after loading; the pick, for one, comes back from
// the saved unit_src_path. The enum numbers repeat those of the class and must stay equal to them.
TA_TYPE_REG(NetView, T3DataViewMain, "network view main object -- represents the network in view, manages all sub-types",
            "CAT_Display NO_TOKEN_CHOOSER DUMP_LOAD_POST") {
  reg.Enum<NetView::LayerLayout>("LayerLayout", {
      {"TWO_D", 0, "all z = 0, no skew", "LABEL_2D"},
      {"THREE_D", 1, "z = layer index, default skew", "LABEL_3D"},
  });
  reg.Enum<NetView::UnitDisplayMode>("UnitDisplayMode", {
      {"UDM_CIRCLE", 0, "2d circles", "LABEL_2d_Circle"},
      {"UDM_RECT", 1, "2d rectangles", "LABEL_2d_Rect"},
      {"UDM_BLOCK", 2, "3d blocks (optimized for speed)", "LABEL_3d_Block"},
      {"UDM_CYLINDER", 3, "3d cylinders", "LABEL_3d_Cylinder"},
  });
  reg.Enum<NetView::UnitTextDisplay>("UnitTextDisplay", {
      {"UTD_NONE", 0, "no text", "LABEL_None"},
      {"UTD_VALUES", 1, "the value of the displayed variable", "LABEL_Values"},
      {"UTD_NAMES", 2, "the unit's name", "LABEL_Names"},
      {"UTD_BOTH", 3, "name and value", "LABEL_Both"},
  });
  reg.Enum<NetView::ConType>("ConType", {
      {"ANY_CON", 0, "all connections", "LABEL_Any"},
      {"STD_CON", 1, "only projections whose name starts with Fm_", "LABEL_Std"},
      {"CTXT_CON", 2, "only projections whose name starts with Ctxt_", "LABEL_Ctxt"},
  });
  reg.Enum<NetView::MDFlags>("MDFlags", {
      {"MD_FLOAT", 0, ""}, {"MD_DOUBLE", 1, ""}, {"MD_INT", 2, ""}, {"MD_UNKNOWN", 15, ""},
  });
  reg.Member(&NetView::display, "display", "", "update the display when values change (under program control)");
  reg.Member(&NetView::lay_layout, "lay_layout", "", "Use 2D or 3D layout of layers (2D is big flat plane, 3D is stacked layer planes)");
  reg.Member(&NetView::lay_mv, "lay_mv", "", "display move controls for the layers (when the viewer is in interact mode)");
  reg.Member(&NetView::net_text, "net_text", "", "display the network text (counters and statistics)");
  reg.Member(&NetView::show_iconified, "show_iconified", "", "show iconified layers (as one cell with their name)");
  reg.Member(&NetView::net_text_xform, "net_text_xform", "", "placement of the network text");
  reg.Member(&NetView::net_text_rot, "net_text_rot", "", "rotation of each item of the network text, in degrees");
  reg.Member(&NetView::membs, "membs", "NO_SAVE NO_COPY READ_ONLY", "all viewable unit and connection variables");
  // Saved with the view, unlike the index and the member of the choice: InitDisplay uses the first
  // name here to choose the variable again.
  reg.Member(&NetView::cur_unit_vals, "cur_unit_vals", "NO_COPY READ_ONLY", "the chosen variable");
  reg.Member(&NetView::unit_src, "unit_src", "NO_SAVE NO_COPY READ_ONLY", "the picked unit");
  reg.Member(&NetView::unit_src_path, "unit_src_path", "READ_ONLY", "path of the picked unit relative to the network");
  reg.Member(&NetView::last_sel_unit_val, "last_sel_unit_val", "READ_ONLY SHOW NO_SAVE", "value of the last clicked unit");
  reg.Member(&NetView::unit_con_md, "unit_con_md", "NO_SAVE NO_COPY READ_ONLY", "the chosen variable is a connection variable");
  reg.Member(&NetView::con_type, "con_type", "", "which connections to show where two units have several");
  reg.Member(&NetView::unit_disp_md, "unit_disp_md", "NO_SAVE NO_COPY READ_ONLY", "the member the units show (the chosen variable)");
  reg.Member(&NetView::unit_disp_idx, "unit_disp_idx", "NO_SAVE NO_COPY READ_ONLY", "index of the chosen variable in membs");
  reg.Member(&NetView::n_counters, "n_counters", "NO_SAVE NO_COPY READ_ONLY", "number of counter members shown");
  reg.Member(&NetView::ctr_hist, "ctr_hist", "NO_SAVE NO_COPY READ_ONLY", "counter history: the text of each counter (row) at each saved step (frame)");
  reg.Member(&NetView::ctr_hist_idx, "ctr_hist_idx", "NO_SAVE NO_COPY READ_ONLY", "circular index of the saved steps over the frames of ctr_hist (CircIdx(0) is the oldest)");
  reg.Member(&NetView::hist_idx, "hist_idx", "READ_ONLY", "steps back from the present being shown; 0 is the present");
  reg.Member(&NetView::hist_save, "hist_save", "", "record history now");
  // The lower limits given for this and for hist_ff are the ones UpdateAfterEdit_impl enforces.
  reg.Member(&NetView::hist_max, "hist_max", "MIN_1", "history length");
  reg.Member(&NetView::hist_ff, "hist_ff", "MIN_2", "step of the fast history moves");
  reg.Member(&NetView::hist_reset_req, "hist_reset_req", "NO_SAVE NO_COPY READ_ONLY", "a unit group asked for a history reset");
  reg.Member(&NetView::unit_scrng, "unit_scrng", "NO_SAVE NO_COPY READ_ONLY", "saved range of the chosen variable");
  reg.Member(&NetView::unit_md_flags, "unit_md_flags", "NO_SAVE READ_ONLY", "value type of the chosen variable");
  reg.Member(&NetView::unit_disp_mode, "unit_disp_mode", "", "how units are drawn");
  reg.Member(&NetView::unit_text_disp, "unit_text_disp", "", "labels on units");
  reg.Member(&NetView::max_size, "max_size", "NO_COPY READ_ONLY", "extent of the network in 3-D");
  reg.Member(&NetView::max_size2d, "max_size2d", "NO_COPY READ_ONLY", "extent for the 2-D layout");
  reg.Member(&NetView::eff_max_size, "eff_max_size", "NO_COPY READ_ONLY", "the extent in use");
  reg.Member(&NetView::font_sizes, "font_sizes", "", "text sizes");
  reg.Member(&NetView::view_params, "view_params", "", "layout and drawing parameters");
  reg.Member(&NetView::wt_line_disp, "wt_line_disp", "", "draw the picked unit's weights as lines");
  reg.Member(&NetView::wt_line_width, "wt_line_width", "", "line width (-1: no lines)");
  reg.Member(&NetView::wt_line_thr, "wt_line_thr", "", "lines below this |weight| are not drawn");
  reg.Member(&NetView::wt_line_swt, "wt_line_swt", "", "use sending instead of receiving weights");
  reg.Member(&NetView::wt_prjn_lay, "wt_prjn_lay", "NO_SAVE", "layer to project weight values onto, from the picked unit");
  reg.Member(&NetView::wt_prjn_k_un, "wt_prjn_k_un", "", "top K strongest units passing the weight projection on");
  reg.Member(&NetView::wt_prjn_k_gp, "wt_prjn_k_gp", "", "top K strongest unit groups passing it on");
  reg.Member(&NetView::snap_bord_disp, "snap_bord_disp", "", "display the unit snapshot value as a border round units");
  reg.Member(&NetView::snap_bord_width, "snap_bord_width", "", "width of snapshot border lines");
  reg.Member(&NetView::scale, "scale", "", "current colour scale");
  reg.Member(&NetView::scale_ranges, "scale_ranges", "NO_COPY", "saved range per variable");
  reg.Member(&NetView::lay_disp_modes, "lay_disp_modes", "READ_ONLY NO_COPY", "display mode of each layer, by name");
  reg.Method(&NetView::net, "net", "", "the network shown");
  RegRefStaticMethod(reg, &NetView::New, "New", "", "create a new instance and add to viewer", {"net", "fr"});
  RegRefMethod(reg, &NetView::DataUnitsXForm, "DataUnitsXForm", "",
               "an annotation's place and size from the network's units (layer grid and height) into the view's", {"pos", "size"});
  RegRefMethod(reg, &NetView::InitScaleRange, "InitScaleRange", "", "the range of the chosen variable's defaults, into sr", {"sr"});
  // The script form is registered under the plain name; it hands the colour back as a taColor and
  // reports a missing unit group view.
  RegRefMethod(reg, &NetView::GetUnitDisplayVals_Script, "GetUnitDisplayVals", "",
               "the value of the chosen variable at cell co of the unit group view, its colour and scaled value (-1..1)",
               {"ugrv", "co", "val", "col", "sc_val"});
  reg.Method(&NetView::setUnitDispMd, "setUnitDispMd", "", "chooses the variable at this index of membs (-1: none)", {"midx"});
  reg.Method(&NetView::UpdateViewerModeForMd, "UpdateViewerModeForMd", "",
             "sets the viewer's mode for the variable at this index of membs (a weight variable: interact, to pick units); the redraw that follows keeps the display", {"midx"});
  reg.Method(&NetView::InitPanel, "InitPanel", "", "hard reset of the control panel");
  reg.Method(&NetView::UpdatePanel, "UpdatePanel", "", "the control panel shows the view's settings again");
  reg.Method(&NetView::Layer_DataUAE, "Layer_DataUAE", "", "a layer was edited: the projection views follow", {"lv"});
  // The last list gives default arguments as text, one per parameter, where an empty string, as
  // for SelectVar's first, leaves that parameter without one.
  reg.Method(&NetView::InitDisplay, "InitDisplay", "", "hard reset of the display", {"init_panel"}, {"true"});
  reg.Method(&NetView::UpdateDisplay, "UpdateDisplay", "", "redraws the values", {"update_panel"}, {"true"});
  reg.Method(&NetView::SelectVar, "SelectVar", "", "select given variable for viewing on units",
             {"var_name", "add", "update"}, {"", "false", "true"});
  reg.Method(&NetView::SetScaleData, "SetScaleData", "", "updates the values in us and the stored ones in the colorscale list",
             {"auto_scale", "scale_min", "scale_max", "update_panel"}, {"", "", "", "true"});
  reg.Method(&NetView::SetScaleDefault, "SetScaleDefault", "", "revert scale to its default");
  reg.Method(&NetView::SetColorSpec, "SetColorSpec", "BUTTON INIT_ARGVAL_ON_scale.spec", "the colour palette of the scale", {"color_spec"});
  reg.Method(&NetView::CopyFromView, "CopyFromView", "BUTTON", "special copy function that just copies user view options in a robust manner", {"cp"});
  reg.Method(&NetView::SaveImageSVG, "SaveImageSVG", "BUTTON FILE_DIALOG_SAVE EXT_svg",
             "save the network view as an SVG image (a vector drawing) of the file name given (.svg)", {"svg_fname"});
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
  reg.Method(&NetView::NewLayer, "NewLayer", "", "adds a new layer to the network at the given position", {"x", "y"}, {"3", "3"});
  reg.Method(&NetView::SetHighlightSpec, "SetHighlightSpec", "", "highlights the layers and projections that use the spec (null: none)", {"spec"});
  reg.Method(&NetView::setUnitDisp, "setUnitDisp", "", "chooses the variable at this index of membs (out of range: none)", {"value"});
  reg.Method(&NetView::setUnitSrc, "setUnitSrc", "", "updates picked unit", {"uv", "unit"});
  reg.Method(&NetView::FindUnitView, "FindUnitView", "", "find the uv for the unit", {"unit"});
  reg.Method(&NetView::SetLayDispMode, "SetLayDispMode", "", "stores the display mode of the layer of that name (0 units, 1 output name, 2 frame)",
             {"lay_nm", "disp_md"});
  reg.Method(&NetView::GetLayDispMode, "GetLayDispMode", "", "the stored display mode of the layer of that name (-1: none)", {"lay_nm"});
  reg.StaticMethod(&NetView::UsesSpec, "UsesSpec", "", "whether the object (a layer or projection) uses the spec", {"obj", "spec"});
  reg.Method(&NetView::GetMembs, "GetMembs", "", "finds again the unit and connection variables that can be shown");
  reg.Method(&NetView::GetMaxSize, "GetMaxSize", "", "finds again the extent of the network");
  reg.Method(&NetView::UpdateUnitValues, "UpdateUnitValues", "", "*only* updates unit values");
  reg.Method(&NetView::InitCtrHist, "InitCtrHist", "", "initialize counter history based on current settings", {"force"}, {"false"});
  reg.Method(&NetView::SaveCtrHist, "SaveCtrHist", "", "save counter history");
  reg.Method(&NetView::UpdateName, "UpdateName", "", "names the view after its network");
  reg.Method(&NetView::ClearCaption, "ClearCaption", "", "clears the value of the last clicked unit");
  reg.Method(&NetView::ShowDraggers, "ShowDraggers", "", "whether the move controls are shown");
}
