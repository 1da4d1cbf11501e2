/*
 * Shows one layer group of a network view and, through nested views of the same class, the groups
 * inside it. BuildAll makes the child views from the group's layers and sub-groups; Render_pre
 * then makes the scene node, and Render_impl places and sizes it from the group's position and
 * extent. Value, scale and highlight updates are handed down the same tree to the layer views. A
 * drag goes the other way: MoveBy changes the group's position in the network and asks for a new
 * render.
 */
#include "LayerGroupView.h"
#include "LayerView.h"
#include "NetView.h"
#include "T3LayerGroupNode.h"
#include "T3Misc.h"
#include "taSvg.h"
#include "TypeRegRef.h"
#include "Layer.h"
#include "Layer_Group.h"
#include "T3ExaminerViewer.h"
#include "Network.h"

#include <cmath>

#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>
#include "taProject.h"

void LayerGroupView::Initialize() {
  data_base = Layer_Group::StatTypeDef();
  root_laygp = false;
}

Layer_Group* LayerGroupView::layer_group() const { return static_cast<Layer_Group*>(m_data); }

// Starts from nothing each time, so it can be called again after the layers change. Without a
// group or a network view it ends with no children.
void LayerGroupView::BuildAll() {
  Reset();
  children.Reset();
  Layer_Group* lg = layer_group();
  NetView* nv = getNetView();
  if (!lg || !nv) return;
  for (int i = 0; i < lg->size; ++i) {
    Layer* lay = lg->FastEl(i);
    // A skipped layer has no view at all, so FindLayerView returns null for it.
    if (lay->Iconified() && !nv->show_iconified) continue;
    auto* lv = new LayerView;
    lv->SetName(lay->name);
    lv->SetData(lay);
    AddChildView(lv);
    lv->BuildAll();
  }
  for (int i = 0; i < lg->gp.size; ++i) {
    auto* sub = static_cast<Layer_Group*>(lg->gp.FastEl(i));
    auto* gv = new LayerGroupView;
    gv->SetName(sub->name);
    // The data must be set before BuildAll, which reads the group through layer_group() and stops
    // when there is none.
    gv->SetData(sub);
    AddChildView(gv);
    gv->BuildAll();
  }
}

// Searches depth first through the sub-groups. Callers must expect null, for instance for an
// iconified layer that is not shown.
LayerView* LayerGroupView::FindLayerView(Layer* lay) const {
  for (T3DataView* c : children) {
    if (auto* lv = dynamic_cast<LayerView*>(c)) {
      if (lv->layer() == lay) return lv;
    } else if (auto* gv = dynamic_cast<LayerGroupView*>(c)) {
      if (LayerView* f = gv->FindLayerView(lay)) return f;
    }
  }
  return nullptr;
}

void LayerGroupView::MoveBy(float tx, float ty, bool z_handle) {
  NetView* nv = getNetView();
  Layer_Group* lg = layer_group();
  // The root group is never moved by a drag. This and the 2-D height check come before the undo
  // point, so a refused drag leaves no empty step in the history.
  if (!nv || !lg || root_laygp) return;
  const bool d3 = nv->lay_layout == NetView::THREE_D;
  if (z_handle && !d3) return;   // no height in the 2-D layout
  // the network's positions before the drag, as one step of its project's history
  if (Network* net = nv->net()) taProject::SaveUndoOf(net, "Layer Group Move");
  const taVector3f& m = nv->eff_max_size;
  if (z_handle) {
    lg->pos.z = std::max(0, lg->pos.z + (int)std::lround(tx * m.z));
  } else if (d3) {
    lg->pos.x = std::max(0, lg->pos.x + (int)std::lround(tx * m.x));
    lg->pos.y = std::max(0, lg->pos.y + (int)std::lround(ty * m.y));
  } else {
    // The 2-D layout has its own position, so a drag there leaves the 3-D arrangement as it was.
    lg->pos2d.x = std::max(0, lg->pos2d.x + (int)std::lround(tx * m.x));
    lg->pos2d.y = std::max(0, lg->pos2d.y + (int)std::lround(ty * m.y));
  }
  // The clean-up comes before the render is scheduled, so the picture shows the positions it
  // leaves.
  if (Network* net = nv->net()) net->LayerPos_Cleanup();
  nv->ScheduleRender(true);
}

