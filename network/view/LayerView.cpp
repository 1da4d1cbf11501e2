/*
 * Builds, draws and edits the picture of a single layer inside a network view. BuildAll makes one
 * unit-group child, and the calls for display, values and autoscale are passed on to it.
 * Render_pre makes the scene node with its drag handles; Render_impl can run many times on that
 * node, placing, sizing and captioning it from the layer and from the network view's extent and
 * font sizes. Changes go back through the network view: the display mode is stored there under the
 * layer's name, and a move or an edit asks it for a new layout.
 */
#include "LayerView.h"
#include "LayerGroupView.h"
#include "NetView.h"
#include "UnitGroupView.h"
#include "T3LayerNode.h"
#include "T3ExaminerViewer.h"
#include "T3Misc.h"
#include "T3Panel.h"
#include "taMisc.h"
#include "taSvg.h"
#include "TypeRegRef.h"
#include "Layer.h"
#include "Network.h"

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>
#include "taProject.h"

Layer* LayerView::layer() const { return static_cast<Layer*>(m_data); }

// BuildAll adds nothing but the unit-group view, so child 0 is that view. The result is null
// before BuildAll and for a view without a layer, which is why the callers here test it.
UnitGroupView* LayerView::unitGroupView() const {
  return children.size > 0 ? dynamic_cast<UnitGroupView*>(children.FastEl(0)) : nullptr;
}

// The stored mode is taken first, under the layer's name; -1 means that none was set, and
// disp_mode then keeps its present value. The old children go before the new unit group is made,
// so building twice does not leave two of them. Without a layer the view stays empty.
void LayerView::BuildAll() {
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (nv && lay) {
    int md = nv->GetLayDispMode(lay->name);
    if (md >= 0) disp_mode = (DispMode)md;
  }
  Reset();
  children.Reset();
  if (!lay) return;
  auto* ugv = new UnitGroupView;
  ugv->SetName(lay->name + "_units");
  ugv->SetData(lay);
  ugv->SetLayerView(this);
  AddChildView(ugv);
  ugv->BuildAll();
}

void LayerView::InitDisplay() {
  if (UnitGroupView* u = unitGroupView()) u->InitDisplay();
}

void LayerView::UpdateUnitValues() {
  if (UnitGroupView* u = unitGroupView()) u->UpdateUnitValues();
}

void LayerView::UpdateAutoScale(bool& updated) {
  if (UnitGroupView* u = unitGroupView()) u->UpdateAutoScale(updated);
}

// BuildAll reads the mode back from this store. A mode kept only in disp_mode would be lost when
// the network view makes its layer views anew.
void LayerView::UpdateNetLayDispMode() {
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (nv && lay) nv->SetLayDispMode(lay->name, disp_mode);
}

void LayerView::DispUnits() {
  disp_mode = DISP_UNITS;
  UpdateNetLayDispMode();
  if (NetView* nv = getNetView()) nv->ScheduleRender(true);
}

void LayerView::DispOutputName() {
  disp_mode = DISP_OUTPUT_NAME;
  UpdateNetLayDispMode();
  if (NetView* nv = getNetView()) nv->ScheduleRender(true);
}

