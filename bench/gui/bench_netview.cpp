// A network view of 10,000 units (a 100 x 60 input layer, a 50 x 40 hidden one and a 50 x 40
// output) offscreen at 800 x 600: the floor (an empty scene the same size), one
// value update (new activations, the program's update signal, the image), and the same with
// the history off, and with three units in four at zero. Every figure is per image.

#include <benchmark/benchmark.h>

#include <Inventor/nodes/SoSeparator.h>

#include "CalvetraGui.h"
#include "Layer.h"
#include "NetView.h"
#include "Network.h"
#include "Network_Group.h"
#include "T3Misc.h"
#include "T3Offscreen.h"
#include "T3Panel.h"
#include "Unit.h"
#include "taMisc.h"

#include <cmath>

namespace {
constexpr int kW = 800, kH = 600;

Network* BigNet() {
  static Network* net = [] {
    auto* gp = new Network_Group;
    taBase::Ref(gp);
    Network* n = gp->New(1, Network::StatTypeDef());
    n->SetName("Big");
    const int sz[3][2] = {{100, 60}, {50, 40}, {50, 40}};
    const char* nm[3] = {"Input", "Hidden", "Output"};
    for (int i = 0; i < 3; ++i) {
      Layer* lay = n->layers.New(1, Layer::StatTypeDef());
      lay->SetName(nm[i]);
      lay->un_geom.x = sz[i][0];
      lay->un_geom.y = sz[i][1];
      lay->pos.z = i;
      lay->UpdateAfterEdit();
    }
    n->Build();
    return n;
  }();
  return net;
}

bool Ready(benchmark::State& st) {
  taString why;
  if (T3Offscreen::EnsureContext(why)) return true;
  st.SkipWithError(why.chars());
  return false;
}

void BM_OffscreenFloor_EmptyScene(benchmark::State& st) {
  if (!Ready(st)) return;
  T3Misc::InitCoin();
  auto* sc = new SoSeparator;
  sc->ref();
  taString why;
  for (auto _ : st) benchmark::DoNotOptimize(T3Offscreen::Render(sc, kW, kH, iColor(255, 255, 255), why));
  sc->unref();
}
BENCHMARK(BM_OffscreenFloor_EmptyScene)->Unit(benchmark::kMillisecond);

// sparse: three units in four rest at zero, as in a trained layer with few winners
void NetViewUpdate(benchmark::State& st, bool hist, bool sparse = false) {
  if (!Ready(st)) return;
  Network* net = BigNet();
  NetView* nv = net->FindMakeView();
  if (!nv) {
    st.SkipWithError("no network view could be made");
    return;
  }
  nv->hist_save = hist;
  T3Panel* fr = nv->GetFrame();
  fr->GetImage(kW, kH);
  int k = 0;
  for (auto _ : st) {
    const float ph = 0.1f * k++;
    for (int i = 1; i < net->units_flat.size; ++i) net->UnFmIdx(i)->act = sparse && i % 4 ? 0.0f : std::sin(ph + 0.01f * i);
    net->UpdateAllViews();
    benchmark::DoNotOptimize(fr->GetImage(kW, kH));
  }
  st.counters["units"] = net->n_units;
}
void BM_NetViewUpdateAndImage_10kUnits(benchmark::State& st) { NetViewUpdate(st, true); }
void BM_NetViewUpdateAndImage_10kUnits_NoHistory(benchmark::State& st) { NetViewUpdate(st, false); }
BENCHMARK(BM_NetViewUpdateAndImage_10kUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetViewUpdateAndImage_10kUnits_NoHistory)->Unit(benchmark::kMillisecond);
void BM_NetViewUpdateAndImage_10kUnits_Sparse(benchmark::State& st) { NetViewUpdate(st, true, true); }
BENCHMARK(BM_NetViewUpdateAndImage_10kUnits_Sparse)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  taMisc::app_name = "calvetra7";
  CalvetraGui::Install();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
