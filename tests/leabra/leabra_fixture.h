#pragma once
// Small Leabra networks built in code: Leabra layers joined by Leabra projections (full
// unless a pattern spec is given), with the thread count chosen per test.

#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraTrialRun.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "family_fixture.h"

struct LeabraFixture : FamilyFixture<LeabraNetwork, LeabraLayer, LeabraUnit> {
  explicit LeabraFixture(int n_threads = 1) {
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    net->threads.compute_thr = 0.0f;
  }
  LeabraPrjn* AddLPrjn(Layer* to, Layer* from) {
    LeabraPrjn* p = static_cast<LeabraPrjn*>(to->projections.New(1, LeabraPrjn::StatTypeDef()));
    p->from_type = Projection::CUSTOM;
    p->from = from;
    p->UpdateAfterEdit();
    return p;
  }
  template <class T> T* UsePrjnSpec(Projection* p) {
    p->spec.type = T::StatTypeDef();
    p->spec.GetSpecOfType(false);
    return dynamic_cast<T*>(p->GetPrjnSpec());
  }
  static LeabraConSpec* ConSpecOf(Projection* p) { return LeabraConSpec::FromSpec(p->con_spec.SPtr()); }
  static void SetActs(Layer* lay, float v) {
    FOREACH_LEAF(Unit, u, lay->units) u->act = v;
  }
};
