// NiftiReader on volumes the tests write, and against nibabel on those and its sample images.

#include <QProcess>
#include <zlib.h>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "NiftiReader.h"
#include "brain_fixture.h"
#include "taMsgSink.h"

using namespace brain_test;

namespace {
// 4 x 3 x 2 volume whose voxel value is its flat index
std::vector<std::int16_t> Ramp(int n) {
  std::vector<std::int16_t> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}
}  // namespace

TEST(NiftiReader, MissingFileWarnsOnceNamingThePath) {
  taMsgCapture cap;
  NiftiReader r("/no/such/dir/vol_1mm.nii");
  EXPECT_FALSE(r.IsValid());
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("Failed to load NIfTI file:"));
  EXPECT_TRUE(cap.Contains("/no/such/dir/vol_1mm.nii"));
  EXPECT_EQ(r.IndexToWorld(taVector3f(1, 2, 3)), taVector3f(0, 0, 0));
}

TEST(NiftiReader, IndexToWorldAndBackForAxisAlignedVolumes) {
  QTemporaryDir dir;
  Sform s;
  const float m[3][4] = {{-1, 0, 0, 90}, {0, 1, 0, -126}, {0, 0, 1, -72}};
  std::memcpy(s.m, m, sizeof m);
  WriteNifti(dir.filePath("v.nii"), 4, 3, 2, DT_INT16, Ramp(24), s);
  NiftiReader r(dir.filePath("v.nii").toStdString());
  ASSERT_TRUE(r.IsValid());
  EXPECT_EQ(r.Dimensions(), taVector3i(4, 3, 2));
  EXPECT_EQ(r.IndexToWorld(taVector3f(0, 0, 0)), taVector3f(90, -126, -72));
  EXPECT_EQ(r.IndexToWorld(taVector3f(3, 2, 1)), taVector3f(87, -124, -71));
  for (const taVector3f& v : {taVector3f(0, 0, 0), taVector3f(3, 2, 1), taVector3f(1.5f, 0.25f, 1)})
    EXPECT_EQ(r.WorldToIndex(r.IndexToWorld(v)), v);
}

TEST(NiftiReader, SlicesHaveTheShapeOfTheirPlaneAndRefuseOutOfRange) {
  QTemporaryDir dir;
  WriteNifti(dir.filePath("v.nii"), 4, 3, 2, DT_INT16, Ramp(24));
  NiftiReader r(dir.filePath("v.nii").toStdString());
  ASSERT_TRUE(r.IsValid());
  std::vector<std::int16_t> out(12, -1);
  // axial: slice 2 is the second block of nx*ny voxels, the last one
  ASSERT_TRUE(r.CopySlice(0, 2, out.data()));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], 12 + i);
  EXPECT_FALSE(r.CopySlice(0, 3, out.data()));
  EXPECT_FALSE(r.CopySlice(0, 0, out.data()));
  // coronal y = 1: nz rows of nx, row z at z*nx
  ASSERT_EQ(r.SliceSize(2), 8u);
  ASSERT_TRUE(r.CopySlice(2, 2, out.data()));
  for (int z = 0; z < 2; ++z)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out[z * 4 + x], x + 4 * (1 + 3 * z));
  EXPECT_FALSE(r.CopySlice(2, 4, out.data()));
  // sagittal x = 3: nz rows of ny, voxel (y, z) at z*ny + y
  ASSERT_EQ(r.SliceSize(1), 6u);
  ASSERT_TRUE(r.CopySlice(1, 4, out.data()));
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(out[z * 3 + y], 3 + 4 * (y + 3 * z));
  EXPECT_FALSE(r.CopySlice(1, 5, out.data()));
}

