// Init_Weights of a Leabra network: the connections' values that do not depend on the order of
// the draws (pdw and dwt to 0, lwt = swt = wt after the weights are final) are set on the
// sending groups, which own Leabra's connections, in one contiguous pass per group instead of
// through each receiver (three writes per connection into rows scattered over the senders).

#include "LeabraNetwork.h"

#include "LeabraCon.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraPrjn.h"
#include "LeabraSendCons.h"
#include "LeabraUnitSpec.h"
#include "ProjectionSpec.h"

#include <algorithm>
#include <typeinfo>

namespace {

// the steps the receivers' walk would run are exactly Layer's, the unit specs' and
// LeabraConSpec's own: the sending groups may then take the draw-independent ones
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
bool PlainLayerInit(Layer* l) {
  using Fn = void (*)(Layer*, Network*);
  if ((Fn)(l->*(&Layer::Init_Weights_post)) != (Fn)(&Layer::Init_Weights_post)) return false;
  const Fn init = (Fn)(l->*(&Layer::Init_Weights));
  if (init == (Fn)(&Layer::Init_Weights)) return true;
  if (init != (Fn)(&LeabraLayer::Init_Weights)) return false;
  // a Leabra layer initialises through its layer spec, which may set values of its own after
  // the units' steps: only LeabraLayerSpec's own, which sets none, lets the senders fill later
  LeabraLayerSpec* ls = static_cast<LeabraLayer*>(l)->GetLeabraLayerSpec();
  using SpecFn = void (*)(LeabraLayerSpec*, LeabraLayer*, LeabraNetwork*);
  return !ls || (SpecFn)(ls->*(&LeabraLayerSpec::Init_Weights)) == (SpecFn)(&LeabraLayerSpec::Init_Weights);
}
bool PlainUnitInit(UnitSpec* us) {
  using Fn = void (*)(UnitSpec*, Unit*, Network*);
  const Fn init = (Fn)(us->*(&UnitSpec::Init_Weights));
  return (init == (Fn)(&UnitSpec::Init_Weights) || init == (Fn)(&LeabraUnitSpec::Init_Weights)) &&
         (Fn)(us->*(&UnitSpec::Init_Weights_post)) == (Fn)(&UnitSpec::Init_Weights_post);
}
#pragma GCC diagnostic pop
#else
bool PlainLayerInit(Layer* l) {
  if (typeid(*l) == typeid(Layer)) return true;
  if (typeid(*l) != typeid(LeabraLayer)) return false;
  LeabraLayerSpec* ls = static_cast<LeabraLayer*>(l)->GetLeabraLayerSpec();
  return !ls || typeid(*ls) == typeid(LeabraLayerSpec);
}
bool PlainUnitInit(UnitSpec* us) { return typeid(*us) == typeid(UnitSpec) || typeid(*us) == typeid(LeabraUnitSpec); }
#endif

bool HasLeabraCons(const Projection* p) { return p->con_type && p->con_type->InheritsFrom(LeabraCon::StatTypeDef()); }

// whether every receiving group of p is walked by Init_Weights with p's spec (an exact
// LeabraConSpec), points into the senders, and together they hold exactly the connections of
// p's sending groups
bool TakesInitOnSenders(LeabraPrjn* p, Layer* lay) {
  Layer* from = p->from.ptr();
  ConSpec* cs = p->GetConSpec();
  if (!from || !cs || typeid(*cs) != typeid(LeabraConSpec) || !PlainLayerInit(lay)) return false;
  if (ProjectionSpec* ps = p->GetPrjnSpec())
    if (ps->init_wts) return false;
  long n_recv = 0, n_send = 0;
  UnitSpec* last = nullptr;
  FOREACH_LEAF(Unit, u, lay->units) {
    UnitSpec* us = u->GetUnitSpec();
    if (!us) return false;
    if (us != last) {
      if (!PlainUnitInit(us)) return false;
      last = us;
    }
    for (RecvCons* cg : u->recv) {
      if (cg->prjn != p) continue;
      if (cg->GetConSpec() != cs || cg->OwnCons() || cg->con_type != p->con_type) return false;
      n_recv += cg->size;
    }
  }
  FOREACH_LEAF(Unit, su, from->units)
    for (SendCons* sg : su->send)
      if (sg->prjn == p) {
        if (!sg->OwnCons() || sg->NConVars() <= ConSpec::DWT) return false;
        if (HasLeabraCons(p) && sg->NConVars() <= LeabraConSpec::SWT) return false;
        n_send += sg->size;
      }
  return n_recv == n_send;
}

// the weight row of each unit of the sending layer in p, at one send-list index
void BuildWtRows(LeabraPrjn* p) {
  Layer* from = p->from.ptr();
  p->init_rows_st = from->units_flat_idx;
  p->init_send_idx = -1;
  p->init_wt_rows.assign(std::max(0, from->units.leaves), nullptr);
  FOREACH_LEAF(Unit, su, from->units) {
    const int r = su->flat_idx - p->init_rows_st;
    for (int g = 0; g < su->send.size; ++g) {
      SendCons* sg = su->send.FastEl(g);
      if (sg->prjn != p) continue;
      if (p->init_send_idx < 0) p->init_send_idx = g;
      if (g == p->init_send_idx && r >= 0 && r < (int)p->init_wt_rows.size()) p->init_wt_rows[r] = sg->OwnCnVar(ConSpec::WT);
      break;
    }
  }
}

template <class F> void ForEachLeabraPrjn(Network* net, F&& f) {
  FOREACH_LEAF(Layer, lay, net->layers) {
    for (int i = 0; i < lay->projections.size; ++i) {
      Projection* p = lay->projections.FastEl(i);
      if (p->InheritsFrom(LeabraPrjn::StatTypeDef())) f(static_cast<LeabraPrjn*>(p), lay);
    }
  }
}

}  // namespace