void LayerGroupView::InitDisplay() {
  for (T3DataView* c : children) {
    if (auto* lv = dynamic_cast<LayerView*>(c)) lv->InitDisplay();
    else if (auto* gv = dynamic_cast<LayerGroupView*>(c)) gv->InitDisplay();
  }
}

void LayerGroupView::UpdateUnitValues() {
  for (T3DataView* c : children) {
    if (auto* lv = dynamic_cast<LayerView*>(c)) lv->UpdateUnitValues();
    else if (auto* gv = dynamic_cast<LayerGroupView*>(c)) gv->UpdateUnitValues();
  }
}

// The same reference goes down the whole tree, so the caller gets one flag for all layers below
// this group.
void LayerGroupView::UpdateAutoScale(bool& updated) {
  for (T3DataView* c : children) {
    if (auto* lv = dynamic_cast<LayerView*>(c)) lv->UpdateAutoScale(updated);
    else if (auto* gv = dynamic_cast<LayerGroupView*>(c)) gv->UpdateAutoScale(updated);
  }
}

void LayerGroupView::SetHighlightSpec(BaseSpec* spec) {
  for (T3DataView* c : children) {
    if (auto* lv = dynamic_cast<LayerView*>(c)) lv->SetHighlightSpec(spec);
    else if (auto* gv = dynamic_cast<LayerGroupView*>(c)) gv->SetHighlightSpec(spec);
  }
}

void LayerGroupView::DoHighlightColor(bool highlight) {
  // The state is stored even without a node; just the colouring needs one.
  highlighted_ = highlight;
  if (!node_so_) return;
  SoMaterial* m = node_so_->material();
  if (highlight) {
    m->diffuseColor = hcolor;
    m->transparency = 0;
  } else {
    m->diffuseColor.setValue(0.8f, 0.5f, 0.8f);
    m->transparency = 0.3f;
  }
}

void LayerGroupView::Render_pre() {
  NetView* nv = getNetView();
  T3ExaminerViewer* vw = GetViewer();
  // Handles appear when layer moving is on in the network view, the viewer is in interaction mode
  // and this is not the root group. A missing viewer does not prevent them.
  const bool show_drag = nv && nv->lay_mv && (!vw || vw->interactionModeOn()) && !root_laygp;
  const bool hide_lines = root_laygp || !nv || !nv->view_params.show_laygp;
  auto* node = new T3LayerGroupNode(this, show_drag, hide_lines, nv && nv->lay_layout == NetView::TWO_D);
  setNode(node);
  // The handles call back with a plain T3DataView. The cast is valid because the node was made
  // with this view as its owner.
  node->makeHandles([](T3DataView* v, float tx, float ty, bool z) { static_cast<LayerGroupView*>(v)->MoveBy(tx, ty, z); });
  // Has to follow setNode, since the colours are set through node_so_. A new node starts in the
  // normal colour.
  DoHighlightColor(false);
  inherited::Render_pre();
}

void LayerGroupView::SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) {
  switch (sls) {
    // Changes to the group's own layers and to its sub-groups are treated alike. The base class is
    // not told of them, as the whole network view is made again.
    case SLS_LIST_INIT:
    case SLS_LIST_ITEM_INSERT:
    case SLS_LIST_ITEM_REMOVE:
    case SLS_LIST_ORDER:
    case SLS_GROUP_INSERT:
    case SLS_GROUP_REMOVE:
    case SLS_GROUP_ITEM_INSERT:
    case SLS_GROUP_ITEM_REMOVE:
      // the views of the layers that went would keep drawing what is gone (their own
      // nodes, the old extent): the network view is made again from what remains
      if (NetView* nv = getNetView()) nv->LayersChanged();
      return;
    default:
      inherited::SigLinkRecv(dl, sls, op1, op2);
  }
}