// The check for the network's own view comes before anything is changed, so a refused call leaves
// the display mode alone. With a null viewer the layer is still reduced to its frame, and no view
// is placed.
void LayerView::UseViewer(T3DataViewMain* viewer) {
  if (viewer && viewer == getNetView()) {   // it would lay the network flat onto its own layer
    taMisc::Error("LayerView::UseViewer: the network's own view cannot show a layer of it -- give another view (a grid view of the layer's data)");
    return;
  }
  disp_mode = DISP_FRAME;
  UpdateNetLayDispMode();
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (!viewer || !nv || !lay) return;
  // the other view sits on the layer's plane, over the layer's extent
  viewer->main_xform = nv->main_xform;
  // Cells become shares of the network's extent, with a margin of 5% of the layer's size. A layer
  // 10 cells wide in an extent of 20 covers 0.5 of the width: the other view is scaled by 0.5 *
  // 0.8 = 0.4 and starts 0.025 in from the layer's left edge. The layer's y runs along negative z,
  // hence the minus signs.
  const taVector3f& m = nv->eff_max_size;
  taVector3i p = nv->LayerAbsPos(lay);
  const float sx = lay->scaled_disp_geom.x, sy = lay->scaled_disp_geom.y;
  const taVector3f& k = nv->main_xform.scale;
  SbVec3f off((p.x / m.x + sx / m.x * 0.05f) * k.x, (p.z + 0.5f) / m.z * k.y, (-p.y / m.y - sy / m.y * 0.05f) * k.z);
  // The offset was worked out in the network's own frame, so it has to be turned with the network
  // before it is added to the translation copied from main_xform.
  const taAxisAngle& r = nv->main_xform.rotate;
  SbRotation rot(SbVec3f(r.x, r.y, r.z), r.rot);
  SbVec3f roff;
  rot.multVec(off, roff);
  viewer->main_xform.translate.x += roff[0];
  viewer->main_xform.translate.y += roff[1];
  viewer->main_xform.translate.z += roff[2];
  viewer->main_xform.scale.x *= sx / m.x * 0.8f;
  viewer->main_xform.scale.y *= sy / m.y * 0.8f;
  // A quarter turn about x lays the upright view down onto the layer's plane. The left factor of
  // an SbRotation product is applied first, so the view is laid flat and then turned with the
  // network.
  SbRotation flat(SbVec3f(1, 0, 0), -1.5708f);
  SbRotation both = flat * rot;
  SbVec3f ax;
  float ang;
  both.getValue(ax, ang);
  viewer->main_xform.rotate.SetXYZR(ax[0], ax[1], ax[2], ang);
  viewer->ScheduleRender(false);
  if (T3Panel* fr = GetFrame()) fr->RenderFrame();
}

// The move arrives as a share of the extent and is rounded to whole cells: 0.26 of an extent of 10
// is 2.6, so 3 cells, while 0.04 is 0.4 and moves nothing. The z handle passes its distance in tx.
// The 2D layout changes pos2d only, so dragging in the plane there leaves the layer's 3D place as
// it was.
void LayerView::MoveBy(float tx, float ty, bool z_handle) {
  NetView* nv = getNetView();
  Layer* lay = layer();
  if (!nv || !lay) return;
  // the network's positions before the drag, as one step of its project's history
  if (Network* net = nv->net()) taProject::SaveUndoOf(net, "Layer Move");
  const taVector3f& m = nv->eff_max_size;
  if (z_handle) {
    lay->pos.z += (int)std::lround(tx * m.z);
  } else if (nv->lay_layout == NetView::THREE_D) {
    lay->pos.x += (int)std::lround(tx * m.x);
    lay->pos.y += (int)std::lround(ty * m.y);
  } else {
    lay->pos2d.x += (int)std::lround(tx * m.x);
    lay->pos2d.y += (int)std::lround(ty * m.y);
  }
  if (Network* net = nv->net()) net->LayerPos_Cleanup();
  nv->ScheduleRender(true);   // the extent may change: laid out again
}

void LayerView::SetHighlightSpec(BaseSpec* spec) { HighlightIfUses(layer(), spec); }

// The state is noted before the node is looked for, and Render_impl paints from it again. Without
// the highlight the colour depends on the layer: grey when there is none or it is lesioned,
// otherwise by its type. Without a network view the transparency falls back to 0.5.
void LayerView::DoHighlightColor(bool highlight) {
  highlighted_ = highlight;
  NetView* nv = getNetView();
  if (!node_so_) return;
  SoMaterial* mat = node_so_->material();
  if (highlight) {
    mat->diffuseColor = hcolor;
    mat->transparency = 0;
    return;
  }
  Layer* lay = layer();
  if (!lay || lay->lesioned()) mat->diffuseColor.setValue(0.5f, 0.5f, 0.5f);
  else if (lay->layer_type == Layer::INPUT) mat->diffuseColor.setValue(0.2f, 0.8f, 0.2f);
  else if (lay->layer_type == Layer::HIDDEN) mat->diffuseColor.setValue(0.0f, 0.5f, 0.5f);
  else mat->diffuseColor.setValue(0.8f, 0.2f, 0.2f);
  mat->transparency = nv ? nv->view_params.lay_trans : 0.5f;
}

void LayerView::SigRecvUpdateAfterEdit_impl() {
  // a moved or resized layer: the network view places everything again
  if (NetView* nv = getNetView()) {
    nv->Layer_DataUAE(this);
    nv->ScheduleRender(true);
  }
}

void LayerView::DataDestroying() {
  inherited::DataDestroying();
  // a layer deleted by any road (a script, an undo load): the network view is made again
  if (NetView* nv = getNetView()) nv->LayersChanged();
}

// Catches a disp_mode edited directly as a member, without DispUnits or DispOutputName. If it were
// not stored here, the next BuildAll would bring the old mode back.
void LayerView::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateNetLayDispMode();
}

