#include "CustomPrjnSpec.h"

#include "Layer.h"
#include "Projection.h"
#include "Unit.h"

void CustomPrjnSpec::Connect(Projection* prjn) {
  if (!prjn) return;
  prjn->recv_idx = -1;
  prjn->send_idx = -1;
  // without a sending layer the groups cannot be placed; like the other specs, leave the
  // projection unconnected
  if (TestWarning(!prjn->from.ptr(), "Connect", "from pointer is NULL -- cannot make this projection")) return;
  // units carry a group for the projection only where connections were made by hand, so
  // the first unit that has one gives the index
  if (prjn->layer) {
    FOREACH_LEAF(Unit, ru, prjn->layer->units) {
      const int idx = ru->recv.FindPrjnIdx(prjn);
      if (idx >= 0) {
        prjn->recv_idx = idx;
        break;
      }
    }
  }
  FOREACH_LEAF(Unit, su, prjn->from->units) {
    const int idx = su->send.FindPrjnIdx(prjn);
    if (idx >= 0) {
      prjn->send_idx = idx;
      break;
    }
  }
  prjn->projected = true;
}

TA_TYPE_REG(CustomPrjnSpec, ProjectionSpec, "connectivity defined manually (i.e. unit-by-unit)", "") {
  reg.Method(&CustomPrjnSpec::Connect, "Connect", "CAT_Structure",
             "connects the network, doing PreConnect, Connect_impl, then Init_Weights -- generally do not override this function do nothing",
             {"prjn"});
}
