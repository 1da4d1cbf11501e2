// Offscreen images: the floor (an empty scene at the same size: clear, multisample resolve,
// read back into a QImage) beside a grid view of 10,000 blocks and a graph of 1,000 rows,
// each rendered as it stands and redrawn from the table first (what a view does after new
// data). Every figure is per image of 800 x 600.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <Inventor/nodes/SoSeparator.h>

#include "DataTable.h"
#include "GraphTableView.h"
#include "GridTableView.h"
#include "T3Misc.h"
#include "T3Offscreen.h"
#include "T3Panel.h"
#include "taMisc.h"
#include "taiMisc.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int kW = 800, kH = 600;

// Built once and kept by its reference. The column is a 100 x 100 matrix, so a single row holds
// all 10,000 blocks, and k addresses its cells by flat index.
DataTable* GridTable() {
  static DataTable* dt = [] {
    auto* t = new DataTable;
    taBase::Ref(t);
    t->SetName("Blocks");
    int idx;
    DataCol* m = t->FindMakeColName("act", idx, taBase::VT_FLOAT, 2, 100, 100);
    t->AddBlankRow();
    for (int k = 0; k < 10000; ++k) m->SetValAsFloatM(std::sin(0.01f * k), -1, k);
    t->SetUserData("N_ROWS", 1);
    return t;
  }();
  return dt;
}

// Each row is added before its cells are set, as the -1 addresses the row just added. sse falls
// from 10 at row 0 to 1 at row 9 and 0.01 at row 999; pct_err falls from 1 to 0.5 at row 10.
DataTable* GraphTable() {
  static DataTable* dt = [] {
    auto* t = new DataTable;
    taBase::Ref(t);
    t->SetName("Curve");
    t->FindMakeCol("epoch", taBase::VT_INT);
    t->FindMakeCol("sse", taBase::VT_FLOAT);
    t->FindMakeCol("pct_err", taBase::VT_FLOAT);
    for (int r = 0; r < 1000; ++r) {
      t->AddBlankRow();
      t->SetValAsInt(r, "epoch", -1);
      t->SetValAsFloat(10.0f / (1 + r), "sse", -1);
      t->SetValAsFloat(1.0f / (1 + 0.1f * r), "pct_err", -1);
    }
    return t;
  }();
  return dt;
}

// Marking the state as skipped does not leave the benchmark function, so callers must return when
// this gives false.
bool Ready(benchmark::State& st) {
  taString why;
  if (T3Offscreen::EnsureContext(why)) return true;
  st.SkipWithError(why.chars());
  return false;
}

void BM_OffscreenFloor_EmptyScene(benchmark::State& st) {
  if (!Ready(st)) return;
  // Coin has to be initialised before its first node is constructed.
  T3Misc::InitCoin();
  auto* sc = new SoSeparator;
  // A new node starts with a reference count of 0, and a passing ref and unref during a render
  // would delete it; this reference holds it until the unref after the loop.
  sc->ref();
  taString why;
  for (auto _ : st) benchmark::DoNotOptimize(T3Offscreen::Render(sc, kW, kH, iColor(255, 255, 255), why));
  sc->unref();
}
BENCHMARK(BM_OffscreenFloor_EmptyScene)->Unit(benchmark::kMillisecond);

// The two benchmarks of a table share it, and the view is looked up before one is made. Without
// redraw the loop only takes images of the scene as it stands; with it, each pass first has the
// view render again from the table.
void ViewBench(benchmark::State& st, DataTable* dt, bool graph, bool redraw) {
  if (!Ready(st)) return;
  taDataView* v = graph ? dt->FindMakeGraphView(nullptr, false) : dt->FindMakeGridView(nullptr, false);
  if (!v) {
    st.SkipWithError("no table view could be made");
    return;
  }
  T3Panel* fr = static_cast<T3Panel*>(v->GetFrameView());
  for (auto _ : st) {
    if (redraw) v->ScheduleRender(false);
    benchmark::DoNotOptimize(fr->GetImage(kW, kH));
  }
}
void BM_GridImage_10kBlocks(benchmark::State& st) { ViewBench(st, GridTable(), false, false); }
void BM_GridRedrawAndImage_10kBlocks(benchmark::State& st) { ViewBench(st, GridTable(), false, true); }
void BM_GraphImage_1000Rows(benchmark::State& st) { ViewBench(st, GraphTable(), true, false); }
void BM_GraphRedrawAndImage_1000Rows(benchmark::State& st) { ViewBench(st, GraphTable(), true, true); }
BENCHMARK(BM_GridImage_10kBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRedrawAndImage_10kBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphImage_1000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphRedrawAndImage_1000Rows)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  taMisc::app_name = "calvetra7";
  // This must come before the benchmarks run, since they ask the tables for their views.
  taiMisc::Install();   // the table views' makers
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
