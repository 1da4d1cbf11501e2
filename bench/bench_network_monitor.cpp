// Cost of recording with a network monitor: one row of every unit's activation of a
// network (matrix columns), of one projection's weights (a 4-d connection column), and the
// same activations reduced to one mean per layer; and the cost of scanning (binding names
// to values), which a run pays once when it sets up its tables.

#include <benchmark/benchmark.h>

#include "DataTable.h"
#include "Layer.h"
#include "NetMonItem.h"
#include "NetMonitor.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"

namespace {

// in -> out, side * side units each, fully connected
Network* MakeNet(int side) {
  auto* net = new Network;
  taBase::Ref(net);
  Layer* in = nullptr;
  for (const char* nm : {"in", "out"}) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = side;
    lay->un_geom.y = side;
    lay->UpdateAfterEdit();
    if (in) {
      Projection* p = lay->projections.New(1, Projection::StatTypeDef());
      p->from_type = Projection::CUSTOM;
      p->from = in;
      p->UpdateAfterEdit();
    }
    in = lay;
  }
  net->Build();
  for (int fi = 1; fi < net->units_flat.size; ++fi) net->UnFmIdx(fi)->act = 0.01f * (float)(fi % 97);
  return net;
}

struct Rig {
  Network* net;
  DataTable* dt;
  NetMonitor* mon;
  Rig(int side, const char* var, bool on_prjn, bool mean) {
    net = MakeNet(side);
    dt = new DataTable;
    taBase::Ref(dt);
    mon = new NetMonitor;
    taBase::Ref(mon);
    mon->SetDataNetwork(dt, net);
    taBase* obj = on_prjn ? static_cast<taBase*>(net->layers.Leaf(1)->projections.FastEl(0)) : net;
    NetMonItem* it = mon->AddObject(obj, var);
    if (mean) {
      it->agg.op = Aggregate::MEAN;
      it->UpdateAfterEdit();
    }
    mon->UpdateDataTable(false);
    dt->AddBlankRow();
  }
  ~Rig() {
    taBase::unRefDone(mon);
    taBase::unRefDone(dt);
    taBase::unRefDone(net);
  }
};

}  // namespace

static void BM_MonitorRowActs(benchmark::State& st) {
  Rig r((int)st.range(0), "act", false, false);
  for (auto _ : st) r.mon->GetMonVals();
  st.SetItemsProcessed(st.iterations() * (r.net->units_flat.size - 1));
}
BENCHMARK(BM_MonitorRowActs)->Arg(10)->Arg(32)->Arg(64);

static void BM_MonitorRowActsMean(benchmark::State& st) {
  Rig r((int)st.range(0), "act", false, true);
  for (auto _ : st) r.mon->GetMonVals();
  st.SetItemsProcessed(st.iterations() * (r.net->units_flat.size - 1));
}
BENCHMARK(BM_MonitorRowActsMean)->Arg(10)->Arg(32)->Arg(64);

static void BM_MonitorRowPrjnWeights(benchmark::State& st) {
  Rig r((int)st.range(0), "r.wt", true, false);
  for (auto _ : st) r.mon->GetMonVals();
  st.SetItemsProcessed(st.iterations() * r.net->n_cons);
}
BENCHMARK(BM_MonitorRowPrjnWeights)->Arg(10)->Arg(32);

static void BM_MonitorScanPrjnWeights(benchmark::State& st) {
  Rig r((int)st.range(0), "r.wt", true, false);
  for (auto _ : st) r.mon->UpdateDataTable(false);
  st.SetItemsProcessed(st.iterations() * r.net->n_cons);
}
BENCHMARK(BM_MonitorScanPrjnWeights)->Arg(10)->Arg(32);
