/*
 * Draws one projection as an arrow between two layers. Render_pre makes the node and colours it,
 * then Render_impl works out both ends in the view's normalised space and moves the node there, so
 * Render_pre has to come first. In that space a layer's x runs to the right, its y runs away along
 * negative z, and its z becomes height.
 */
#include "PrjnView.h"
#include "NetView.h"
#include "T3LayerNode.h"
#include "T3PrjnNode.h"
#include "Layer.h"
#include "Projection.h"

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTransform.h>

#include <algorithm>

void PrjnView::Initialize() { data_base = Projection::StatTypeDef(); }

// Both casts are unchecked: they rely on m_data holding a Projection and node_so_ a T3PrjnNode.
// Either may be null, and the rendering methods test for that.
Projection* PrjnView::prjn() const { return static_cast<Projection*>(m_data); }
T3PrjnNode* PrjnView::node_so() const { return static_cast<T3PrjnNode*>(node_so_); }

void PrjnView::SetHighlightSpec(BaseSpec* spec) { HighlightIfUses(prjn(), spec); }

void PrjnView::DoHighlightColor(bool highlight) {
  // Stored before the null checks, so the flag is kept even when there is no node to colour yet.
  highlighted_ = highlight;
  T3PrjnNode* node = node_so();
  Projection* pj = prjn();
  NetView* nv = getNetView();
  if (!node || !pj) return;
  // A connected projection takes the view's transparency, or 0.5 without a view; an unconnected
  // one is fainter at 0.8.
  const float trans = pj->projected ? (nv ? nv->view_params.prjn_trans : 0.5f) : 0.8f;
  const SbColor pc(pj->prjn_clr.r, pj->prjn_clr.g, pj->prjn_clr.b);
  SoMaterial* m = node->material();
  if (highlight) {
    m->diffuseColor = hcolor;
    m->transparency = 0;
  } else {
    m->diffuseColor = pc;
    m->transparency = trans;
  }
  node->setArrowColor(pc, trans);   // the head keeps the projection's colour
}

void PrjnView::Render_pre() {
  Projection* pj = prjn();
  NetView* nv = getNetView();
  if (!pj || !nv) return;
  // The node must be set before the colouring call, which reads it back through node_so() and
  // returns early on null.
  setNode(new T3PrjnNode(this, pj->projected, nv->view_params.prjn_width));
  DoHighlightColor(false);
  inherited::Render_pre();
}

void PrjnView::Render_impl() {
  T3PrjnNode* node = node_so();
  Projection* pj = prjn();
  NetView* nv = getNetView();
  Layer* R = pj ? pj->layer : nullptr;
  Layer* S = pj && pj->from.ptr() ? pj->from.ptr() : R;   // no sender: drawn from its own layer
  if (!node || !nv || !R || !S) {
    inherited::Render_impl();
    return;
  }
  const taVector3f& m = nv->eff_max_size;
  const float X = m.x, Y = m.y, Z = m.z;
  const bool d3 = nv->lay_layout == NetView::THREE_D;
  const taVector3i sp = nv->LayerAbsPos(S), rp = nv->LayerAbsPos(R);
  const float Sw = S->scaled_disp_geom.x, Sd = S->scaled_disp_geom.y;
  const float Rw = R->scaled_disp_geom.x, Rd = R->scaled_disp_geom.y;
  float hs = d3 ? sp.z / Z : 0.0f, hr = d3 ? rp.z / Z : 0.0f;
  // The frame thickness in normalised units lifts the arrow off the lower layer and stops it short
  // of the upper one. With X = Y = 10, Z = 4, the sender at level 0 and the receiver at level 2, a
  // is 0.005 and the heights become 0.005 and 0.495. Layers on the same level are both raised.
  const float a = T3LayerNode::height / std::max(X, Y);
  if (hr > hs) {
    hs += a;
    hr -= a;
  } else if (hs > hr) {
    hs -= a;
    hr += a;
  } else {
    hs += a;
    hr += a;
  }
  // The same inset as the bars in T3LayerNode::render, so the ends line up with the frame: 0.025
  // for a largest extent of 20, capped at 0.05 below 10.
  const float e = std::min(T3LayerNode::width / std::max(X, Y), T3LayerNode::max_width);
  SbVec3f st, en;
  // Front ends sit at e - y / Y and back ends at -(y + depth) / Y - e, both just outside the
  // cells. The left-right modes run from the sender's left side to the receiver's right side; B_F
  // uses the middle of each width.
  switch (nv->view_params.prjn_disp) {
    case NetViewParams::L_R_B:
      st.setValue(sp.x / X + e, hs, -((sp.y + Sd) / Y) - e);
      en.setValue((rp.x + Rw) / X - e, hr, -((rp.y + Rd) / Y) - e);
      break;
    case NetViewParams::B_F:
      st.setValue((sp.x + Sw / 2) / X, hs, -((sp.y + Sd) / Y) - e);
      en.setValue((rp.x + Rw / 2) / X, hr, e - rp.y / Y);
      break;
    default:
      st.setValue(sp.x / X + e, hs, e - sp.y / Y);
      en.setValue((rp.x + Rw) / X - e, hr, e - rp.y / Y);
      break;
  }
  // Avoids an arrow of zero length. A layer one cell wide at x 0 that projects to itself, with X =
  // 20, has both ends at x 0.025 in L_R_F.
  if (st == en) en[0] += e;
  if (!d3) {
    st[1] -= 0.01f;
    en[1] -= 0.01f;
    st[2] -= 0.05f;
    en[2] -= 0.05f;
    if (S->InLayerSubGroup()) st[2] -= 0.05f;
    if (R->InLayerSubGroup()) en[2] -= 0.05f;
  }
  node->transform()->translation.setValue(st);
  // The node already stands at the start, so the end point, like the caption's midpoint below, is
  // relative to it.
  node->setEndPoint(en - st);
  if (nv->view_params.prjn_name) {
    node->setCaption(pj->name.chars());
    nv->ColorCaption(node);
    node->resizeCaption(nv->font_sizes.prjn);
    const SbVec3f d = en - st;
    node->transformCaption(d[0] / 2 - 0.05f, d[1] / 2, d[2] / 2);
  }
  inherited::Render_impl();
}

TA_TYPE_REG(PrjnView, nvhDataView, "a projection of a network view, drawn as an arrow", "CAT_Display NO_TOKEN_CHOOSER") {
  reg.Method(&PrjnView::prjn, "prjn", "", "the projection shown");
  reg.Method(&PrjnView::SetHighlightSpec, "SetHighlightSpec", "", "highlight the projection when it uses the spec", {"spec"});
}
