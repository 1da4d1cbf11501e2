/*
 * Gives each unit of a layer, or of each unit group, connections from its nearest neighbours in
 * index order, with weights that shrink as the index distance grows. Connect_impl accepts only a
 * projection whose sender is its own layer and runs Connect_UnitGroup once per group, so no
 * connection crosses a group border. C_Init_Weights later fills the weights of one receiver at a
 * time from index distance alone.
 */
#include "ScalarValSelfPrjnSpec.h"

#include "PrjnBuilder.h"

#include <cmath>

#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"

void ScalarValSelfPrjnSpec::Initialize() {
  width = 3;
  wt_width = 2.0f;
  wt_max = 1.0f;
  init_wts = true;
}

void ScalarValSelfPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  if (TestError(prjn->from.ptr() != prjn->layer, "Connect_impl", "must be used as a self-projection!")) return;
  Layer* lay = prjn->layer;
  if (!lay->unit_groups) {
    Connect_UnitGroup(lay, Layer::ACC_LAY, 0, prjn);
  } else {
    for (int g = 0; g < lay->gp_geom.n; ++g) Connect_UnitGroup(lay, Layer::ACC_GP, g, prjn);
  }
}

// Senders past either end of the group are dropped, not wrapped round. With width 3 and 20 units,
// unit 0 gets units 1, 2 and 3, and unit 10 gets 7 to 13 without itself unless self_con is set.
void ScalarValSelfPrjnSpec::Connect_UnitGroup(Layer* lay, Layer::AccessMode acc_md, int gpidx, Projection* prjn) {
  const int n = lay->UnitAccess_NUnits(acc_md);
  // a neighbourhood wider than the group adds nothing (and a huge width from a file must not
  // overflow the reservation)
  const int w = std::min(std::max(0, width), std::max(0, n - 1));
  PrjnBuilder b(prjn);
  for (int i = 0; i < n; ++i) {
    Unit* ru = lay->UnitAccess(acc_md, i, gpidx);
    if (!ru) continue;
    b.Recv(ru, 2 * w + 1);
    for (int j = -w; j <= w; ++j) {
      const int k = i + j;
      if (k < 0 || k >= n || (k == i && !self_con)) continue;
      b.SendOnce(lay->UnitAccess(acc_md, k, gpidx));
    }
  }
  b.Make();
}

void ScalarValSelfPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  Network* net = prjn && prjn->layer ? prjn->layer->own_net : nullptr;
  if (!cg || !ru || !net) return;
  const float iw = 1.0f / wt_width;
  // With wt_width 2 and wt_max 1 the scale is 1 / exp(-0.25), about 1.284. Distance 1 then gives
  // 1.0, distance 2 about 0.47 and distance 3 about 0.14, while a self connection gets the full
  // 1.284, above wt_max.
  const float scale = wt_max / std::exp(-(iw * iw));   // index distance 1 gets exactly wt_max
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    if (!su) continue;
    const float d = (float)(ru->idx - su->idx) / wt_width;
    cg->Cn(i, BaseCons::WT, net) = scale * std::exp(-(d * d));
  }
}

TA_TYPE_REG(ScalarValSelfPrjnSpec, ProjectionSpec, "special projection for making self-connection that establishes neighbor similarity in scalar val",
            "") {
  reg.Member(&ScalarValSelfPrjnSpec::width, "width", "",
             "width of neighborhood, in units (i.e., connect width units to the left, and width units to the right)");
  reg.Member(&ScalarValSelfPrjnSpec::wt_width, "wt_width", "CONDEDIT_ON_init_wts",
             "width of the sigmoid for providing initial weight values");
  reg.Member(&ScalarValSelfPrjnSpec::wt_max, "wt_max", "CONDEDIT_ON_init_wts",
             "maximum weight value (of 1st neighbor -- not of self unit!)");
  reg.Method(&ScalarValSelfPrjnSpec::Connect_UnitGroup, "Connect_UnitGroup", "",
             "connects the units within one unit group (or the whole layer)", {"lay", "acc_md", "gpidx", "prjn"});
}