TEST(NiftiReader, WiderAndNarrowerVoxelsConvertOrAreRefused) {
  QTemporaryDir dir;
  taMsgCapture cap;
  // 8-bit labels convert to 16 bits
  WriteNifti(dir.filePath("u8.nii"), 2, 1, 1, DT_UINT8, std::vector<std::uint8_t>{7, 200});
  NiftiReader u8(dir.filePath("u8.nii").toStdString());
  ASSERT_TRUE(u8.IsValid());
  ASSERT_NE(u8.Data(), nullptr);
  EXPECT_EQ(u8.Data()[1], 200);
  // 32-bit values that fit convert; the slice copy moves 2 bytes per voxel
  WriteNifti(dir.filePath("i32.nii"), 2, 2, 1, DT_INT32, std::vector<std::int32_t>{1, -2, 3, 30000});
  NiftiReader i32(dir.filePath("i32.nii").toStdString());
  std::vector<std::int16_t> sl(5, 99);
  ASSERT_TRUE(i32.CopySlice(0, 1, sl.data()));
  EXPECT_EQ(sl, (std::vector<std::int16_t>{1, -2, 3, 30000, 99}));
  EXPECT_EQ(cap.warnings(), 0);
  // 16-bit unsigned above 32767: label queries keep the value, slices are not offered
  WriteNifti(dir.filePath("u16.nii"), 2, 1, 1, DT_UINT16, std::vector<std::uint16_t>{40000, 1});
  NiftiReader u16(dir.filePath("u16.nii").toStdString());
  ASSERT_TRUE(u16.IsValid());
  EXPECT_EQ(u16.Value(0), 40000);
  EXPECT_EQ(u16.Data(), nullptr);
  EXPECT_FALSE(u16.CopySlice(0, 1, sl.data()));
  EXPECT_EQ(cap.warnings(), 1);
  // floats are refused
  WriteNifti(dir.filePath("f.nii"), 2, 1, 1, DT_FLOAT32, std::vector<float>{0.5f, 1});
  NiftiReader f(dir.filePath("f.nii").toStdString());
  EXPECT_FALSE(f.IsValid());
  EXPECT_TRUE(cap.Last(1).contains("not an integer type"));
}

