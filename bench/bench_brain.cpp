// Brain atlases on a whole-brain 1 mm label volume (182 x 218 x 182, 16-bit, ten areas of
// 20^3 voxels): the start-up scan of 20 atlas files, the voxels of one area, and the voxel
// assignment of a network of 10 layers in 10 areas, beside the floor of one read of the
// volume and one scan of its voxels.

#include <benchmark/benchmark.h>
#include <nifti1_io.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "BrainAtlasInfo.h"
#include "FSLBrainAtlas.h"
#include "Layer.h"
#include "Network.h"
#include "NiftiReader.h"
#include "taBrainAtlas.h"
#include "taBrainAtlas_List.h"
#include "Voxel.h"
#include "Voxel_List.h"
#include "taMisc.h"

namespace {
constexpr int kNx = 182, kNy = 218, kNz = 182, kAreas = 10;

struct BrainFiles {
  QTemporaryDir dir;
  QString folder, xml, vol;
  BrainFiles() {
    QDir(dir.path()).mkpath("data/atlases");
    folder = dir.filePath("data/atlases");
    vol = folder + "/bench_1mm.nii";
    int dims[8] = {3, kNx, kNy, kNz, 1, 1, 1, 1};
    nifti_image* nim = nifti_make_new_nim(dims, DT_INT16, 1);
    auto* d = static_cast<std::int16_t*>(nim->data);
    for (int a = 0; a < kAreas; ++a) {
      const int x0 = 10 + 16 * a, y0 = 60 + 8 * a, z0 = 60;
      for (int z = z0; z < z0 + 20; ++z)
        for (int y = y0; y < y0 + 20; ++y)
          for (int x = x0; x < x0 + 20 && x < kNx; ++x) d[x + kNx * (y + kNy * z)] = std::int16_t(a + 1);
    }
    nim->sform_code = 1;
    nim->sto_xyz.m[0][0] = -1; nim->sto_xyz.m[1][1] = 1; nim->sto_xyz.m[2][2] = 1;
    nim->sto_xyz.m[0][3] = 90; nim->sto_xyz.m[1][3] = -126; nim->sto_xyz.m[2][3] = -72;
    nim->nifti_type = NIFTI_FTYPE_NIFTI1_1;
    nifti_set_filenames(nim, vol.toStdString().c_str(), 0, 1);
    nifti_image_write(nim);
    nifti_image_free(nim);
    QString labels;
    for (int a = 0; a < kAreas; ++a)
      labels += QString("  <label index=\"%1\" x=\"0\" y=\"0\" z=\"0\" color=\"#ff0000\">Area%1/Lobe/G/T/C</label>\n").arg(a + 1);
    for (int i = 0; i < 20; ++i) {
      QFile f(folder + QString("/atlas%1.xml").arg(i));
      f.open(QIODevice::WriteOnly | QIODevice::Text);
      f.write(("<?xml version='1.0' encoding='UTF-8'?>\n<atlas version=\"1.0\"><header><name>Bench " +
               QString::number(i) + "</name><images><imagefile>/bench_1mm.nii</imagefile></images></header><data>\n" +
               labels + "</data></atlas>\n").toUtf8());
    }
    xml = folder + "/atlas0.xml";
  }
};
BrainFiles& Files() {
  static BrainFiles f;
  return f;
}
}  // namespace

// the floor: one read of the volume and one scan of every voxel
static void BM_BrainVolumeReadScan(benchmark::State& st) {
  const std::string vol = Files().vol.toStdString();
  for (auto _ : st) {
    NiftiReader r(vol);
    std::size_t hits = 0;
    r.ForEachValue([&](std::size_t, std::int64_t v) { hits += v == 3; });
    benchmark::DoNotOptimize(hits);
  }
  st.SetItemsProcessed(st.iterations() * std::int64_t(kNx) * kNy * kNz);
}
BENCHMARK(BM_BrainVolumeReadScan)->Unit(benchmark::kMillisecond);

static void BM_BrainAtlasStartupScan20(benchmark::State& st) {
  const taString app = taMisc::app_dir, user = taMisc::user_dir;
  taMisc::app_dir = Files().dir.path().toStdString();
  taMisc::user_dir = "";
  taBrainAtlas_List list;
  for (auto _ : st) list.LoadAtlases();
  if (list.size != 20) st.SkipWithError("the scan did not list 20 atlases");
  taMisc::app_dir = app;
  taMisc::user_dir = user;
}
BENCHMARK(BM_BrainAtlasStartupScan20)->Unit(benchmark::kMillisecond);

// one area of a warm atlas: the volume is kept until its file changes
static void BM_BrainVoxelCoordinatesPerArea(benchmark::State& st) {
  FSLBrainAtlas atlas(Files().xml);
  atlas.VoxelCoordinates("Area3/");
  for (auto _ : st) benchmark::DoNotOptimize(atlas.VoxelCoordinates("Area3/").size());
}
BENCHMARK(BM_BrainVoxelCoordinatesPerArea)->Unit(benchmark::kMillisecond);

// 10 layers of 100 units in 10 areas (8000 voxel records each): from a fresh atlas object
// (one read of the volume and one scan for all areas), or a warm one (the scan only)
static void BM_BrainAssignVoxels10Areas(benchmark::State& st) {
  const bool warm = st.range(0) != 0;
  auto* net = new Network;
  taBase::Ref(net);
  for (int i = 0; i < kAreas; ++i) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->un_geom.x = 10;
    lay->un_geom.y = 10;
    lay->brain_area = ("Area" + std::to_string(i + 1) + "/").c_str();
    lay->UpdateAfterEdit();
  }
  net->BuildUnits();
  BrainAtlasInfo info;
  info.name = "Bench";
  info.atlas_filename = Files().xml;
  taBrainAtlas_List warm_list;
  if (warm) {
    warm_list.Add(new taBrainAtlas(info));
    net->brain_atlas = warm_list.SafeEl(0);
    net->AssignVoxels();
  }
  for (auto _ : st) {
    if (warm) {
      net->AssignVoxels();
      continue;
    }
    st.PauseTiming();
    taBrainAtlas_List list;
    list.Add(new taBrainAtlas(info));
    net->brain_atlas = list.SafeEl(0);
    st.ResumeTiming();
    net->AssignVoxels();
    st.PauseTiming();
    net->brain_atlas = nullptr;
    st.ResumeTiming();
  }
  net->brain_atlas = nullptr;
  taBase::unRefDone(net);
}
BENCHMARK(BM_BrainAssignVoxels10Areas)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// the voxel records alone: 80000 made into the units' lists and dropped again, as an
// assignment does
static void BM_BrainVoxelRecords80k(benchmark::State& st) {
  Voxel_List lists[100];
  for (auto _ : st) {
    for (auto& l : lists) {
      l.Reset();
      for (int i = 0; i < 800; ++i) {
        auto* vx = new Voxel;
        vx->coord.SetXYZ(float(i), 0.0f, 0.0f);
        l.Add(vx);
      }
    }
  }
}
BENCHMARK(BM_BrainVoxelRecords80k)->Unit(benchmark::kMillisecond);
