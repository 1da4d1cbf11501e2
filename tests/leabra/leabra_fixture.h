#pragma once
// Small Leabra networks built in code: Leabra layers joined by Leabra projections (full
// unless a pattern spec is given), with the thread count chosen per test.

#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "family_fixture.h"

// the phases of one trial as a control program runs them: per_cycle(phase_no, cycle) after
// every settling cycle
template <class F> void RunLeabraTrial(LeabraNetwork* net, F&& per_cycle) {
  net->Trial_Init();
  while (net->phase_no < net->phase_max) {
    net->Settle_Init();
    for (int c = 0; c < net->cycle_max; ++c) {
      net->cycle = c;
      net->Cycle_Run();
      per_cycle(net->phase_no, c);
    }
    net->Settle_Final();
    net->phase_no = net->phase_no + 1;
    net->Trial_UpdatePhase();
  }
  net->Trial_Final();
}
inline void RunLeabraTrial(LeabraNetwork* net) {
  RunLeabraTrial(net, [](int, int) {});
}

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