void LayerGroupView::Render_impl() {
  auto* node = static_cast<T3LayerGroupNode*>(node_so_);
  NetView* nv = getNetView();
  Layer_Group* lg = layer_group();
  if (node && nv && lg) {
    const taVector3f& m = nv->eff_max_size;
    if (nv->lay_layout == NetView::THREE_D) {
      taVector3i p = lg->pos;
      // the group's own position, relative to its parent group's node (whose own
      // position the parent's transform already holds)
      taVector3f c = nv->LayerPosToCoin3D(p);
      node->transform()->translation.setValue(c.x, c.y, c.z);
      node->setGeom(lg->pos.x, lg->pos.y, lg->pos.z, lg->max_disp_size.x, lg->max_disp_size.y, lg->max_disp_size.z,
                    m.x, m.y, m.z);
    } else {
      // In 2-D the layout's y runs along negative z. With m.x 20 and m.y 10, position (5, 4) gives
      // x 0.25 and z -0.05 - 0.4 = -0.45.
      node->transform()->translation.setValue(lg->pos2d.x / m.x, 0, -0.05f - lg->pos2d.y / m.y);
      node->setGeom(lg->pos2d.x, lg->pos2d.y, 0, lg->max_disp_size2d.x, lg->max_disp_size2d.y, 1, m.x, m.y, 5);
    }
    // hide_lines was fixed when Render_pre made the node. A group without lines gets no caption
    // either.
    if (!node->hide_lines) {
      node->drawStyle()->lineWidth = nv->view_params.laygp_width;
      node->setCaption(lg->name.chars());
      nv->ColorCaption(node);
      float a = nv->font_sizes.layer;
      // An unnamed group counts as one character, which keeps the division by len away from zero.
      const int len = std::max(1, (int)lg->name.length());
      // The caption's width is estimated as len * a / char_ht_to_wd_pts. When that exceeds the
      // limit, a is solved from the same formula, so a longer name gets smaller letters instead of
      // running over.
      if (len * a / T3Misc::char_ht_to_wd_pts > lg->max_disp_size.x / m.x)
        a = lg->max_disp_size.x / m.x / len * T3Misc::char_ht_to_wd_pts;
      node->resizeCaption(a);
      // Half a grid step in y, but at most 0.05: m.y 20 gives 0.025, while m.y 5 would give 0.1
      // and is cut to 0.05.
      const float d = std::min(0.5f / m.y, 0.05f);
      if (nv->lay_layout == NetView::THREE_D) node->transformCaption(0, -a - 2 * 0.05f / m.z, d);
      else node->transformCaption(0, d / 2, 1.5f * a);
    }
  }
  inherited::Render_impl();
}

void LayerGroupView::DoActions(int acts) {
  // in an SVG image the group's layers and sub-groups sit inside its own group
  NetView* nv = (acts & RENDER_IMPL) ? getNetView() : nullptr;
  // The pointer is fetched once and tested for both the opening and the closing text, so the two
  // stay paired. It is null unless this pass renders and an SVG text is being collected.
  taString* svg = nv ? nv->svgText() : nullptr;
  if (svg) *svg += taSvg::Group();
  inherited::DoActions(acts);
  if (svg) *svg += taSvg::GroupEnd();
}

TA_TYPE_REG(LayerGroupView, nvhDataView, "a layer group of a network view", "CAT_Display NO_TOKEN_CHOOSER") {
  reg.Member(&LayerGroupView::root_laygp, "root_laygp", "READ_ONLY", "true if this is network.layers root layer group");
  reg.Method(&LayerGroupView::InitDisplay, "InitDisplay", "", "hard reset of the display of the group's layers");
  reg.Method(&LayerGroupView::UpdateUnitValues, "UpdateUnitValues", "", "*only* updates unit values");
  reg.Method(&LayerGroupView::SetHighlightSpec, "SetHighlightSpec", "", "highlight what uses the spec", {"spec"});
  reg.Method(&LayerGroupView::layer_group, "layer_group", "", "the layer group shown");
  // Registered through RegRefMethod, unlike the methods above, because its argument is a reference
  // that the call writes to.
  RegRefMethod(reg, &LayerGroupView::UpdateAutoScale, "UpdateAutoScale", "", "update autoscale values", {"updated"});
}
