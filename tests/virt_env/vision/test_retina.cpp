// The retina processor: the edge mode of the transform, border and fade, the LookAt fit and
// centring, image files (regular files of a bounded size only), regions that fail, and the
// processor variants' regions.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "DoGRegionSpec.h"
#include "DoGRetinaProc.h"
#include "V1RegionSpec.h"
#include "V1RetinaProc.h"
#include "taImage.h"
#include "taImageProc.h"
#include "taMsgSink.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace {
float_Matrix Picture(int w, int h) {
  float_Matrix m;
  m.SetGeom(2, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.FastEl2d(x, y) = 0.5f + 0.4f * std::sin(0.11f * x) * std::cos(0.07f * y + 0.3f * x / w);
  return m;
}
// what the window sampling gives for this picture at that centre, scale and edge mode
float_Matrix Sampled(const float_Matrix& pic, float cx, float cy, float scale, taImageProc::EdgeMode em, int rs = 144) {
  float_Matrix in = pic, out;
  EXPECT_TRUE(taImageProc::SampleImageWindow_float(out, in, rs, rs, cx, cy, 0.0f, scale, em));
  return out;
}
bool Same(const float_Matrix& a, const float_Matrix& b) {
  if (a.size != b.size) return false;
  for (int i = 0; i < a.size; ++i)
    if (a.el[i] != b.el[i]) return false;
  return true;
}
struct Proc {
  DoGRetinaProc rp;
  Proc() {
    VisRegionSpecBase* r = rp.AddRegion();
    r->input_size.retina_size.SetXY(144, 144);
    r->input_size.UpdateAfterEdit();
    r->UpdateAfterEdit();
  }
};
}  // namespace

TEST(RetinaProc, WrapBecomesBorderExactlyWhenTheScaledImageIsSmaller) {
  const float_Matrix pic = Picture(200, 200);
  struct Case { float scale; taImageProc::EdgeMode used; };
  for (const Case& c : {Case{0.5f, taImageProc::BORDER}, Case{1.0f, taImageProc::WRAP}, Case{0.72f, taImageProc::WRAP},
                        Case{0.71f, taImageProc::BORDER}}) {
    SCOPED_TRACE(c.scale);   // trunc(198 s) + 2 against 144: 0.72 -> 144, 0.71 -> 142
    Proc p;
    float_Matrix in = pic;
    ASSERT_TRUE(p.rp.TransformImageData(&in, nullptr, 0.0f, 0.0f, c.scale));
    EXPECT_TRUE(Same(p.rp.xform_image_r, Sampled(pic, 0.5f, 0.5f, c.scale, c.used)));
  }
  // BORDER: the border is rendered, and faded over fade_width when it is set
  for (int fade : {-1, 8}) {
    SCOPED_TRACE(fade);
    Proc p;
    p.rp.edge_mode = taImageProc::BORDER;
    p.rp.fade_width = fade;
    float_Matrix in = pic;
    ASSERT_TRUE(p.rp.TransformImageData(&in, nullptr, 0.2f, -0.1f, 1.3f));
    float_Matrix want = Sampled(pic, 0.6f, 0.45f, 1.3f, taImageProc::BORDER);
    taImageProc::RenderBorder_float(want);
    if (fade > 0) taImageProc::FadeEdgesToBorder_float(want, fade);
    EXPECT_TRUE(Same(p.rp.xform_image_r, want));
  }
}

TEST(RetinaProc, LookAtFitsAndCentresTheBox) {
  const float_Matrix pic = Picture(288, 288);
  struct Case { float llx, lly, urx, ury, scale, fit, cx, cy; };
  const Case cases[] = {
      {0, 0, 1, 1, 1.0f, 0.5f, 0.5f, 0.5f},            // full box: 144 / 288
      {0.75f, 0.25f, 1.0f, 0.75f, 1.0f, 1.0f, 0.875f, 0.5f},   // centred on the box, not its mirror
      {0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 100.0f, 0.5f, 0.5f},     // a point: limited to 100
      {0, 0, 1, 1, 1000.0f, 100.0f, 0.5f, 0.5f},
      {0, 0, 1, 1, 0.0001f, 0.01f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fit);
    Proc p;
    float_Matrix in = pic;
    ASSERT_TRUE(p.rp.LookAtImageData(&in, nullptr, VisRegionParams::FOVEA, c.llx, c.lly, c.urx, c.ury, 0, 0, c.scale));
    const taImageProc::EdgeMode em = int(286 * c.fit) + 2 < 144 ? taImageProc::BORDER : taImageProc::WRAP;
    EXPECT_TRUE(Same(p.rp.xform_image_r, Sampled(pic, c.cx, c.cy, c.fit, em)));
  }
  // no region of the kind asked for, and a zero scale: false, reported
  Proc p;
  float_Matrix in = pic;
  taMsgCapture cap;
  EXPECT_FALSE(p.rp.LookAtImageData(&in, nullptr, VisRegionParams::PERIPHERY));
  EXPECT_FALSE(p.rp.TransformImageData(&in, nullptr, 0, 0, 0.0f));
  EXPECT_TRUE(cap.Contains("scale is 0"));
  float_Matrix flat;
  flat.SetGeom(1, 10);
  EXPECT_FALSE(p.rp.TransformImageData(&flat));
  EXPECT_TRUE(cap.Contains("at least 2 dimensional"));
}

