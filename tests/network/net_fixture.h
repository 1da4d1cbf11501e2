#pragma once
// Small networks built in code for the network tests: layers of given sizes (optionally
// with unit groups) in a network that sits in a network group, so that it has an owner the
// way a project's networks do.

#include <gtest/gtest.h>

#include "Layer.h"
#include "Network.h"
#include "Network_Group.h"
#include "Projection.h"
#include "Unit.h"

struct NetFixture {
  Network_Group* group = nullptr;
  Network* net = nullptr;

  // td: the network type (Network when null)
  explicit NetFixture(TypeDef* td = nullptr) {
    group = new Network_Group;
    taBase::Ref(group);
    net = group->New(1, td ? td : Network::StatTypeDef());
    net->SetName("net");
  }
  ~NetFixture() { taBase::unRefDone(group); }
  NetFixture(const NetFixture&) = delete;
  NetFixture& operator=(const NetFixture&) = delete;

  // a layer of x * y units, or of gx * gy unit groups of x * y units each
  Layer* AddLayer(const char* nm, int x, int y = 1, int gx = 0, int gy = 0) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = y;
    if (gx > 0) {
      lay->unit_groups = true;
      lay->gp_geom.x = gx;
      lay->gp_geom.y = gy > 0 ? gy : 1;
    }
    lay->UpdateAfterEdit();
    return lay;
  }
  // a projection into `to` from `from` (into itself when from is null)
  Projection* AddPrjn(Layer* to, Layer* from) {
    Projection* p = to->projections.New(1, Projection::StatTypeDef());
    if (!from || from == to) {
      p->from_type = Projection::SELF;
    } else {
      p->from_type = Projection::CUSTOM;
      p->from = from;
    }
    p->UpdateAfterEdit();
    return p;
  }
};