// Handles are made only when the network view allows moving and the viewer, if there is one, is in
// interact mode. The node has to be set before DoHighlightColor, which paints node_so_; that call
// also drops an earlier highlight.
void LayerView::Render_pre() {
  NetView* nv = getNetView();
  T3ExaminerViewer* vw = GetViewer();
  const bool show_drag = nv && nv->lay_mv && (!vw || vw->interactionModeOn());
  auto* node = new T3LayerNode(this, show_drag, nv && nv->lay_layout == NetView::TWO_D);
  setNode(node);
  node->makeHandles([](T3DataView* v, float tx, float ty, bool z) { static_cast<LayerView*>(v)->MoveBy(tx, ty, z); });
  DoHighlightColor(false);
  inherited::Render_pre();
}

const char* const LayerView::kUnbuiltLines[2] = {"not built: Build the network", "(its old units are shown until then)"};

// Empty for a layer without a network, a lesioned one or one that passes CheckBuild, so callers
// can use the text itself as the test. With flat_geom.n 20, a 5 x 4 geometry and 12 units present
// it reads "asks for 20 units (5 x 4) and has 12".
taString LayerView::UnbuiltNotice(Layer* lay) {
  if (!lay || !lay->own_net || lay->lesioned() || lay->CheckBuild(true)) return taString();
  return "Not built: the layer " + lay->name + " asks for " + taString(lay->flat_geom.n) + " units (" +
         taString(lay->un_geom.x) + " x " + taString(lay->un_geom.y) + (lay->unit_groups ? " in groups" : "") +
         ") and has " + taString(lay->units.leaves) + " -- Build the network " + lay->own_net->name +
         " before it runs";
}

void LayerView::Render_impl() {
  NetView* nv = getNetView();
  Layer* lay = layer();
  auto* node = static_cast<T3LayerNode*>(node_so_);
  if (nv && lay && node) {
    const taVector3f& m = nv->eff_max_size;
    if (nv->lay_layout == NetView::THREE_D) {
      // The node gets the layer's own position, not its absolute one. The SVG outline further down
      // uses LayerAbsPos instead, because it is written in view space.
      taVector3f c = nv->LayerPosToCoin3D(lay->pos);
      node->transform()->translation.setValue(c.x, c.y, c.z);
    } else {
      node->transform()->translation.setValue(lay->pos2d.x / m.x, 0, -lay->pos2d.y / m.y);
    }
    if (lay->Iconified()) node->setGeom(1, 1, m.x, m.y, m.z, 1);
    else node->setGeom(lay->disp_geom.x, lay->disp_geom.y, m.x, m.y, m.z, lay->disp_scale);
    const taString caption = lay->name;
    node->setCaption(caption.chars());
    nv->ColorCaption(node);
    const float w = std::min(T3LayerNode::width / std::max(m.x, m.y), T3LayerNode::max_width);
    // The name shrinks until its estimated width fits the layer. If letters were twice as high as
    // wide, 10 of them at size 0.04 would take 0.2; on a layer 0.1 wide the size becomes 0.1 / 10
    // * 2 = 0.02. The lower limit is applied last, so a long name on a very small layer can still
    // stick out.
    float a = nv->font_sizes.layer;
    const int len = std::max(1, (int)caption.length());
    const float lw = lay->scaled_disp_geom.x / m.x;
    if (len * a / T3Misc::char_ht_to_wd_pts > lw) a = lw / len * T3Misc::char_ht_to_wd_pts;
    a = std::max(a, nv->font_sizes.layer_min);
    node->resizeCaption(a);
    // (just in front of the frame's front bar, whose face would otherwise cut through it)
    if (nv->lay_layout == NetView::THREE_D) node->transformCaption(0, -a, w + 0.2f * a);
    else node->transformCaption(0, w / 2, 1.1f * a);
    // a layer not built for its geometry says so below its name, larger than the names (which
    // shrink to their layers) and never shrunk, and that the units drawn are the old ones
    if (!UnbuiltNotice(lay).empty()) {
      const float n = kUnbuiltSize * nv->font_sizes.layer;
      if (nv->lay_layout == NetView::THREE_D) node->setNotice({kUnbuiltLines[0], kUnbuiltLines[1]}, n, 0, -a - 1.1f * n, w + 0.2f * n);
      else node->setNotice({kUnbuiltLines[0], kUnbuiltLines[1]}, n, 0, w / 2, 1.1f * a + 2.3f * n);
    } else {
      // The node outlives a single render, so a notice from an earlier pass has to be taken away
      // once the layer is built.
      node->setNotice({}, 0, 0, 0, 0);
    }
    // Painted again on each pass, so a changed layer type, lesion state or transparency shows
    // without a new node.
    DoHighlightColor(highlighted_);
    if (taString* svg = nv->svgText()) {
      // the outline and name, in view space (the layer's absolute place)
      taVector3i ap = nv->LayerAbsPos(lay);
      const taVector3f o = nv->LayerPosToCoin3D(ap);
      // The size goes through the same conversion as a position, which gives it the same scaling
      // and the negative z. So z1 is the far edge, and the 0.003 widens the outline on all four
      // sides.
      taVector3i gs;
      gs.x = lay->scaled_disp_geom.x;
      gs.y = lay->scaled_disp_geom.y;
      gs.z = 0;
      const taVector3f g = nv->LayerPosToCoin3D(gs);
      const float x0 = o.x - 0.003f, x1 = o.x + g.x + 0.003f, z0 = o.z + 0.003f, z1 = o.z + g.z - 0.003f;
      *svg += taSvg::Path(iColor(51, 127, 76, 127), 6, false, iColor(0, 0, 0));
      *svg += "M " + taSvg::Coords(x0, o.y, z0) + "L " + taSvg::Coords(x1, o.y, z0) + "L " + taSvg::Coords(x1, o.y, z1) +
              "L " + taSvg::Coords(x0, o.y, z1) + "L " + taSvg::Coords(x0, o.y, z0);
      *svg += taSvg::PathEnd();
      *svg += taSvg::Text(lay->name, o.x, o.y - (nv->lay_layout == NetView::THREE_D ? a : 0.0f), o.z + w,
                          iColor(0, 0, 0), 0.9f * a);
    }
  }
  inherited::Render_impl();
}

