#pragma once
// A layer of x by y units added to a bench network, fed by a full projection of prjn_type from
// the layer before it (none for the first).

#include "Layer.h"
#include "Network.h"
#include "Projection.h"

inline Layer* AddChainLayer(Network* net, TypeDef* lay_type, TypeDef* prjn_type, const taString& name, int x, int y,
                            Layer* from) {
  Layer* lay = net->layers.New(1, lay_type);
  lay->SetName(name);
  lay->un_geom.x = x;
  lay->un_geom.y = y;
  lay->UpdateAfterEdit();
  if (from) {
    Projection* p = lay->projections.New(1, prjn_type);
    p->from_type = Projection::CUSTOM;
    p->from = from;
    p->UpdateAfterEdit();
  }
  return lay;
}
