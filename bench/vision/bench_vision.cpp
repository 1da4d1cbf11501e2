// V1 simple cells of one default retina image (144 x 144, four 8 x 8 Gabor kernels, WRAP):
//   conv/ours/T:    the simple-cell convolution stage alone (V1SimpleFilter_Static with k-WTA
//                   off: convolution, gain and polarity split into the on/off rows) on T threads;
//   conv/filter2D/T: the peer: OpenCV filter2D with the same four kernels, BORDER_WRAP, on
//                   OpenCV's own threads limited to T (then the same polarity split);
//   image/mono|colour/T: the whole default simple stage per image (FilterImage: colour
//                   planes, convolution, neighbour inhibition, k-WTA, polarity invariance),
//                   images per second, with allocs_per_image (operator new calls per image);
//   stage/...:      the calling-thread and per-stage parts of one image on all threads.
//   retina/v1|dog/T: one full default retina step from a 200 x 200 picture (transform with
//                   shift, zoom and rotation, every stage of the default region, table row
//                   writes), with allocs_per_image; v1stage/...: its V1 stages one by one;
//   blur/ours|filter2D: the 5 x 5 box blur of a 144 x 144 grey image, against filter2D with
//                   the same kernel; dog/ours|filter2D: the default DoG region's net-kernel
//                   filtering of one 144 x 144 image (ours: the 18 x 18 filter positions;
//                   filter2D: every pixel, then the same positions taken);
//   sample/rot_scale: SampleImageWindow_float of a 200 x 200 picture into 144 x 144 with
//                   rotation and scale.
//   v1_512/...:     the same Gabor bank on a 512 x 512 image: conv/ours/T against
//                   conv/filter2D/T (as above), and simple/T, the whole simple-cell stage
//                   (convolution, neighbour inhibition, k-WTA, polarity invariance and the
//                   simple and polarity-invariant table columns); kwta/neigh/table: its
//                   parts on one thread.
// Items are images, so items_per_second is images per second.

#include <benchmark/benchmark.h>

#include "DataTable.h"
#include "DoGRegionSpec.h"
#include "DoGRetinaProc.h"
#include "V1RegionSpec.h"
#include "V1RetinaProc.h"
#include "taImageProc.h"
#include "taThreadMgr.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#ifdef CALVETRA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "../AllocCount.h"

namespace {

int AllThreads() { return taThreadMgr::DefaultNThreads(); }

float_Matrix TestImage(bool colour) {
  float_Matrix m;
  if (colour) m.SetGeom(3, 144, 144, 3); else m.SetGeom(2, 144, 144);
  const int planes = colour ? 3 : 1;
  for (int c = 0; c < planes; ++c)
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 144; ++x)
        m.FastEl_Flat(x + 144 * (y + 144 * c)) =
            0.5f + 0.5f * std::sin(0.21f * x * (c + 1) + 0.13f * y) * std::cos(0.07f * (x - y));
  return m;
}

std::unique_ptr<V1RegionSpec> Region(int threads, bool colour, bool kwta) {
  auto sp = std::make_unique<V1RegionSpec>();
  sp->threads.n_threads = threads;
  sp->v1s_kwta.on = kwta;
  if (colour) sp->region.color = VisRegionParams::COLOR;
  sp->UpdateAfterEdit();
  sp->Init();
  sp->threads.InitAll();
  return sp;
}

int ThreadArg(const benchmark::State& st) { return st.range(0) > 0 ? (int)st.range(0) : AllThreads(); }