void LayerView::DoActions(int acts) {
  // in an SVG image the layer is one group: its outline and name, then its units (the
  // child views render after this view)
  NetView* nv = (acts & RENDER_IMPL) ? getNetView() : nullptr;
  taString* svg = nv ? nv->svgText() : nullptr;
  if (svg) *svg += taSvg::Group();
  inherited::DoActions(acts);
  if (svg) *svg += taSvg::GroupEnd();
}

// The enum numbers repeat those of DispMode in the header. They are also the integers held in the
// network view's table of modes, so renumbering them would change what stored modes mean.
TA_TYPE_REG(LayerView, nvhDataView, "a layer of a network view: its frame, name and units", "CAT_Display NO_TOKEN_CHOOSER") {
  reg.Enum<LayerView::DispMode>("DispMode", {
      {"DISP_UNITS", 0, "display units (standard)"},
      {"DISP_OUTPUT_NAME", 1, "display output_name field (what layer has generated)"},
      {"DISP_FRAME", 2, "only display outer frame -- useful when using another viewer for the layer data (e.g., a grid view)"},
  });
  reg.Member(&LayerView::disp_mode, "disp_mode", "", "how to display layer information");
  reg.Method(&LayerView::DispUnits, "DispUnits", "BUTTON VIEWMENU", "display standard representation of unit values");
  reg.Method(&LayerView::DispOutputName, "DispOutputName", "BUTTON VIEWMENU", "display contents of output_name on layer instead of unit values");
  reg.Method(&LayerView::UseViewer, "UseViewer", "BUTTON VIEWMENU SCOPE_T3Panel",
             "replace usual unit view display with display from viewer (only displays frame of layer, and aligns given viewer with layer)", {"viewer"});
  reg.Method(&LayerView::UpdateNetLayDispMode, "UpdateNetLayDispMode", "", "update network's storing of the layer display mode value");
  reg.Method(&LayerView::InitDisplay, "InitDisplay", "", "hard reset of the layer's display");
  reg.Method(&LayerView::UpdateUnitValues, "UpdateUnitValues", "", "*only* updates unit values");
  reg.Method(&LayerView::SetHighlightSpec, "SetHighlightSpec", "", "highlight the layer when it uses the spec", {"spec"});
  reg.Method(&LayerView::layer, "layer", "", "the layer shown");
  RegRefMethod(reg, &LayerView::UpdateAutoScale, "UpdateAutoScale", "", "update autoscale values", {"updated"});
  reg.Method(&LayerView::hasViewProperties, "hasViewProperties", "", "the layer view has properties of its own to edit");
}
