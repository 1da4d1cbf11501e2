/*
 * Makes the scene node of one unit: the network view's display mode picks its shape, and the layer
 * position of the unit places it. Without a network view or an owning layer no node is made, and
 * the base class's Render_pre is not run either.
 */
#include "UnitView.h"
#include "LayerView.h"
#include "NetView.h"
#include "T3UnitNode_Block.h"
#include "T3UnitNode_Circle.h"
#include "T3UnitNode_Cylinder.h"
#include "T3UnitNode_Rect.h"
#include "Layer.h"
#include "Unit.h"

#include <Inventor/nodes/SoTransform.h>

Unit* UnitView::unit() const { return static_cast<Unit*>(m_data); }
T3UnitNode* UnitView::node_so() const { return static_cast<T3UnitNode*>(node_so_); }
LayerView* UnitView::lay() const { return static_cast<LayerView*>(GetOwner(LayerView::StatTypeDef())); }

// The owner is looked up once and kept in m_nv; a null result is looked up again at the next call.
NetView* UnitView::getNetView() {
  if (!m_nv) m_nv = static_cast<NetView*>(GetOwner(NetView::StatTypeDef()));
  return m_nv;
}

void UnitView::Render_pre() {
  NetView* nv = getNetView();
  Unit* u = unit();
  Layer* ly = u ? u->own_lay() : nullptr;
  if (!nv || !ly) return;
  const taVector3f& m = nv->eff_max_size;
  const float sp = nv->view_params.unit_spacing, ds = ly->disp_scale;
  T3UnitNode* node;
  switch (nv->unit_disp_mode) {
    case NetView::UDM_CIRCLE: node = new T3UnitNode_Circle(this, m.x, m.y, m.z, sp, ds); break;
    case NetView::UDM_RECT: node = new T3UnitNode_Rect(this, m.x, m.y, m.z, sp, ds); break;
    case NetView::UDM_CYLINDER: node = new T3UnitNode_Cylinder(this, m.x, m.y, m.z, sp, ds); break;
    default: node = new T3UnitNode_Block(this, m.x, m.y, m.z, sp, ds); break;
  }
  setNode(node);
  taVector2i p;
  u->LayerDispPos(p);
  // The half puts the node at the middle of its cell: column 2 with m.x at 10 and a scale of 1
  // gives 0.25. Rows go toward negative z, so row 0 is nearest the front.
  node->transform()->translation.setValue((p.x + 0.5f) / m.x * ds, 0, -((p.y + 0.5f) / m.y * ds));
  inherited::Render_pre();
}

TA_TYPE_REG(UnitView, T3DataView,
            "control the display of a single unit -- this is only for non-optimized unit display types (UDM_BLOCK is optimized and renders directly, without these sub-objects)",
            "CAT_Display NO_TOKEN_CHOOSER") {}