void BM_ConvOurs(benchmark::State& st) {
  auto sp = Region(ThreadArg(st), false, false);
  float_Matrix img = TestImage(false);
  for (auto _ : st) {
    sp->V1SimpleFilter_Static(&img, &sp->v1s_raw_r, &sp->v1s_out_r, &sp->v1s_adapt_r);
    benchmark::DoNotOptimize(sp->v1s_out_r.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ConvOurs)->Name("conv/ours")->Arg(1)->Arg(0)->UseRealTime();

#ifdef CALVETRA_HAVE_OPENCV
// The peer: filter2D with the region's kernels over a size x size image, then the same gain
// and polarity split into the simple-cell matrix our filter writes.
void RunFilter2D(benchmark::State& st, const V1RegionSpec& sp, float_Matrix& img, int size) {
  cv::setNumThreads(ThreadArg(st));
  cv::Mat src(size, size, CV_32F, img.el);   // row y = image y, x fastest: the same layout
  std::vector<cv::Mat> kerns;
  for (int i = 0; i < 4; ++i)
    kerns.emplace_back(8, 8, CV_32F, sp.v1s_gabor_filters.el + i * 64);
  std::vector<cv::Mat> dst(4);
  float_Matrix out;
  out.SetGeom(4, 4, 2, size, size);
  const float g = sp.v1s_specs.gain;
  // filter2D refuses BORDER_WRAP itself: the image is wrapped into a padded copy and the
  // filter runs on the ROI of the original pixels, reading the padding as its neighbours
  cv::Mat padded;
  for (auto _ : st) {
    cv::copyMakeBorder(src, padded, 4, 3, 4, 3, cv::BORDER_WRAP);
    const cv::Mat roi = padded(cv::Rect(4, 4, size, size));
    for (int i = 0; i < 4; ++i)
      cv::filter2D(roi, dst[i], CV_32F, kerns[i], cv::Point(4, 4), 0.0, cv::BORDER_CONSTANT);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        for (int i = 0; i < 4; ++i) {
          const float s = dst[i].at<float>(y, x) * g;
          out.FastEl4d(i, 0, x, y) = s > 0 ? s : 0;
          out.FastEl4d(i, 1, x, y) = s < 0 ? -s : 0;
        }
    benchmark::DoNotOptimize(out.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
  cv::setNumThreads(-1);
}

void BM_ConvFilter2D(benchmark::State& st) {
  auto sp = Region(1, false, false);   // only for the kernels
  float_Matrix img = TestImage(false);
  RunFilter2D(st, *sp, img, 144);
}
BENCHMARK(BM_ConvFilter2D)->Name("conv/filter2D")->Arg(1)->Arg(0)->UseRealTime();
#endif

void BM_Image(benchmark::State& st, bool colour) {
  auto sp = Region(ThreadArg(st), colour, true);
  float_Matrix img = TestImage(colour);
  sp->FilterImage(&img);   // first call may size what Init left
  const long a0 = g_allocs.load();
  for (auto _ : st) {
    sp->FilterImage(&img);
    benchmark::DoNotOptimize(sp->v1s_out_r.el[0]);
  }
  st.counters["allocs_per_image"] = (double)(g_allocs.load() - a0) / (double)st.iterations();
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_Image, mono, false)->Name("image/mono")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime();
BENCHMARK_CAPTURE(BM_Image, colour, true)->Name("image/colour")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime();

void BM_StageColour(benchmark::State& st) {
  auto sp = Region(AllThreads(), true, true);
  float_Matrix img = TestImage(true);
  for (auto _ : st) {
    sp->PrecomputeColor(&img, false);
    benchmark::DoNotOptimize(sp->cur_img_grey);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_StageColour)->Name("stage/colour_opponents")->UseRealTime();

void BM_StageNeighKwta(benchmark::State& st, bool kwta_only) {
  auto sp = Region(AllThreads(), false, true);
  float_Matrix img = TestImage(false);
  sp->FilterImage(&img);   // raw output in place
  sp->cur_in = &sp->v1s_raw_r;
  sp->wrap = true;
  for (auto _ : st) {
    if (kwta_only) sp->v1s_kwta.Compute_Inhib_Extra(sp->v1s_raw_r, sp->v1s_out_r, sp->v1s_gci, sp->v1s_nimax);
    else sp->RunThreads(&V1RegionSpec::V1SimpleFilter_Static_neighinhib_thread);
    benchmark::DoNotOptimize(sp->v1s_out_r.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_StageNeighKwta, neigh, false)->Name("stage/neigh_inhib")->UseRealTime();
BENCHMARK_CAPTURE(BM_StageNeighKwta, kwta, true)->Name("stage/kwta")->UseRealTime();

// the pool's cost of one dispatch of an empty band method, all threads
class Empty : public V1RegionSpec {
 public:
  void Nothing_thread(int) {}
};
void BM_Dispatch(benchmark::State& st) {
  Empty e;
  e.threads.n_threads = AllThreads();
  e.threads.InitAll();
  for (auto _ : st) e.RunThreads(&Empty::Nothing_thread);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Dispatch)->Name("stage/pool_dispatch")->UseRealTime();

float_Matrix Picture200() {
  float_Matrix m;
  m.SetGeom(2, 200, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) m.FastEl2d(x, y) = 0.5f + 0.5f * std::sin(0.19f * x + 0.11f * y) * std::cos(0.05f * (x + 2 * y));
  return m;
}

template <class Proc>
void BM_Retina(benchmark::State& st) {
  DataTable dt;
  Proc rp;
  VisRegionSpecBase* r = rp.AddRegion();
  r->name = "R";
  r->data_table = &dt;
  r->save_mode = VisRegionSpecBase::FIRST_ROW;
  r->threads.n_threads = ThreadArg(st);
  r->UpdateAfterEdit();
  rp.Init();
  float_Matrix pic = Picture200();
  rp.TransformImageData(&pic, nullptr, 0.1f, -0.05f, 0.9f, 0.03f);
  rp.FilterImageData();
  const long a0 = g_allocs.load();
  for (auto _ : st) {
    rp.TransformImageData(&pic, nullptr, 0.1f, -0.05f, 0.9f, 0.03f);
    rp.FilterImageData();
    benchmark::DoNotOptimize(dt.rows);
  }
  st.counters["allocs_per_image"] = (double)(g_allocs.load() - a0) / (double)st.iterations();
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK_TEMPLATE(BM_Retina, V1RetinaProc)->Name("retina/v1")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Retina, DoGRetinaProc)->Name("retina/dog")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime();

// the default V1 retina step's parts, on T threads: 0 transform, 1 simple (with k-WTA and
// polarity invariance), 2 square grouping, 3 complex, 4 table writes
void BM_V1Stage(benchmark::State& st) {
  DataTable dt;
  V1RetinaProc rp;
  auto* r = static_cast<V1RegionSpec*>(rp.AddRegion());
  r->name = "R";
  r->data_table = &dt;
  r->save_mode = VisRegionSpecBase::FIRST_ROW;
  r->threads.n_threads = st.range(1) > 0 ? (int)st.range(1) : AllThreads();
  r->UpdateAfterEdit();
  rp.Init();
  float_Matrix pic = Picture200();
  rp.TransformImageData(&pic, nullptr, 0.1f, -0.05f, 0.9f, 0.03f);
  rp.FilterImageData();
  r->cur_img_r = &rp.xform_image_r;
  r->wrap = true;
  for (auto _ : st) {
    switch (st.range(0)) {
      case 0: rp.TransformImageData(&pic, nullptr, 0.1f, -0.05f, 0.9f, 0.03f); break;
      case 1: r->V1SimpleFilter(); break;
      case 2: r->DoV1SquareGroup(); break;
      case 3: r->V1ComplexFilter(); break;
      default: r->V1COutputToTable(&dt, false); r->ImageToTable(&dt, r->cur_img_r, nullptr, false); break;
    }
    benchmark::DoNotOptimize(r->v1c_out_r.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_V1Stage)->Name("v1stage")->ArgNames({"stage", "threads"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 4}})->UseRealTime();

// ---- the Gabor bank and its simple-cell stage on a 512 x 512 grey image
constexpr int kBig = 512;

float_Matrix BigImage() {
  float_Matrix m;
  m.SetGeom(2, kBig, kBig);
  for (int y = 0; y < kBig; ++y)
    for (int x = 0; x < kBig; ++x)
      m.FastEl2d(x, y) = 0.5f + 0.5f * std::sin(0.21f * x + 0.13f * y) * std::cos(0.07f * (x - y)) +
                         0.1f * std::sin(0.011f * x * y);
  return m;
}

std::unique_ptr<V1RegionSpec> BigRegion(int threads, bool kwta) {
  auto sp = std::make_unique<V1RegionSpec>();
  sp->threads.n_threads = threads;
  sp->v1s_kwta.on = kwta;
  sp->input_size.retina_size.SetXY(kBig, kBig);
  sp->input_size.UpdateAfterEdit();
  sp->UpdateAfterEdit();
  sp->Init();
  sp->threads.InitAll();
  sp->wrap = true;
  return sp;
}

void BM_BigConvOurs(benchmark::State& st) {
  auto sp = BigRegion(ThreadArg(st), false);
  float_Matrix img = BigImage();
  sp->V1SimpleFilter_Static(&img, &sp->v1s_raw_r, &sp->v1s_out_r, &sp->v1s_adapt_r);
  const long a0 = g_allocs.load();
  for (auto _ : st) {
    sp->V1SimpleFilter_Static(&img, &sp->v1s_raw_r, &sp->v1s_out_r, &sp->v1s_adapt_r);
    benchmark::DoNotOptimize(sp->v1s_out_r.el[0]);
  }
  st.counters["allocs_per_image"] = (double)(g_allocs.load() - a0) / (double)st.iterations();
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_BigConvOurs)->Name("v1_512/conv/ours")->Arg(1)->Arg(4)->UseRealTime();

#ifdef CALVETRA_HAVE_OPENCV
void BM_BigConvFilter2D(benchmark::State& st) {
  auto sp = BigRegion(1, false);   // only for the kernels
  float_Matrix img = BigImage();
  RunFilter2D(st, *sp, img, kBig);
}
BENCHMARK(BM_BigConvFilter2D)->Name("v1_512/conv/filter2D")->Arg(1)->Arg(4)->UseRealTime();
#endif

// the whole simple-cell stage with its table columns (stage 0), or one part on one thread:
// 1 k-WTA with neighbour inhibition (on the given threads), 2 neighbour inhibition, 3 the
// table columns
void BM_BigSimple(benchmark::State& st) {
  const int part = (int)st.range(1);
  auto sp = BigRegion(part <= 1 ? ThreadArg(st) : 1, true);
  float_Matrix img = BigImage();
  DataTable dt;
  dt.EnforceRows(1);
  sp->cur_img_r = &img;
  sp->V1SimpleFilter();
  sp->V1SOutputToTable(&dt, false);
  sp->cur_in = &sp->v1s_raw_r;
  const long a0 = g_allocs.load();
  for (auto _ : st) {
    switch (part) {
      case 0: sp->V1SimpleFilter(); sp->V1SOutputToTable(&dt, false); break;
      case 1: sp->v1s_kwta.Compute_Inhib_Extra(sp->v1s_raw_r, sp->v1s_out_r, sp->v1s_gci, sp->v1s_nimax); break;
      case 2: sp->RunThreads(&V1RegionSpec::V1SimpleFilter_Static_neighinhib_thread); break;
      default: sp->V1SOutputToTable(&dt, false); break;
    }
    benchmark::DoNotOptimize(sp->v1s_out_r.el[0]);
  }
  st.counters["kwta_cycles"] = sp->v1s_kwta.cycle;
  st.counters["allocs_per_image"] = (double)(g_allocs.load() - a0) / (double)st.iterations();
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_BigSimple)->Name("v1_512/simple")->ArgNames({"threads", "part"})
    ->Args({1, 0})->Args({4, 0})->Args({1, 1})->Args({4, 1})->Args({1, 2})->Args({1, 3})->UseRealTime();

float_Matrix Grey144() { return TestImage(false); }

void BM_BlurOurs(benchmark::State& st) {
  const float_Matrix src = Grey144();
  float_Matrix img;
  for (auto _ : st) {
    img = src;
    taImageProc::Blur(img, 5);
    benchmark::DoNotOptimize(img.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_BlurOurs)->Name("blur/ours")->UseRealTime();

void BM_DoGOurs(benchmark::State& st) {
  DoGRegionSpec sp;
  sp.dog_specs_2.on = sp.dog_specs_3.on = false;
  sp.threads.n_threads = 1;
  sp.UpdateAfterEdit();
  sp.Init();
  float_Matrix img = Grey144();
  for (auto _ : st) {
    sp.DoGFilterImage(&img, &sp.dog_out_r);
    benchmark::DoNotOptimize(sp.dog_out_r.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_DoGOurs)->Name("dog/ours")->UseRealTime();

void BM_SampleRotScale(benchmark::State& st) {
  float_Matrix pic = Picture200(), out;
  for (auto _ : st) {
    taImageProc::SampleImageWindow_float(out, pic, 144, 144, 0.55f, 0.45f, 0.07f, 0.8f, taImageProc::WRAP);
    benchmark::DoNotOptimize(out.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_SampleRotScale)->Name("sample/rot_scale")->UseRealTime();

#ifdef CALVETRA_HAVE_OPENCV
void BM_BlurFilter2D(benchmark::State& st) {
  cv::setNumThreads(1);
  float_Matrix img = Grey144();
  cv::Mat src(144, 144, CV_32F, img.el), dst;
  const cv::Mat k = cv::Mat::ones(5, 5, CV_32F) / 25.0f;
  for (auto _ : st) {
    cv::filter2D(src, dst, CV_32F, k, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
  st.SetItemsProcessed(st.iterations());
  cv::setNumThreads(-1);
}
BENCHMARK(BM_BlurFilter2D)->Name("blur/filter2D")->UseRealTime();

void BM_DoGFilter2D(benchmark::State& st) {
  cv::setNumThreads(1);
  DoGRegionSpec sp;
  sp.UpdateAfterEdit();
  sp.Init();
  float_Matrix img = Grey144();
  cv::Mat src(144, 144, CV_32F, img.el), padded, dst;
  const int s = sp.dog_specs.size, h = s / 2;
  cv::Mat k(s, s, CV_32F, sp.dog_specs.net_filter.el);
  float_Matrix out;
  out.SetGeom(4, 1, 2, 18, 18);
  for (auto _ : st) {
    cv::copyMakeBorder(src, padded, h, h, h, h, cv::BORDER_WRAP);
    cv::filter2D(padded(cv::Rect(h, h, 144, 144)), dst, CV_32F, k, cv::Point(h, h), 0.0, cv::BORDER_CONSTANT);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 18; ++x) {
        const float r = dst.at<float>(8 * y, 8 * x) * sp.dog_specs.gain;
        out.FastEl4d(0, 0, x, y) = r > 0 ? r : 0;
        out.FastEl4d(0, 1, x, y) = r < 0 ? -r : 0;
      }
    benchmark::DoNotOptimize(out.el[0]);
  }
  st.SetItemsProcessed(st.iterations());
  cv::setNumThreads(-1);
}
BENCHMARK(BM_DoGFilter2D)->Name("dog/filter2D")->UseRealTime();
#endif

}  // namespace
