// Undo of a layer move on a network of a million connections: recording the step and
// undoing it, beside a plain save of the same network's structure (no units) in the same
// run, and the memory that 100 such steps take against the history's limit.

#include <benchmark/benchmark.h>

#include <sstream>

#include "CalvetraRoot.h"
#include "DumpFile.h"
#include "Layer.h"
#include "Network.h"
#include "ProjectBase.h"
#include "Projection.h"
#include "taMisc.h"

namespace {

struct UndoNet {
  CalvetraRoot* root;
  ProjectBase* prj;
  Network* net;
  Layer* out;
  UndoNet() {
    taMisc::gui_active = false;
    root = new CalvetraRoot;
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
    net = prj->GetNewNetwork();
    Layer* in = net->layers.New(1, Layer::StatTypeDef());
    out = net->layers.New(1, Layer::StatTypeDef());
    for (Layer* l : {in, out}) {
      l->un_geom.x = 1000;
      l->un_geom.y = 1;
      l->UpdateAfterEdit();
    }
    Projection* p = out->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = in;
    net->Build();
    net->Connect();
  }
  ~UndoNet() { taBase::unRefDone(root); }
};

UndoNet& Net() {
  static UndoNet n;
  return n;
}

}  // namespace

// the floor: the network's own record as a project save writes it (units not saved)
static void BM_UndoPeerStructureSave(benchmark::State& st) {
  UndoNet& u = Net();
  size_t bytes = 0;
  for (auto _ : st) {
    std::ostringstream os;
    DumpFile::Save(os, u.net);
    bytes = os.str().size();
  }
  st.counters["cons"] = (double)u.net->n_cons;
  st.counters["bytes"] = (double)bytes;
}
BENCHMARK(BM_UndoPeerStructureSave)->Unit(benchmark::kMillisecond);

static void BM_UndoRecordLayerMove(benchmark::State& st) {
  UndoNet& u = Net();
  taUndoMgr& um = u.prj->undo_mgr;
  for (auto _ : st) {
    st.PauseTiming();
    um.Reset();
    um.SaveUndo(u.net, "Layer Move");
    st.ResumeTiming();
    // the step before is compressed as this one is pushed onto it: part of what a step costs
    um.SaveUndo(u.net, "Layer Move");
  }
  st.counters["cons"] = (double)u.net->n_cons;
}
BENCHMARK(BM_UndoRecordLayerMove)->Unit(benchmark::kMillisecond);

// the undo itself: the redo record of the state now, then the load in place. Argument 1:
// the step just recorded, which is plain text still; 2: an older step, compressed since,
// whose redo step pushes the plain one down
static void BM_UndoUndoLayerMove(benchmark::State& st) {
  UndoNet& u = Net();
  taUndoMgr& um = u.prj->undo_mgr;
  const int steps = (int)st.range(0);
  for (auto _ : st) {
    st.PauseTiming();
    um.Reset();
    for (int i = 0; i < steps; ++i) {
      um.SaveUndo(u.net, "Layer Move");
      u.out->pos.x += 1;
    }
    for (int i = 1; i < steps; ++i) um.Undo();
    st.ResumeTiming();
    um.Undo();
  }
  st.counters["cons"] = (double)u.net->n_cons;
}
BENCHMARK(BM_UndoUndoLayerMove)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 100 steps of a layer move: the history's memory beside its limit
static void BM_UndoMemory100Steps(benchmark::State& st) {
  UndoNet& u = Net();
  taUndoMgr& um = u.prj->undo_mgr;
  size_t mem = 0;
  for (auto _ : st) {
    um.Reset();
    for (int i = 0; i < 100; ++i) {
      um.SaveUndo(u.net, "Layer Move");
      u.out->pos.x = i;
    }
    mem = um.mem_used();
  }
  st.counters["steps"] = um.n_undo();
  st.counters["mem_kb"] = (double)mem / 1024.0;
  st.counters["limit_kb"] = (double)taMisc::undo_mem_mb * 1024.0;
  um.Reset();
}
BENCHMARK(BM_UndoMemory100Steps)->Unit(benchmark::kMillisecond)->Iterations(2);
