// Atlas files through FSLBrainAtlas: the input is the atlas XML, read in a folder of its own
// that holds a small label volume (labels_1mm.nii, values 0 .. 5), with a second volume and a
// link out of the folder beside it, so that references inside and outside are both reached.
// A volume outside the folder must never be read: it is 6 voxels wide where those inside are
// 3, so a voxel coordinate past x = 2 is a finding.
#include "FSLBrainAtlas.h"
#include "FuzzEnv.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nifti1_io.h>
#include <string>
#include <unistd.h>

namespace {
void WriteVolume(const std::string& path, short value_base, int nx = 3) {
  int dims[8] = {3, nx, nx == 3 ? 2 : 1, nx == 3 ? 2 : 1, 1, 1, 1, 1};
  nifti_image* nim = nifti_make_new_nim(dims, DT_INT16, 1);
  for (size_t i = 0; i < nim->nvox; ++i) static_cast<short*>(nim->data)[i] = short(value_base + short(i % 6));
  nim->sform_code = 1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) nim->sto_xyz.m[r][c] = r == c ? 1.0f : 0.0f;
  nim->nifti_type = NIFTI_FTYPE_NIFTI1_1;
  nifti_set_filenames(nim, path.c_str(), 0, 1);
  nifti_image_write(nim);
  nifti_image_free(nim);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  namespace fs = std::filesystem;
  static const fs::path top = fs::temp_directory_path() / ("fuzz_atlas_" + std::to_string(::getpid()));
  static const fs::path folder = top / "atlases";
  static bool made = false;
  if (!made) {
    made = true;
    fs::create_directories(folder);
    fs::create_directories(top / "outside");
    WriteVolume((folder / "labels_1mm.nii").string(), 0);
    WriteVolume((folder / "other_1mm.nii.gz").string(), 0);
    // the outside volume: 6 x 1 x 1 voxels, the last three of the labels 0, 1 and 2
    WriteVolume((top / "outside" / "secret_1mm.nii").string(), -3, 6);
    std::error_code ec;
    fs::create_symlink(top / "outside" / "secret_1mm.nii", folder / "link_1mm.nii", ec);
    fs::create_directory_symlink(top / "outside", folder / "sub", ec);
  }
  const fs::path xml = folder / "atlas.xml";
  if (FILE* f = std::fopen(xml.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  FSLBrainAtlas atlas(QString::fromStdString(xml.string()));
  QString why;
  atlas.CheckVolume(why);   // as LoadAtlas does
  atlas.Labels(".*");
  for (const taVector3f& v : atlas.VoxelCoordinates(".*"))
    if (v.x > 2.5f) std::abort();   // a voxel of the outside volume
  return 0;
}