TEST(RetinaProc, ImageFilesAndRegions) {
  QTemporaryDir dir;
  QImage q(200, 160, QImage::Format_RGB32);
  q.fill(QColor(40, 160, 90));
  const QString good = dir.filePath("a.png");
  ASSERT_TRUE(q.save(good));
  // a header that declares 8000 x 8000 pixels (a 54-byte BMP with no pixel data)
  const QString huge = dir.filePath("huge.bmp");
  {
    QByteArray h(54, '\0');
    auto put32 = [&h](int at, quint32 v) { for (int i = 0; i < 4; ++i) h[at + i] = char((v >> (8 * i)) & 0xff); };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 54 + 8000u * 8000u * 3u);
    put32(10, 54);
    put32(14, 40);
    put32(18, 8000);
    put32(22, 8000);
    h[26] = 1;
    h[28] = 24;
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h);
  }
  Proc p;
  ASSERT_TRUE(p.rp.TransformImageName(good.toStdString()));
  EXPECT_EQ(p.rp.raw_image_r.dim(0), 200);
  EXPECT_EQ(p.rp.xform_image_r.dim(0), 144);
  const float_Matrix before = p.rp.xform_image_r;
  taMsgCapture cap;
  struct Case { QString right, left; const char* says; };
  const Case cases[] = {
      {good, dir.filePath("missing.png"), "does not exist"},
      {dir.path(), "", "is not a regular file"},
      {huge, "", "more than the limit"},
      {dir.filePath("x.png"), "", "x.png does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    cap.Clear();
    EXPECT_FALSE(p.rp.TransformImageName(c.right.toStdString(), c.left.toStdString()));
    EXPECT_TRUE(cap.Contains(c.says));
    EXPECT_TRUE(Same(p.rp.xform_image_r, before));   // nothing transformed
  }
  EXPECT_FALSE(p.rp.LookAtImageName(huge.toStdString()));

  // a region that cannot filter the current images makes FilterImageData false
  Proc fresh;
  cap.Clear();
  EXPECT_FALSE(fresh.rp.FilterImageData());
  EXPECT_TRUE(cap.Contains("right_eye_image"));
  cap.Clear();
  EXPECT_FALSE(fresh.rp.AttendRegion(nullptr));
  EXPECT_EQ(cap.errors(), 0);   // a warning: a batch script that calls it does not fail
  EXPECT_EQ(cap.warnings(), 1);
  // no regions: false everywhere
  V1RetinaProc none;
  float_Matrix pic = Picture(50, 50);
  EXPECT_FALSE(none.Init());
  EXPECT_FALSE(none.TransformImageData(&pic));
  EXPECT_FALSE(none.FilterImageData());
  // the variants add their own kind of region
  EXPECT_NE(dynamic_cast<V1RegionSpec*>(none.AddRegion()), nullptr);
  EXPECT_NE(dynamic_cast<DoGRegionSpec*>(p.rp.AddRegion()), nullptr);
}

TEST(RetinaProc, PictureThroughV1RegionsIntoTheTable) {
  QTemporaryDir dir;
  QImage q(160, 160, QImage::Format_RGB32);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) q.setPixelColor(x, y, (x / 10) % 2 ? QColor(230, 230, 230) : QColor(20, 20, 20));
  ASSERT_TRUE(q.save(dir.filePath("bars.png")));
  DataTable dt;
  V1RetinaProc rp;
  auto* r = static_cast<V1RegionSpec*>(rp.AddRegion());
  r->name = "V1";
  r->data_table = &dt;
  r->input_size.retina_size.SetXY(64, 64);
  r->input_size.UpdateAfterEdit();
  r->UpdateAfterEdit();
  ASSERT_TRUE(rp.Init());
  ASSERT_TRUE(rp.LookAtImageName(dir.filePath("bars.png").toStdString()));
  ASSERT_TRUE(rp.FilterImageData());
  DataCol* c = dt.FindColName("V1_v1c_r");
  ASSERT_NE(c, nullptr);
  auto cell = c->GetValAsMatrix(-1);
  double sum = 0;
  for (int i = 0; i < cell->size; ++i) sum += cell->SafeElAsDouble_Flat(i);
  EXPECT_GT(sum, 0.0);   // vertical bars drive the complex cells
}
