/*
 * Checks lateral projections and does the group-grid arithmetic for stencil projections. Callers
 * turn units into group positions and in-group indexes, take offsets between groups, and go back
 * from an index to a unit. No state is kept between calls; only SymOff changes anything, and that
 * is the connection spec.
 */
#include "VisualPrjnGeom.h"

#include <algorithm>

#include "ConSpec.h"
#include "Layer.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "Unit.h"

bool VisualPrjnGeom::LateralLayersOk(ProjectionSpec* spec, Projection* prjn) {
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (spec->TestWarning(!rlay->unit_groups, "Connect_impl", "requires recv layer to have unit groups!")) return false;
  if (spec->TestWarning(!slay->unit_groups, "Connect_impl", "requires send layer to have unit groups!")) return false;
  if (spec->TestWarning(rlay != slay, "Connect_impl", "requires send and recv to be the same layer -- lateral projection!"))
    return false;
  return true;
}

void VisualPrjnGeom::SymOff(ProjectionSpec* spec, Projection* prjn) {
  ConSpec* cs = prjn->GetConSpec();
  if (!cs || !cs->wt_limits.sym) return;
  spec->TestWarning(true, "Connect_impl", "cannot have wt_limits.sym on in conspec -- turning off in spec:", cs->name,
                    "This might affect children of this spec.");
  // Marked as the spec's own before the edit, so that a parent's value does not replace it in
  // UpdateAfterEdit.
  cs->SetUnique("wt_limits", true);
  cs->wt_limits.sym = false;
  cs->UpdateAfterEdit();
}

Unit* VisualPrjnGeom::UnitAt(const Layer* lay, int u, int g) {
  if (u < 0 || u >= lay->un_geom.n || !lay->UnitGpIdxIsValid(g)) return nullptr;
  return lay->UnitAtUnGpIdx(u, g);
}

// The max keeps an empty geometry from dividing by zero.
int VisualPrjnGeom::InGpIdx(const Layer* lay, const Unit* u) { return u->idx % std::max(lay->un_geom.n, 1); }

taVector2i VisualPrjnGeom::GpPos(const Layer* lay, Unit* u) { return lay->UnitGpPosFmIdx(lay->UnitGpIdx(u)); }

taVector2i VisualPrjnGeom::Offset(const Layer* lay, const taVector2i& to, const taVector2i& fm, bool wrap) {
  taVector2i d(to.x - fm.x, to.y - fm.y);
  if (!wrap) return d;
  int px = to.x, py = to.y;
  // On a grid 10 wide, to 9 and from 0 gives 9 unwrapped but -1 here.
  taVector2i::WrapMinDistOne(px, d.x, lay->gp_geom.x, fm.x, lay->gp_geom.x / 2);
  taVector2i::WrapMinDistOne(py, d.y, lay->gp_geom.y, fm.y, lay->gp_geom.y / 2);
  return d;
}
