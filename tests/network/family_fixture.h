#pragma once
// Small networks of one model family built in code: layers of the family's layer type joined
// by custom-from projections, inside a network group so that the network has an owner the way
// a project's networks do. Each family's fixture derives from this with its own types.

#include <gtest/gtest.h>

#include <vector>

#include "MTRnd.h"
#include "Network_Group.h"
#include "Projection.h"
#include "Unit.h"

template <class NetT, class LayerT, class UnitT>
struct FamilyFixture {
  Network_Group* group = nullptr;
  NetT* net = nullptr;

  FamilyFixture() {
    group = new Network_Group;
    taBase::Ref(group);
    net = static_cast<NetT*>(group->New(1, NetT::StatTypeDef()));
    net->SetName("net");
  }
  ~FamilyFixture() { taBase::unRefDone(group); }
  FamilyFixture(const FamilyFixture&) = delete;
  FamilyFixture& operator=(const FamilyFixture&) = delete;

  LayerT* AddLayer(const char* nm, int x, int y = 1) {
    Layer* lay = net->layers.New(1, LayerT::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = y;
    lay->UpdateAfterEdit();
    return static_cast<LayerT*>(lay);
  }
  Projection* AddPrjn(Layer* to, Layer* from) {
    Projection* p = to->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = from;
    p->UpdateAfterEdit();
    return p;
  }
  template <class T> T* NewSpec() { return static_cast<T*>(net->specs.New(1, T::StatTypeDef())); }
  void BuildAll(uint32_t seed = 1) {
    net->Build();
    net->Connect();
    MTRnd::GetRnd()->seed(seed);
    net->Init_Weights();
    net->Init_Acts();
  }
  static UnitT* U(Layer* lay, int i) { return static_cast<UnitT*>(lay->units.Leaf(i)); }

  // clamp inputs, set targets (layer flags included, as input data would)
  static void SetInput(Layer* in, const std::vector<float>& vals) { SetExt(in, vals, Unit::EXT, false); }
  static void SetTarget(Layer* out, const std::vector<float>& vals) { SetExt(out, vals, Unit::TARG, true); }

 private:
  static void SetExt(Layer* lay, const std::vector<float>& vals, Unit::ExtType flag, bool targ) {
    lay->ext_flag = flag;
    for (int i = 0; i < (int)vals.size(); ++i) {
      Unit* u = lay->units.Leaf(i);
      (targ ? u->targ : u->ext) = vals[i];
      u->ext_flag = flag;
    }
  }
};
