/*
 * Replaces the inherited weights of a tiled projection with one of two values, depending on
 * whether sender and receiver hold the same index within their groups.
 */
#include "TiledGpRFOneToOneWtsPrjnSpec.h"

#include <algorithm>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"

void TiledGpRFOneToOneWtsPrjnSpec::C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) {
  inherited::C_Init_Weights(prjn, cg, ru);
  if (!prjn || !prjn->layer || !cg || !ru || cg->size == 0) return;
  Layer* rlay = ru->own_lay();
  Network* net = prjn->layer->own_net;
  if (!rlay) return;
  const int rn = std::max(rlay->un_geom.n, 1);
  // The remainder gives the place within the group even when indices run across the layer: with 10
  // units per group, index 23 gives 3.
  const int k = ru->idx % rn;
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = cg->Un(i, net);
    Layer* slay = su ? su->own_lay() : nullptr;
    const int sk = slay ? su->idx % std::max(slay->un_geom.n, 1) : -1;
    // A connection without a sender or sending layer has sk = -1, which cannot equal k, so it
    // takes other_wt.
    cg->Cn(i, BaseCons::WT, net) = sk == k ? one_to_one_wt : other_wt;
  }
}

TA_TYPE_REG(TiledGpRFOneToOneWtsPrjnSpec, TiledGpRFPrjnSpec,
            "unit-group tiled receptive field projection, fully connected within the tiles, with a different initial "
            "weight between units of the same index in their groups",
            "") {
  reg.Member(&TiledGpRFOneToOneWtsPrjnSpec::one_to_one_wt, "one_to_one_wt", "CONDEDIT_ON_init_wts",
             "weight between units with the same index in their unit groups");
  reg.Member(&TiledGpRFOneToOneWtsPrjnSpec::other_wt, "other_wt", "CONDEDIT_ON_init_wts",
             "weight between all other pairs");
}
