// A brain view over a whole-brain 1 mm test volume (182 x 218 x 182, 16-bit, every axial
// slice a texture) with a network of 10,000 units mapped to the voxels of four atlas areas:
// the full render of the view (slice textures, squares, value addresses) beside the floor
// of a bare loop that fills the same textures from the same volume; a slider change (a
// MINOR change: slice materials and square colours only); and the unit-value update after a
// trial. Texture memory is reported as a counter. No display is needed: the scene graph is
// built, not drawn.

#include <benchmark/benchmark.h>
#include <nifti1_io.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "BrainAtlasUtils.h"
#include "BrainView.h"
#include "BrainVolumeView.h"
#include "CalvetraGui.h"
#include "CalvetraRoot.h"
#include "Layer.h"
#include "Network.h"
#include "Network_Group.h"
#include "ProjectBase.h"
#include "NiftiReader.h"
#include "T3Panel.h"
#include "Unit.h"
#include "taBrainAtlas.h"
#include "taBrainAtlas_List.h"
#include "taMisc.h"

namespace {
// The volume has 182 x 218 x 182 = 7,221,032 voxels, and the network has 4 x 2500 = 10,000 units.
// The floor loop and the view both work from the one file written with these sizes.
constexpr int kNx = 182, kNy = 218, kNz = 182, kAreas = 4, kUnitsPerArea = 2500;

// The caller must pass exactly kNx * kNy * kNz values, because the copy below takes its length
// from v while the image buffer is sized from the dims.
void WriteVolume(const QString& path, const std::vector<std::int16_t>& v, float cal_max) {
  int dims[8] = {3, kNx, kNy, kNz, 1, 1, 1, 1};
  nifti_image* nim = nifti_make_new_nim(dims, DT_INT16, 1);
  std::memcpy(nim->data, v.data(), v.size() * 2);
  nim->cal_min = 0;
  nim->cal_max = cal_max;
  // With an identity sform, a voxel's indices are also its coordinates in mm.
  nim->sform_code = 1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) nim->sto_xyz.m[r][c] = r == c ? 1.0f : 0.0f;
  nim->nifti_type = NIFTI_FTYPE_NIFTI1_1;
  nifti_set_filenames(nim, path.toStdString().c_str(), 0, 1);
  nifti_image_write(nim);
  nifti_image_free(nim);
}

// The constructor works in order: files on disk first, then the atlas that names the label volume,
// then a project with the network, and the view last, once the units are built.
struct Setup {
  QTemporaryDir dir;
  taBrainAtlas_List atlases;
  Network* net = nullptr;
  BrainView* bv = nullptr;
  Setup() {
    taMisc::app_dir = taString(dir.path().toStdString());
    QDir(dir.path()).mkpath("data/standard");
    const std::size_t n = std::size_t(kNx) * kNy * kNz;
    std::vector<std::int16_t> brain(n, 0), labels(n, 0);
    for (int z = 0; z < kNz; ++z)
      for (int y = 0; y < kNy; ++y)
        for (int x = 0; x < kNx; ++x) {
          // An ellipsoid centred on voxel (91, 109, 91) with half-axes of 78, 100 and 75 voxels
          // stands in for the head; r2 < 1 is inside it, and voxels outside stay 0.
          const float dx = (x - 91) / 78.0f, dy = (y - 109) / 100.0f, dz = (z - 91) / 75.0f;
          const float r2 = dx * dx + dy * dy + dz * dz;
          // x runs fastest, then y, then z, the order in which NIfTI stores its voxels.
          const std::size_t i = x + std::size_t(kNx) * (y + std::size_t(kNy) * z);
          // The core gets a flat 3000 and the shell a pattern from 6000 to 7499. For example, x =
          // 91, y = 10, z = 91 gives r2 of about 0.98 and 6000 + (637 + 30) % 1500 = 6667.
          if (r2 < 1) brain[i] = std::int16_t(r2 < 0.35f ? 3000 : 6000 + (x * 7 + y * 3) % 1500);
          // Each area is a cube of 20 x 20 x 20 = 8000 voxels, more than its 2500 units. The x
          // ranges are 40-59, 68-87, 96-115 and 124-143, so no voxel falls in two areas; 0 means
          // no area.
          for (int a = 0; a < kAreas; ++a)
            if (x >= 40 + 28 * a && x < 60 + 28 * a && y >= 80 && y < 100 && z >= 80 && z < 100) labels[i] = std::int16_t(a + 1);
        }
    WriteVolume(QString::fromStdString(BrainView::DefaultDataName().str()), brain, 8000);
    WriteVolume(dir.filePath("lab_1mm.nii"), labels, 0);
    QString xml = "<?xml version='1.0' encoding='UTF-8'?>\n<atlas version=\"1.0\"><header><name>Bench</name>"
                  "<images><imagefile>/lab_1mm.nii</imagefile></images></header><data>\n";
    // arg() replaces every %1 in the string, so the index, the gyrus and the area all carry a + 1,
    // the same number as the voxels of that area.
    for (int a = 0; a < kAreas; ++a)
      xml += QString("<label index=\"%1\" x=\"0\" y=\"0\" z=\"0\">Left Cerebrum/Lobe/Gyrus %1/Gray Matter/Area %1</label>\n").arg(a + 1);
    xml += "</data></atlas>\n";
    QFile f(dir.filePath("bench.xml"));
    f.open(QIODevice::WriteOnly);
    f.write(xml.toUtf8());
    f.close();
    auto* atlas = new taBrainAtlas(BrainAtlasUtils::ParseAtlasHeader(dir.filePath("bench.xml")));
    atlases.Add(atlas);
    // a brain view's frame belongs to a project, as in the window
    auto* root = new CalvetraRoot;
    taBase::Ref(root);
    tabMisc::root = root;
    auto* prj = static_cast<ProjectBase*>(root->projects.New(1));
    net = static_cast<Network*>(prj->networks.New(1, Network::StatTypeDef()));
    net->SetName("Bench");
    net->brain_atlas = atlas;
    for (int a = 0; a < kAreas; ++a) {
      Layer* lay = net->layers.New(1, Layer::StatTypeDef());
      lay->SetName(taString("Area") + taString(a + 1));
      lay->un_geom.x = 50;
      lay->un_geom.y = kUnitsPerArea / 50;
      // This has to stay a piece of the label text written to the XML above: "Gyrus 1/" occurs in
      // "Left Cerebrum/Lobe/Gyrus 1/Gray Matter/Area 1".
      lay->brain_area = taString("Gyrus ") + taString(a + 1) + "/";
      lay->UpdateAfterEdit();
    }
    net->Build();
    bv = net->NewBrainView();
  }
};
// Built on the first call, which comes from a running benchmark and so after main has made the
// application; all benchmarks then share the same view and network.
Setup& S() {
  static Setup* s = new Setup;
  return *s;
}

