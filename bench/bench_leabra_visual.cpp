// Visual and topographic Leabra specs: the topographic weights projection connecting and
// initialising its gradient beside a plain full projection of the same layers (connections
// per second), and the V1 feature-inhibition step beside the plain group-inhibition step on a
// 64x64 grid of 4-unit groups (units per second).

#include <benchmark/benchmark.h>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "LeabraV1LayerSpec.h"
#include "TiledGpRFOneToOnePrjnSpec.h"
#include "TopoWtsPrjnSpec.h"
#include "V1EndStopPrjnSpec.h"

namespace {

LeabraLayer* GroupLayer(LeabraNetwork* net, const char* nm, int gps) {
  Layer* l = net->layers.New(1, LeabraLayer::StatTypeDef());
  l->SetName(nm);
  l->un_geom.x = 4;
  l->un_geom.y = 1;
  l->unit_groups = true;
  l->gp_geom.x = gps;
  l->gp_geom.y = gps;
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

}  // namespace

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