TEST(NiftiReader, HeaderPromisingMoreDataThanTheFileHoldsIsRefusedBeforeReading) {
  QTemporaryDir dir;
  WriteNifti(dir.filePath("t.nii"), 8, 8, 8, DT_INT16, std::vector<std::int16_t>(512, 1));
  QFile::resize(dir.filePath("t.nii"), 352 + 100);
  // a header claiming a huge grid: the file is the same small one
  QFile f(dir.filePath("big.nii"));
  {
    QFile src(dir.filePath("t.nii"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    QByteArray b = src.readAll();
    std::int16_t dim[4] = {3, 30000, 30000, 30000};
    b.replace(40, int(sizeof dim), QByteArray(reinterpret_cast<const char*>(dim), int(sizeof dim)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  f.close();
  taMsgCapture cap;
  NiftiReader t(dir.filePath("t.nii").toStdString());
  EXPECT_FALSE(t.IsValid());
  EXPECT_TRUE(cap.Last(1).contains("fewer bytes"));
  NiftiReader big(dir.filePath("big.nii").toStdString());
  EXPECT_FALSE(big.IsValid());
  EXPECT_EQ(cap.warnings(), 2);
}

namespace {
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}
// the bytes as a plain file, or gzip-compressed when the name ends in ".gz"
void WriteBytes(const QString& path, const QByteArray& b) {
  if (path.endsWith(".gz")) {
    gzFile gz = gzopen(path.toStdString().c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    if (!b.isEmpty()) gzwrite(gz, b.constData(), unsigned(b.size()));
    gzclose(gz);
  } else {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
}
// the bytes written as path and read: refused with the message says, or (says null) read
// with the value want at the voxel last
void ExpectGzipCase(const QString& path, const QByteArray& bytes, const char* says, std::size_t last, std::int64_t want) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  taMsgCapture cap;
  NiftiReader r(path.toStdString());
  EXPECT_EQ(r.IsValid(), says == nullptr) << cap.Last(1);
  if (says) {
    EXPECT_TRUE(cap.Last(1).contains(says)) << cap.Last(1);
  } else {
    EXPECT_EQ(r.Value(last), want);
  }
}
template <class T>
void Poke(QByteArray& b, int at, T v) {
  b.replace(at, int(sizeof v), QByteArray(reinterpret_cast<const char*>(&v), int(sizeof v)));
}
}  // namespace

// A file that holds fewer voxel bytes than its header needs is refused, compressed or not, and
// a compressed one before anything like its claimed size is taken.
TEST(NiftiReader, ShortFilesAreRefusedPlainOrCompressed) {
  QTemporaryDir dir;
  WriteNifti(dir.filePath("full.nii"), 8, 8, 8, DT_INT16, std::vector<std::int16_t>(512, 3));
  const QByteArray full = ReadAll(dir.filePath("full.nii"));
  ASSERT_EQ(full.size(), 352 + 1024);
  struct Case { int voxels_held; bool ok; } cases[] = {{256, false}, {0, false}, {512, true}};
  for (const char* ext : {".nii", ".nii.gz"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ext) + " holding " + std::to_string(c.voxels_held) + " of 512 voxels");
      const QString path = dir.filePath(QString("v%1%2").arg(c.voxels_held).arg(ext));
      WriteBytes(path, full.left(352 + 2 * c.voxels_held));
      taMsgCapture cap;
      NiftiReader r(path.toStdString());
      EXPECT_EQ(r.IsValid(), c.ok);
      if (c.ok) {
        EXPECT_EQ(r.Value(511), 3);
      } else {
        EXPECT_TRUE(cap.Last(1).contains("fewer bytes than its header needs (" + taString(352 + 2 * c.voxels_held) +
                                         " of 1376)")) << cap.Last(1);
      }
    }
  }
  // 1 KB of gzip claiming 1024^3 32-bit voxels (4 GB): refused on what the data hold
  QByteArray huge = full;
  Poke<std::int16_t>(huge, 40 + 2, 1024);
  Poke<std::int16_t>(huge, 40 + 4, 1024);
  Poke<std::int16_t>(huge, 40 + 6, 1024);
  Poke<std::int16_t>(huge, 70, DT_INT32);
  Poke<std::int16_t>(huge, 72, 32);
  WriteBytes(dir.filePath("huge.nii.gz"), huge);
  taMsgCapture cap;
  NiftiReader r(dir.filePath("huge.nii.gz").toStdString());
  EXPECT_FALSE(r.IsValid());
  EXPECT_TRUE(cap.Last(1).contains("decompressed data hold fewer bytes than its header needs (1376 of 4294967648)"))
      << cap.Last(1);
}

// A gzipped volume is taken only when its stream ends as gzip says, with the CRC and length
// of its trailer checked: a trailer cut off, a CRC or length that does not match, or data
// going on past the voxels its header needs are refused; the whole stream reads.
TEST(NiftiReader, GzipVolumesAreCheckedToTheirTrailer) {
  QTemporaryDir dir;
  WriteNifti(dir.filePath("full.nii"), 8, 8, 8, DT_INT16, Ramp(512));
  const QByteArray full = ReadAll(dir.filePath("full.nii"));
  WriteBytes(dir.filePath("full.nii.gz"), full);
  const QByteArray gz = ReadAll(dir.filePath("full.nii.gz"));
  // the same voxels under a header that needs one slice fewer: a stream that goes on
  QByteArray longer = full;
  Poke<std::int16_t>(longer, 40 + 6, 7);
  WriteBytes(dir.filePath("longer.nii.gz"), longer);
  const QByteArray longer_gz = ReadAll(dir.filePath("longer.nii.gz"));
  auto flip = [](QByteArray b, int from_end) {
    b[b.size() - from_end] = char(b[b.size() - from_end] ^ 0x5a);
    return b;
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* says;   // null: read
  } cases[] = {
      {"the whole stream", gz, nullptr},
      {"the trailer cut off", gz.left(gz.size() - 8), "the gzip stream is cut short, without its trailer (CRC and length)"},
      {"the length cut off", gz.left(gz.size() - 4), "the gzip stream is cut short"},
      {"the stream cut in its voxels", gz.left(gz.size() / 2), "the gzip stream is cut short"},
      {"a wrong CRC", flip(gz, 8), "its compressed data is damaged"},
      {"a wrong length", flip(gz, 2), "its compressed data is damaged"},
      {"a stream past the voxels, its trailer cut off", longer_gz.left(longer_gz.size() - 8), "the gzip stream is cut short"},
      {"a stream past the voxels, a wrong CRC", flip(longer_gz, 8), "its compressed data is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectGzipCase(dir.filePath("case.nii.gz"), c.bytes, c.says, 511, 511);
  }
}

// The trailer is checked whatever the volume's size: a stream whose voxels end a large read is
// cut short as surely as a small one (the last 1, 4 or 8 bytes), and one damaged in its CRC too.
TEST(NiftiReader, GzipTrailerIsCheckedAtEverySize) {
  QTemporaryDir dir;
  struct Size { int nx, ny, nz; } sizes[] = {{8, 8, 8}, {64, 64, 32}, {182, 218, 182}};
  for (const Size& sz : sizes) {
    const int n = sz.nx * sz.ny * sz.nz;
    std::vector<std::int16_t> vals(n);
    for (int i = 0; i < n; ++i) vals[i] = std::int16_t(i % 30011);
    WriteNifti(dir.filePath("full.nii"), sz.nx, sz.ny, sz.nz, DT_INT16, vals);
    WriteBytes(dir.filePath("full.nii.gz"), ReadAll(dir.filePath("full.nii")));
    const QByteArray gz = ReadAll(dir.filePath("full.nii.gz"));
    QByteArray bad_crc = gz;
    bad_crc[bad_crc.size() - 8] = char(bad_crc[bad_crc.size() - 8] ^ 0x5a);
    struct Case {
      const char* what;
      QByteArray bytes;
      const char* says;   // null: read
    } cases[] = {
        {"whole", gz, nullptr},
        {"its last byte cut", gz.left(gz.size() - 1), "the gzip stream is cut short"},
        {"its length cut", gz.left(gz.size() - 4), "the gzip stream is cut short"},
        {"its trailer cut", gz.left(gz.size() - 8), "the gzip stream is cut short"},
        {"a wrong CRC", bad_crc, "its compressed data is damaged"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(sz.nx) + "x" + std::to_string(sz.ny) + "x" + std::to_string(sz.nz) + ", " + c.what);
      ExpectGzipCase(dir.filePath("case.nii.gz"), c.bytes, c.says, std::size_t(n - 1), (n - 1) % 30011);
    }
  }
}

// Each header refusal names its reason, not only the file.
TEST(NiftiReader, RefusalsNameTheirReason) {
  QTemporaryDir dir;
  WriteNifti(dir.filePath("ok.nii"), 2, 2, 2, DT_INT16, std::vector<std::int16_t>(8, 1));
  const QByteArray ok = ReadAll(dir.filePath("ok.nii"));
  struct Case { const char* what; int at; std::int16_t val; const char* says; } cases[] = {
      {"a negative size", 42, -4, "grid of -4 x 2 x 2"},
      {"a zero size", 46, 0, "grid of 2 x 2 x 0"},
      {"no dimensions", 40, 0, "0 dimensions"},
      {"a bogus voxel type", 70, 12345, "code 12345"},
      {"a float voxel type", 70, DT_FLOAT32, "not an integer type"},
      {"a 64-bit integer voxel type", 70, DT_INT64, "(INT64) is a 64-bit integer type, which is not supported"},
      {"an unsigned one", 70, DT_UINT64, "(UINT64) is a 64-bit integer type, which is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray b = ok;
    Poke(b, c.at, c.val);
    const QString path = dir.filePath("bad.nii");
    WriteBytes(path, b);
    taMsgCapture cap;
    NiftiReader r(path.toStdString());
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last(1).contains(c.says)) << cap.Last(1);
  }
  // a header of the other byte order reads as the same volume
  QByteArray sw = ok;
  {
    nifti_1_header h;
    std::memcpy(&h, sw.constData(), sizeof h);
    swap_nifti_header(&h, 1);
    sw.replace(0, int(sizeof h), QByteArray(reinterpret_cast<const char*>(&h), int(sizeof h)));
    for (int i = 352; i + 1 < sw.size(); i += 2) std::swap(sw.data()[i], sw.data()[i + 1]);
  }
  WriteBytes(dir.filePath("swapped.nii"), sw);
  NiftiReader r(dir.filePath("swapped.nii").toStdString());
  ASSERT_TRUE(r.IsValid());
  EXPECT_EQ(r.Dimensions(), taVector3i(2, 2, 2));
  EXPECT_EQ(r.Value(7), 1);
}

TEST(NiftiReader, ReadsGzipVolumes) {
  QTemporaryDir dir;
  WriteNifti(dir.filePath("g.nii.gz"), 4, 3, 2, DT_INT16, Ramp(24));
  NiftiReader r(dir.filePath("g.nii.gz").toStdString());
  ASSERT_TRUE(r.IsValid());
  EXPECT_EQ(r.Data()[23], 23);
}

namespace {
// dims, the three sform rows, and a position-weighted sum of the first nx*ny*nz voxels
QString Signature(const NiftiReader& r) {
  const taVector3i d = r.Dimensions();
  QString s = QString("%1 %2 %3").arg(d.x).arg(d.y).arg(d.z);
  for (int row = 0; row < 3; ++row) {
    taVector3f o = r.IndexToWorld(taVector3f(0, 0, 0));
    taVector3f ex = r.IndexToWorld(taVector3f(1, 0, 0)) - o, ey = r.IndexToWorld(taVector3f(0, 1, 0)) - o,
               ez = r.IndexToWorld(taVector3f(0, 0, 1)) - o;
    const float* cols[4] = {&ex.x, &ey.x, &ez.x, &o.x};
    for (int c = 0; c < 4; ++c) {
      const double v = cols[c][row];
      s += QString(" %1").arg(std::fabs(v) < 5e-4 ? 0.0 : v, 0, 'f', 3);
    }
  }
  long long sum = 0;
  r.ForEachValue([&](std::size_t i, std::int64_t v) { sum += v * (long long)(i % 97 + 1); });
  return s + QString(" %1").arg(sum);
}

const char* kNibabelScript = R"PY(
import sys, numpy as np, nibabel as nib
img = nib.load(sys.argv[1])
d = img.shape[:3]
if img.get_data_dtype().kind not in 'iu':
    print('float'); sys.exit(0)
a = np.asarray(img.dataobj.get_unscaled())
flat = a.reshape(-1, order='F')[: d[0] * d[1] * d[2]].astype(np.int64)
s = img.get_sform()
out = '%d %d %d' % d
for row in range(3):
    for c in range(4):
        v = s[row][c]
        out += ' %.3f' % (0.0 if abs(v) < 5e-4 else v)
w = (np.arange(flat.size) % 97 + 1).astype(np.int64)
print(out + ' %d' % int((flat * w).sum()))
)PY";

QString Nibabel(const QString& path) {
  QProcess p;
  p.start("/usr/bin/python3", {"-c", kNibabelScript, path});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
}  // namespace

TEST(NiftiReader, AgreesWithNibabel) {
  QProcess probe;
  probe.start("/usr/bin/python3", {"-c", "import nibabel, os; print(os.path.dirname(nibabel.__file__))"});
  probe.waitForFinished(60000);
  const QString nib_dir = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
  ASSERT_FALSE(nib_dir.isEmpty()) << "python3-nibabel is missing: run scripts/install-deps.sh";
  QTemporaryDir dir;
  Sform s;
  const float m[3][4] = {{-1, 0, 0, 90}, {0, 1, 0, -126}, {0, 0, 1, -72}};
  std::memcpy(s.m, m, sizeof m);
  WriteNifti(dir.filePath("ramp.nii"), 5, 4, 3, DT_INT16, Ramp(60), s);
  WriteNifti(dir.filePath("labels.nii.gz"), 3, 2, 2, DT_UINT16,
             std::vector<std::uint16_t>{0, 1, 40000, 2, 2, 0, 65535, 3, 3, 1, 0, 0}, s);
  QStringList files = {dir.filePath("ramp.nii"), dir.filePath("labels.nii.gz")};
  for (const char* f : {"anatomical.nii", "example4d.nii.gz", "standard.nii.gz", "functional.nii"})
    files << nib_dir + "/tests/data/" + f;
  int compared = 0;
  for (const QString& f : files) {
    SCOPED_TRACE(f.toStdString());
    if (!QFile::exists(f)) continue;
    taMsgCapture cap;
    NiftiReader r(f.toStdString());
    const QString theirs = Nibabel(f);
    if (theirs == "float") {
      EXPECT_FALSE(r.IsValid());
      continue;
    }
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(Signature(r).toStdString(), theirs.toStdString());
    ++compared;
  }
  EXPECT_GE(compared, 3);
}