void BM_BrainTextureFloor_BareFillLoop(benchmark::State& st) {
  S();   // the volume
  NiftiReader r(BrainView::DefaultDataName());
  const std::size_t n = r.SliceSize(BrainView::AXIAL);
  std::vector<std::int16_t> slice(n);
  const std::int64_t lo = 0, hi = 8000;
  std::size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    // The textures are all held until the volume is done, so a pass has the whole set in memory at
    // once; allocating and freeing them is part of the measured time.
    std::vector<unsigned char*> tex(kNz);
    for (int s = 0; s < kNz; ++s) {
      // The reader counts slices from 1, the loop from 0.
      r.CopySlice(BrainView::AXIAL, s + 1, slice.data());
      auto* px = static_cast<unsigned char*>(std::malloc(2 * n));
      for (std::size_t i = 0; i < n; ++i) {
        // The cast reads the voxel as unsigned, so a stored -1 would become 65535 and be clamped
        // to hi.
        const std::int64_t v = std::uint16_t(slice[i]);
        const std::int64_t c = v > hi ? hi : v < lo ? lo : v;
        // Two bytes per pixel, grey and then opacity. A voxel of 3000 gives 3000 * 255 / 8000 = 95
        // and is opaque; a voxel of 0 is fully transparent.
        px[2 * i] = v ? (unsigned char)((c - lo) * 255 / (hi - lo)) : 0;
        px[2 * i + 1] = v ? 255 : 0;
      }
      tex[s] = px;
      bytes += 2 * n;
    }
    benchmark::DoNotOptimize(tex.data());
    for (unsigned char* p : tex) std::free(p);
  }
  st.counters["texture_MB"] = bytes / 1048576.0;
}
BENCHMARK(BM_BrainTextureFloor_BareFillLoop)->Unit(benchmark::kMillisecond);

void BM_BrainViewFullRender_WholeBrain(benchmark::State& st) {
  BrainView* bv = S().bv;
  if (!bv || !bv->volumeView()) {
    st.SkipWithError("no brain view could be made");
    return;
  }
  for (auto _ : st) bv->Render();
  st.counters["texture_MB"] = bv->volumeView()->textureBytes() / 1048576.0;
  st.counters["units"] = (double)bv->volumeView()->unit_rows.size();
}
BENCHMARK(BM_BrainViewFullRender_WholeBrain)->Unit(benchmark::kMillisecond);

void BM_BrainViewMinorChange_SliceSlider(benchmark::State& st) {
  BrainView* bv = S().bv;
  if (!bv || !bv->volumeView()) {
    st.SkipWithError("no brain view could be made");
    return;
  }
  // A full render before timing keeps the first build of the scene out of the slider's figure.
  bv->Render();
  int k = 0;
  for (auto _ : st) {
    // The start runs from 1 to 150 and then wraps to 1, so each pass differs from the one before
    // it.
    bv->SetSliceStart(1 + (k++ % 150));
    bv->AsyncRenderUpdate();
  }
}
BENCHMARK(BM_BrainViewMinorChange_SliceSlider)->Unit(benchmark::kMillisecond);

void BM_BrainViewUnitValues_10kUnits(benchmark::State& st) {
  BrainView* bv = S().bv;
  if (!bv || !bv->volumeView()) {
    st.SkipWithError("no brain view could be made");
    return;
  }
  bv->Render();
  Network* net = S().net;
  int k = 0;
  for (auto _ : st) {
    const float ph = 0.1f * k++;
    // Index 0 is left out. The phase moves by 0.1 per pass, so the activations change each time:
    // unit 1 gets sin(0.01), then sin(0.11). Computing the sines is within the measured time.
    for (int i = 1; i < net->units_flat.size; ++i) net->UnFmIdx(i)->act = std::sin(ph + 0.01f * i);
    net->UpdateAllViews();
  }
  st.counters["units"] = (double)bv->volumeView()->unit_rows.size();
  st.counters["updates_per_s"] = benchmark::Counter((double)st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrainViewUnitValues_10kUnits)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  taMisc::app_name = "calvetra7";
  QApplication app(argc, argv);   // a brain view draws only in an application with a display
  // The application object has to exist before widgets are made; the benchmarks make theirs only
  // once they run.
  CalvetraGui::Install();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
