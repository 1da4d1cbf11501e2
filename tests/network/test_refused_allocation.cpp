// Small files that declare a large geometry, read under a small memory limit: each reader of
// outside input gives false and a message when the memory for what it converts is refused,
// never a store through a matrix that could not be made.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "NiftiReader.h"
#include "float_Matrix.h"
#include "taImage.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taSound.h"

#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <nifti1_io.h>
#include <zlib.h>

namespace {
struct MemLimit {
  int prev = taMisc::max_alloc_mb;
  explicit MemLimit(int mb) { taMisc::max_alloc_mb = mb; }
  ~MemLimit() { taMisc::max_alloc_mb = prev; }
};

// a one-colour PNG: a few KB on disk for any size
std::string Png(const QTemporaryDir& dir, int w, int h) {
  const std::string p = dir.filePath(QString("solid_%1x%2.png").arg(w).arg(h)).toStdString();
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(10, 200, 30));
  EXPECT_TRUE(img.save(QString::fromStdString(p)));
  return p;
}

// a gzip NIfTI header claiming nx^3 32-bit voxels, with no voxels after it
std::string ClaimingNifti(const QTemporaryDir& dir, int nx) {
  int dims[8] = {3, 1, 1, 1, 1, 1, 1, 1};
  nifti_image* nim = nifti_make_new_nim(dims, DT_INT32, 0);
  nifti_1_header h = nifti_convert_nim2nhdr(nim);
  nifti_image_free(nim);
  h.dim[1] = h.dim[2] = h.dim[3] = short(nx);
  std::memcpy(h.magic, "n+1", 4);
  h.vox_offset = 352;
  const std::string p = dir.filePath("claims.nii.gz").toStdString();
  gzFile gz = gzopen(p.c_str(), "wb");
  gzwrite(gz, &h, sizeof h);
  const char ext[4] = {0, 0, 0, 0};
  gzwrite(gz, ext, 4);
  gzclose(gz);
  return p;
}
}  // namespace

TEST(RefusedAllocation, ReadersOfOutsideInputReportAndGiveFalse) {
  QTemporaryDir dir;
  const std::string png_mid = Png(dir, 1200, 1200), png_big = Png(dir, 2000, 2000);
  const std::string wav = dir.filePath("long.wav").toStdString();
  {
    taSound s;
    ASSERT_TRUE(s.InitBuffer(1000000, 8000, 2, 16));
    ASSERT_TRUE(s.SaveSound(wav));
  }
  const std::string csv = dir.filePath("rows.csv").toStdString();
  {
    std::ofstream f(csv);
    f << "a\n";
    for (int i = 0; i < 400000; ++i) f << "1\n";
  }
  const std::string nii = ClaimingNifti(dir, 512);
  struct Case {
    const char* what;
    int limit_mb;
    std::function<bool()> read;
  } cases[] = {
      // 5.5 MB of pixels load; their 17 MB colour matrix does not fit
      {"image to an rgb matrix", 8, [&] {
         taImage im;
         float_Matrix m;
         return im.LoadImage(png_mid) && im.ImageToMatrix_grey(m) && im.ImageToMatrix_rgb(m);
       }},
      {"image whose pixels pass the limit", 8, [&] {
         taImage im;
         return im.LoadImage(png_big);
       }},
      {"image cell into a table", 8, [&] {
         taImage im;
         DataTable dt;
         dt.NewColMatrix(taBase::VT_FLOAT, "img", 3, 1, 1, 3);
         dt.AddRows(1);
         return im.LoadImage(png_mid) && im.ImageToDataCell(&dt, Variant("img"), 0);
       }},
      {"sound to a matrix", 6, [&] {
         taSound s;
         float_Matrix m;
         return s.LoadSound(wav) && s.SoundToMatrix(&m, -1);
       }},
      {"csv rows", 1, [&] {
         DataTable dt;
         return dt.ImportData(csv, true, DataTable::COMMA);
       }},
      {"volume", 64, [&] { return NiftiReader(nii).IsValid(); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemLimit lim(c.limit_mb);
    taMsgCapture cap;
    EXPECT_FALSE(c.read());
    EXPECT_GE(cap.errors() + cap.warnings(), 1);
    if (std::string(c.what) == "volume") {
      EXPECT_TRUE(cap.Contains("memory limit")) << cap.Last(1);
    }
  }
}
