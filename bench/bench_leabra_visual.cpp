// Visual and topographic Leabra specs: the topographic weights projection connecting and
// initialising its gradient beside a plain full projection of the same layers (connections
// per second), the V1 feature-inhibition step beside the plain group-inhibition step on a
// 64x64 grid of 4-unit groups (units per second), and connecting each stencil projection on
// a 64x64 grid of sending groups beside the full projection's bulk connect (connections per
// second; the "cons" counter is the connections one connect makes).

#include <benchmark/benchmark.h>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "LeabraV1LayerSpec.h"
#include "TiledGpRFOneToOnePrjnSpec.h"
#include "TopoWtsPrjnSpec.h"
#include "FgBoEllipseGpPrjnSpec.h"
#include "FgBoWedgeGpPrjnSpec.h"
#include "RecvCons.h"
#include "SaliencyPrjnSpec.h"
#include "V1EndStopPrjnSpec.h"
#include "V1LateralContourPrjnSpec.h"
#include "V2BoLateralPrjnSpec.h"
#include "VisDisparityPrjnSpec.h"

namespace {

LeabraLayer* GroupLayer(LeabraNetwork* net, const char* nm, int gps, int ux = 4, int uy = 1, int gpy = 0) {
  Layer* l = net->layers.New(1, LeabraLayer::StatTypeDef());
  l->SetName(nm);
  l->un_geom.x = ux;
  l->un_geom.y = uy;
  l->unit_groups = true;
  l->gp_geom.x = gps;
  l->gp_geom.y = gpy > 0 ? gpy : gps;
  l->UpdateAfterEdit();
  return static_cast<LeabraLayer*>(l);
}

Projection* AddPrjnOf(Layer* to, Layer* from, TypeDef* spec) {
  Projection* p = to->projections.New(1, LeabraPrjn::StatTypeDef());
  p->from_type = Projection::CUSTOM;
  p->from = from;
  p->UpdateAfterEdit();
  if (spec) {
    p->spec.type = spec;
    p->spec.GetSpecOfType(false);
  }
  return p;
}

// connections per second of one connect on a 64x64 grid of 4-unit groups (a null spec: the
// full projection between two 16x16 layers of groups of 4, about a million connections)
void ConnectStencil(benchmark::State& st, TypeDef* spec) {
  auto* net = new LeabraNetwork;
  taBase::Ref(net);
  const int gps = spec ? 64 : 16;
  Layer* in = GroupLayer(net, "in", gps);
  Layer* out = GroupLayer(net, "out", gps);
  Projection* p = AddPrjnOf(out, in, spec);
  if (auto* t = dynamic_cast<TiledGpRFPrjnSpec*>(p->GetPrjnSpec())) {
    t->send_gp_size.Set(3, 3);
    t->send_gp_skip.Set(1, 1);
    t->wrap = true;
  }
  net->Build();
  int64_t n = 0;
  for (auto _ : st) {
    p->Connect();
    n = 0;
    for (int i = 0; i < out->units.leaves; ++i) {
      Unit* u = out->units.Leaf(i);
      if (u->recv.size) n += u->recv.FastEl(0)->size;
    }
  }
  st.SetItemsProcessed(st.iterations() * n);
  taBase::unRefDone(net);
}

Projection* AddPrjn(Layer* to, Layer* from, bool topo) {
  Projection* p = to->projections.New(1, LeabraPrjn::StatTypeDef());
  p->from_type = Projection::CUSTOM;
  p->from = from;
  p->UpdateAfterEdit();
  if (topo) {
    p->spec.type = TopoWtsPrjnSpec::StatTypeDef();
    p->spec.GetSpecOfType(false);
  }
  return p;
}

// 16x16 groups of 4 on both sides: 1024 x 1024 connections
void ConnectAndInit(benchmark::State& st, bool topo) {
  auto* net = new LeabraNetwork;
  taBase::Ref(net);
  Layer* in = GroupLayer(net, "in", 16);
  Layer* out = GroupLayer(net, "out", 16);
  Projection* p = AddPrjn(out, in, topo);
  net->Build();
  for (auto _ : st) {
    p->Connect();
    net->Init_Weights();
  }
  st.SetItemsProcessed(st.iterations() * (int64_t)in->units.leaves * out->units.leaves);
  taBase::unRefDone(net);
}

void ApplyInhib(benchmark::State& st, bool v1) {
  auto* net = new LeabraNetwork;
  taBase::Ref(net);
  LeabraLayer* lay = GroupLayer(net, "v1", 64);
  net->Build();
  LeabraLayerSpec* ls = v1 ? static_cast<LeabraLayerSpec*>(net->specs.New(1, LeabraV1LayerSpec::StatTypeDef()))
                           : static_cast<LeabraLayerSpec*>(net->specs.New(1, LeabraLayerSpec::StatTypeDef()));
  ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  ls->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  ls->UpdateAfterEdit();
  lay->SetLayerSpec(ls);
  net->Init_Weights();
  for (int i = 0; i < lay->units.leaves; ++i) lay->units.Leaf(i)->net = (float)(i % 7) * 0.1f;
  net->cycle = 1;
  for (auto _ : st) ls->Compute_ApplyInhib(lay, net);
  st.SetItemsProcessed(st.iterations() * (int64_t)lay->units.leaves);
  taBase::unRefDone(net);
}

// connections per second of connecting the last projection of the network's last layer;
// setup builds the layers and that projection on a 64x64 grid of sending groups
template <class Setup> void ConnectBuilt(benchmark::State& st, Setup setup) {
  auto* net = new LeabraNetwork;
  taBase::Ref(net);
  Projection* p = setup(net);
  net->Build();
  int64_t n = 0;
  for (auto _ : st) {
    p->Connect();
    n = 0;
    FOREACH_LEAF(Unit, u, p->layer->units) {
      for (int g = 0; g < u->recv.size; ++g)
        if (u->recv.FastEl(g)->prjn == p) n += u->recv.FastEl(g)->size;
    }
  }
  st.counters["cons"] = (double)n;
  st.SetItemsProcessed(st.iterations() * n);
  taBase::unRefDone(net);
}

template <class S> S* SpecOf(Projection* p) {
  p->spec.type = S::StatTypeDef();
  p->spec.GetSpecOfType(false);
  return static_cast<S*>(p->GetPrjnSpec());
}

Projection* Lateral(LeabraNetwork* net, TypeDef* spec) {
  Layer* v = GroupLayer(net, "v", 64);
  return AddPrjnOf(v, v, spec);
}

}  // namespace