void LeabraNetwork::MarkInitOnSenders() {
  ForEachLeabraPrjn(this, [this](LeabraPrjn* p, Layer* lay) {
    p->init_on_senders = init_on_senders && !lay->lesioned() && TakesInitOnSenders(p, lay);
    if (p->init_on_senders) BuildWtRows(p);
  });
}

void LeabraNetwork::ClearInitOnSenders() {
  ForEachLeabraPrjn(this, [](LeabraPrjn* p, Layer*) {
    p->init_on_senders = false;
    p->init_wt_rows.clear();
    p->init_wt_rows.shrink_to_fit();
  });
}

void LeabraNetwork::InitOnSenders() {
  ForEachLeabraPrjn(this, [](LeabraPrjn* p, Layer*) {
    if (!p->init_on_senders) return;
    const bool leabra_vars = HasLeabraCons(p);
    // the receivers' post step runs only for a projection from a live layer
    const bool post = !p->FromLesioned();
    FOREACH_LEAF(Unit, su, p->from->units) {
      for (SendCons* sg : su->send) {
        if (sg->prjn != p) continue;
        const int n = sg->size;
        float* wt = sg->OwnCnVar(ConSpec::WT);
        std::fill(sg->OwnCnVar(ConSpec::DWT), sg->OwnCnVar(ConSpec::DWT) + n, 0.0f);
        if (!leabra_vars) continue;
        std::fill(sg->OwnCnVar(LeabraConSpec::PDW), sg->OwnCnVar(LeabraConSpec::PDW) + n, 0.0f);
        if (!post) continue;
        std::copy(wt, wt + n, sg->OwnCnVar(LeabraConSpec::LWT));
        std::copy(wt, wt + n, sg->OwnCnVar(LeabraConSpec::SWT));
      }
    }
  });
}

void LeabraNetwork::Init_Weights_post() {
  InitOnSenders();
  inherited::Init_Weights_post();
}
