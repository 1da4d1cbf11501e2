#include "GpMapDivergePrjnSpec.h"

#include "Layer.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"

void GpMapDivergePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return;
  if (TestWarning(!rlay->unit_groups, "GpMapDivergePrjnSpec::Connect_impl",
                  "requires receiving layer to have unit groups!"))
    return;
  if (TestWarning(slay->un_geom.x != rlay->un_geom.x || slay->un_geom.y != rlay->un_geom.y,
                  "GpMapDivergePrjnSpec::Connect_impl",
                  "requires sending layer unit geometry to match receiving layer unit geometry, i.e., within each unit group!"))
    return;
  // every sending unit has room for one connection per receiving group, every receiver for one
  PrjnBuilder b(prjn);
  FOREACH_LEAF(Unit, su, slay->units) b.SendRoom(su, rlay->gp_geom.n);
  FOREACH_LEAF(Unit, ru, rlay->units) b.RecvRoom(ru, 1);
  for (int i = 0;; ++i) {
    Unit* su = slay->units.Leaf(i);
    if (!su) break;
    // a sending layer larger than one receiving group: leaf indices past the group's units
    // would land in the next receiving group
    if (i >= rlay->un_geom.n) break;
    for (int gy = 0; gy < rlay->gp_geom.y; ++gy) {
      for (int gx = 0; gx < rlay->gp_geom.x; ++gx) {
        const int gidx = gy * rlay->gp_geom.x + gx;
        if (!rlay->UnitGpIdxIsValid(gidx)) continue;
        if (Unit* ru = rlay->UnitAtUnGpIdx(i, gidx)) b.Pair(ru, su);
      }
    }
  }
  b.Make();
}

TA_TYPE_REG(GpMapDivergePrjnSpec, ProjectionSpec,
            "projects from a layer without unit groups into a receiving layer with unit groups and that has the same unit geometry in each of its unit groups as the sending layer -- each unit projects to the corresponding unit in all of the receiving unit groups",
            "") {}
