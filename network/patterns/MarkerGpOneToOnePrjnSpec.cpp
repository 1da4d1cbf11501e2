/*
 * Connects paired unit groups so that each receiving unit takes one sender, chosen by its index
 * modulo the sending group size; group sizes, pair count and unit lookup come from
 * OneToOnePrjnSpec.
 */
#include "MarkerGpOneToOnePrjnSpec.h"

#include "Layer.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"

void MarkerGpOneToOnePrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int rn = GpSize(rlay);
  const int sn = GpSize(slay);
  if (rn <= 0 || sn <= 0) return;   // an empty group has no unit to deal out to
  const int np = GpPairCount(rlay, slay);
  // An upper bound on the receivers one sender can get: 5 receivers over 2 senders give 5 / 2 + 1
  // = 3, which sender 0 uses in full.
  const int send_no = rn / sn + 1;
  PrjnBuilder b(prjn);
  for (int p = 0; p < np; ++p) {
    // Here the start fields count groups, not units as in the base class's Connect_impl.
    const int rg = recv_start + p;
    const int sg = send_start + p;
    for (int u = 0; u < rn; ++u) {
      if (Unit* ru = GpUnit(rlay, u, rg)) b.RecvRoom(ru, 1);
    }
    for (int u = 0; u < sn; ++u) {
      if (Unit* su = GpUnit(slay, u, sg)) b.SendRoom(su, send_no);
    }
    for (int r = 0; r < rn; ++r) {
      Unit* ru = GpUnit(rlay, r, rg);
      Unit* su = GpUnit(slay, r % sn, sg);
      if (!ru || !su || (!self_con && su == ru)) continue;
      b.Pair(ru, su);
    }
  }
  b.Make();
}

TA_TYPE_REG(MarkerGpOneToOnePrjnSpec, OneToOnePrjnSpec,
            "unit_group based one-to-one connectivity for marking a layer -- each receiving unit in a group receives one connection from a unit of the paired sending group, the receiving units dealt out to the sending units in turn",
            "") {}