static void BM_VisualLateralContourConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) { return Lateral(net, V1LateralContourPrjnSpec::StatTypeDef()); });
}
static void BM_VisualBorderOwnLateralConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) { return Lateral(net, V2BoLateralPrjnSpec::StatTypeDef()); });
}
// border groups of 4 angles x 2 rows (one depth); grouping 32x32 groups of one unit
static void BM_VisualFgEllipseConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) {
    Layer* bo = GroupLayer(net, "bo", 64, 4, 2);
    Layer* fg = GroupLayer(net, "fg", 32, 1, 1);
    Projection* p = AddPrjnOf(fg, bo, nullptr);
    SpecOf<FgBoEllipseGpPrjnSpec>(p)->NewGroupSpec();
    return p;
  });
}
// 4x4 tiles moving 2 with wrap: a 32x32 wedge layer of 8 units per group
static void BM_VisualFgWedgeConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) {
    Layer* bo = GroupLayer(net, "bo", 64, 4, 2);
    Layer* wd = GroupLayer(net, "wd", 32, 8, 1);
    Projection* p = AddPrjnOf(wd, bo, nullptr);
    SpecOf<FgBoWedgeGpPrjnSpec>(p);
    return p;
  });
}
// a saliency group per feature (2x2), each laid out as the 64x64 feature grid
Projection* Saliency(LeabraNetwork* net, bool feat_only) {
  Layer* v1 = GroupLayer(net, "v1", 64);
  Layer* sal = GroupLayer(net, "sal", 2, 64, 64);
  Projection* p = AddPrjnOf(sal, v1, nullptr);
  auto* s = SpecOf<SaliencyPrjnSpec>(p);
  s->feat_only = feat_only;
  s->feat_gps = 1;
  return p;
}
static void BM_VisualSaliencyFeatConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) { return Saliency(net, true); });
}
static void BM_VisualSaliencyDoGConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) { return Saliency(net, false); });
}
// the left eye of a disparity layer of 3 disparities x 4 features (the right eye first)
static void BM_VisualDisparityLeftConnect(benchmark::State& st) {
  ConnectBuilt(st, [](LeabraNetwork* net) {
    Layer* re = GroupLayer(net, "right", 64);
    Layer* le = GroupLayer(net, "left", 64);
    Layer* d = GroupLayer(net, "disp", 64, 4, 3);
    Projection* pr = AddPrjnOf(d, re, nullptr);
    auto* s = SpecOf<VisDisparityPrjnSpec>(pr);
    Projection* pl = AddPrjnOf(d, le, nullptr);
    pl->spec.SetSpec(s);
    return pl;
  });
}
BENCHMARK(BM_VisualLateralContourConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualBorderOwnLateralConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualFgEllipseConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualFgWedgeConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualSaliencyFeatConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualSaliencyDoGConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualDisparityLeftConnect)->Unit(benchmark::kMillisecond);

static void BM_VisualTopoWtsConnectInit(benchmark::State& st) { ConnectAndInit(st, true); }
static void BM_VisualFullConnectInit(benchmark::State& st) { ConnectAndInit(st, false); }
static void BM_VisualV1FeatInhibApply(benchmark::State& st) { ApplyInhib(st, true); }
static void BM_VisualPlainGroupInhibApply(benchmark::State& st) { ApplyInhib(st, false); }
static void BM_VisualEndStopConnect(benchmark::State& st) { ConnectStencil(st, V1EndStopPrjnSpec::StatTypeDef()); }
static void BM_VisualTiledOneToOneConnect(benchmark::State& st) {
  ConnectStencil(st, TiledGpRFOneToOnePrjnSpec::StatTypeDef());
}
static void BM_VisualFullConnectPeer(benchmark::State& st) { ConnectStencil(st, nullptr); }
BENCHMARK(BM_VisualEndStopConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualTiledOneToOneConnect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualFullConnectPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualTopoWtsConnectInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualFullConnectInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisualV1FeatInhibApply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisualPlainGroupInhibApply)->Unit(benchmark::kMicrosecond);
