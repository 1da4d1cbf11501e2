// Camera images of a virtual world of 100 boxes on a floor, 320 x 240, without windows
// (the view built offscreen): the floor is a bare SoGLRenderAction render of the same scene
// graph from the same camera into the same frame buffer object; beside it one and two
// cameras' images, each with and without shadows, and the view's refresh after a step
// (every body's node follows its body) beside the same bare render.

#include <benchmark/benchmark.h>

#include <Inventor/nodes/SoSwitch.h>

#include "SoOffscreenRendererQt.h"
#include "T3Offscreen.h"
#include "T3Panel.h"
#include "T3VEWorld.h"
#include "VECamera.h"
#include "VEWorld.h"
#include "VEWorldView.h"
#include "taMisc.h"

namespace {
VEWorld* g_world = nullptr;
VEWorldView* g_view = nullptr;

VEWorld* World() {
  if (g_world) return g_world;
  taMisc::gui_active = true;
  taMisc::gui_no_win = true;
  auto* w = new VEWorld;
  taBase::Ref(w);
  w->SetName("boxes");
  w->bg_color.Set(0.8f, 0.8f, 0.8f);
  w->sun_light.on = true;
  VEObject* ob = w->objects.New(1);
  VESpace* sp = w->spaces.New(1);
  VEStatic* fl = sp->static_els.New(1);
  fl->shape = VEStatic::PLANE;
  fl->plane_vis_size.x = fl->plane_vis_size.y = 20;
  fl->UpdateAfterEdit();
  for (int i = 0; i < 100; ++i) {
    VEBody* b = ob->bodies.New(1);
    b->shape = VEBody::BOX;
    b->box.SetXYZ(0.3f, 0.3f, 0.3f);
    b->init_pos.SetXYZ(-4.5f + (i % 10), 0.15f + 0.01f * i, -4.5f + (i / 10));
    b->set_color = true;
    b->color.Set(0.2f + 0.008f * i, 0.3f, 0.9f - 0.008f * i, 1);
    b->UpdateAfterEdit();
  }
  for (int c = 0; c < 2; ++c) {
    auto* cam = static_cast<VECamera*>(ob->bodies.New(1, VECamera::StatTypeDef()));
    cam->init_pos.SetXYZ(-0.2f + 0.4f * c, 3, 8);
    cam->SetBodyFlag(VEBody::FIXED);
    cam->UpdateAfterEdit();
    (c == 0 ? w->camera_0 : w->camera_1) = cam;
  }
  w->Init();
  T3Panel* fr = T3Panel::NewFrame(nullptr, "bench");
  g_view = VEWorldView::New(w, fr);
  g_world = w;
  return w;
}

bool Setup(benchmark::State& st, bool shadows) {
  VEWorld* w = World();
  w->shadows.on = shadows;
  w->UpdateView();
  if (w->GetCameraImage(0).isNull()) {
    st.SkipWithError("no camera image (no display for OpenGL?)");
    return false;
  }
  return true;
}

// the floor: the same renderer, scene and camera, without the view's set-up around it
void Bare(benchmark::State& st, bool shadows) {
  if (!Setup(st, shadows)) return;
  SoSwitch* sw = g_view->node_so()->getCameraSwitch();
  for (auto _ : st) {
    sw->whichChild = 0;
    benchmark::DoNotOptimize(g_view->cam_renderer->render(g_view->node_so()));
    sw->whichChild = SO_SWITCH_NONE;
  }
}
void Camera(benchmark::State& st, bool shadows, int n) {
  if (!Setup(st, shadows)) return;
  for (auto _ : st)
    for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(g_world->GetCameraImage(c));
  st.counters["images"] = n;
}
void Refresh(benchmark::State& st) {
  if (!Setup(st, false)) return;
  g_world->updt_display = false;   // the refresh alone, without the step's own
  for (auto _ : st) {
    g_world->Step();
    g_view->UpdateDisplay(false);
  }
  g_world->updt_display = true;
}

void BM_VECamera_Floor_BareRender(benchmark::State& st) { Bare(st, false); }
void BM_VECamera_Floor_BareRender_Shadows(benchmark::State& st) { Bare(st, true); }
void BM_VECamera_OneCamera(benchmark::State& st) { Camera(st, false, 1); }
void BM_VECamera_TwoCameras(benchmark::State& st) { Camera(st, false, 2); }
void BM_VECamera_OneCamera_Shadows(benchmark::State& st) { Camera(st, true, 1); }
void BM_VECamera_TwoCameras_Shadows(benchmark::State& st) { Camera(st, true, 2); }
void BM_VEWorldView_StepAndRefresh_100Bodies(benchmark::State& st) { Refresh(st); }
BENCHMARK(BM_VECamera_Floor_BareRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VECamera_OneCamera)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VECamera_TwoCameras)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VECamera_Floor_BareRender_Shadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VECamera_OneCamera_Shadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VECamera_TwoCameras_Shadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VEWorldView_StepAndRefresh_100Bodies)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  taMisc::app_name = "calvetra7";
  taString why;
  if (!T3Offscreen::EnsureContext(why)) fprintf(stderr, "ve_camera_bench: %s\n", why.chars());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
