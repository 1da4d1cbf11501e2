/*
 * Wires each receiving unit to the unit at the same index in every sending group that exists.
 * Connect_impl checks that the group shapes match, reserves room on both sides, then collects the
 * senders of one receiver at a time and connects them in a single call.
 */
#include "GpMapConvergePrjnSpec.h"

#include "Layer.h"
#include "Projection.h"
#include "Unit.h"

#include <vector>

void GpMapConvergePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  if (rlay->units.leaves == 0) return;
  if (TestWarning(!slay->unit_groups, "Connect_impl", "requires sending layer to have unit groups!")) return;
  // Both dimensions are compared, not the unit count: 2 by 6 and 3 by 4 groups both hold 12 units,
  // but equal indices would mean different places.
  if (TestWarning(slay->un_geom.x != rlay->un_geom.x || slay->un_geom.y != rlay->un_geom.y,
                  "GpMapConvergePrjnSpec::Connect_impl",
                  "requires sending layer unit geometry to match receiving layer unit geometry, i.e., within each unit group!"))
    return;
  FOREACH_LEAF(Unit, su, slay->units) su->SendConsPreAlloc(1, prjn);
  const int n_gps = slay->gp_geom.n;
  std::vector<Unit*> sus;
  for (int i = 0;; ++i) {
    Unit* ru = rlay->units.Leaf(i);
    if (!ru) break;
    // a receiving layer larger than one sending group (it has groups of its own): leaf
    // indices past the group's units would land in the next sending group
    if (i >= slay->un_geom.n) break;
    // Room for one sender per group is enough; a group or unit that does not exist just leaves
    // some of it unused.
    ru->RecvConsPreAlloc(n_gps, prjn);
    sus.clear();
    for (int gy = 0; gy < slay->gp_geom.y; ++gy) {
      for (int gx = 0; gx < slay->gp_geom.x; ++gx) {
        const int gidx = gy * slay->gp_geom.x + gx;
        if (!slay->UnitGpIdxIsValid(gidx)) continue;
        if (Unit* su = slay->UnitAtUnGpIdx(i, gidx)) sus.push_back(su);
      }
    }
    ru->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
  }
}

TA_TYPE_REG(GpMapConvergePrjnSpec, ProjectionSpec,
            "generates a converging map of the units within a sending layer that has unit groups into a receiving layer that has the same geometry as one of the unit groups -- each recv unit receives from the corresponding unit in all of the sending unit groups",
            "AKA_GpAggregatePrjnSpec") {}
