#include <gtest/gtest.h>

#include "taImage.h"
#include "float_Matrix.h"
#include "DataTable.h"
#include "taMsgSink.h"

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
// 3 x 2 image: top row red, green, blue; bottom row black, white, grey 128
QImage SmallImage() {
  QImage img(3, 2, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(0, 255, 0));
  img.setPixel(2, 0, qRgb(0, 0, 255));
  img.setPixel(0, 1, qRgb(0, 0, 0));
  img.setPixel(1, 1, qRgb(255, 255, 255));
  img.setPixel(2, 1, qRgb(128, 128, 128));
  return img;
}
std::filesystem::path TmpDir() {
  auto d = std::filesystem::temp_directory_path() / ("calvetra_img_" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}
}  // namespace

TEST(taImage, MatricesHaveTheOriginAtTheLowerLeft) {
  taImage im;
  im.SetImage(SmallImage());
  float_Matrix rgb;
  ASSERT_TRUE(im.ImageToMatrix_rgb(rgb));
  ASSERT_EQ(rgb.dims(), 3);
  EXPECT_EQ(rgb.dim(0), 3);
  EXPECT_EQ(rgb.dim(1), 2);
  EXPECT_EQ(rgb.dim(2), 3);
  // (x, y, plane): y = 0 is the bottom row of the picture
  EXPECT_FLOAT_EQ(rgb.FastEl3d(1, 0, 0), 1.0f);   // white
  EXPECT_FLOAT_EQ(rgb.FastEl3d(0, 1, 0), 1.0f);   // red, top left
  EXPECT_FLOAT_EQ(rgb.FastEl3d(0, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(rgb.FastEl3d(2, 1, 2), 1.0f);   // blue, top right
  float_Matrix grey;
  ASSERT_TRUE(im.ImageToMatrix_grey(grey));
  ASSERT_EQ(grey.dims(), 2);
  EXPECT_NEAR(grey.FastEl2d(0, 1), 0.299f, 1e-3f);
  EXPECT_NEAR(grey.FastEl2d(1, 1), 0.587f, 1e-3f);
  EXPECT_NEAR(grey.FastEl2d(2, 0), 128.0f / 255.0f, 1e-3f);
  EXPECT_NEAR(im.GetPixelGrey_float(1, 0), 1.0f, 1e-6f);
  EXPECT_EQ(im.GetPixelGrey_float(3, 0), 0.0f);   // outside

  // and back: the image is the same picture
  taImage back;
  ASSERT_TRUE(back.ImageFromMatrix_rgb(rgb));
  EXPECT_EQ(back.GetImage().convertToFormat(QImage::Format_RGB32), SmallImage());
  ASSERT_TRUE(back.ImageFromMatrix_grey(grey));
  EXPECT_EQ(qGray(back.GetImage().pixel(1, 1)), 255);
}

TEST(taImage, SavesAndLoadsFilesAndReportsWhatFails) {
  auto dir = TmpDir();
  std::string fn = (dir / "small.png").string();
  taImage im;
  im.SetImage(SmallImage());
  ASSERT_TRUE(im.SaveImage(fn));
  taImage in;
  ASSERT_TRUE(in.LoadImage(fn));
  EXPECT_EQ(in.name, fn);
  EXPECT_EQ(in.GetImage().convertToFormat(QImage::Format_RGB32), SmallImage());

  taMsgCapture cap;
  // a file that is not an image, and one that is not there
  std::string junk = (dir / "junk.png").string();
  { std::ofstream(junk) << "not an image"; }
  for (const std::string& bad : {junk, (dir / "none.png").string()}) {
    SCOPED_TRACE(bad);
    cap.Clear();
    taImage t;
    EXPECT_FALSE(t.LoadImage(bad));
    EXPECT_TRUE(t.IsNull());
    EXPECT_TRUE(cap.Contains(bad));
  }
  // a header declaring a vast image is refused before its pixels are allocated, and what is
  // no regular file is not read at all
  std::string bomb = (dir / "bomb.png").string();
  {
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(0);
    ASSERT_TRUE(tiny.save(QString::fromStdString(bomb), "PNG"));
    std::fstream f(bomb, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(16);   // IHDR width and height, big-endian
    const unsigned char wh[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};   // 100000 x 100000
    f.write(reinterpret_cast<const char*>(wh), 8);
    // the chunk's CRC over "IHDR" and its 13 data bytes, so the header reads as valid
    unsigned char chunk[17];
    f.seekg(12);
    f.read(reinterpret_cast<char*>(chunk), 17);
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : chunk) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    const unsigned char be[4] = {(unsigned char)(crc >> 24), (unsigned char)(crc >> 16),
                                 (unsigned char)(crc >> 8), (unsigned char)crc};
    f.seekp(29);
    f.write(reinterpret_cast<const char*>(be), 4);
  }
  {
    taImage t;
    EXPECT_FALSE(t.LoadImage(bomb));
    EXPECT_TRUE(cap.Contains("declares 100000 x 100000 pixels"));
  }
  for (const std::string& bad : {bomb, dir.string(), std::string("http://example.org/a.png")}) {
    SCOPED_TRACE(bad);
    cap.Clear();
    taImage t;
    EXPECT_FALSE(t.LoadImage(bad));
    EXPECT_TRUE(t.IsNull());
    EXPECT_EQ(cap.errors(), 1);
  }

  // a failed save keeps the file that was there
  cap.Clear();
  taImage empty;
  EXPECT_FALSE(empty.SaveImage(fn));
  EXPECT_FALSE(im.SaveImage((dir / "x.nosuchformat").string()));
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_FALSE(im.SaveImage((dir / "no_dir" / "x.png").string()));
  ASSERT_TRUE(in.LoadImage(fn));
  EXPECT_EQ(in.width(), 3);
  std::filesystem::remove_all(dir);
}

TEST(taImage, SizeChangesRunTheChangeHooks) {
  struct Hooked : taImage {
    int changing = 0, changed = 0;
    void ImageChanging() override { ++changing; }
    void ImageChanged() override { ++changed; EXPECT_EQ(changing, changed); }
  } im;
  ASSERT_TRUE(im.SetImageSize(4, 3));   // none before: a black image
  EXPECT_EQ(im.width(), 4);
  EXPECT_EQ(qGray(im.GetImage().pixel(2, 2)), 0);
  ASSERT_TRUE(im.ScaleImage(2.0f, 1.0f));
  EXPECT_EQ(im.width(), 8);
  EXPECT_EQ(im.height(), 3);
  EXPECT_TRUE(im.RotateImage(0.25f));
  EXPECT_TRUE(im.TranslateImage(0.5f, 0.0f));
  EXPECT_EQ(im.changing, 4);
  EXPECT_EQ(im.changed, 4);
  taMsgCapture cap;
  EXPECT_FALSE(im.SetImageSize(0, 3));
  EXPECT_FALSE(im.ScaleImage(0.01f, 1.0f));
  EXPECT_EQ(im.changing, 4);   // a refused change changes nothing
}

TEST(taImage, TranslationMovesThePictureUpForPositiveY) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 0));
  img.setPixel(0, 3, qRgb(255, 255, 255));   // bottom-left pixel
  taImage im;
  im.SetImage(img);
  ASSERT_TRUE(im.TranslateImage(0.25f, 0.5f));   // one right, two up
  EXPECT_NEAR(im.GetPixelGrey_float(1, 2), 1.0f, 1e-6f);
  EXPECT_EQ(im.GetPixelGrey_float(0, 0), 0.0f);
}

TEST(taImage, ImagesGoIntoAndComeOutOfTableCells) {
  DataTable dt;
  int idx;
  DataCol* c = dt.FindMakeColName("img", idx, taBase::VT_FLOAT, 3, 1, 1, 3);
  ASSERT_TRUE(c);
  dt.AddBlankRow();
  taImage im;
  im.SetImage(SmallImage());
  ASSERT_TRUE(im.ImageToDataCell(&dt, "img", -1));
  EXPECT_EQ(c->GetCellGeom(0), 3);   // the cell took the image's size
  EXPECT_EQ(c->GetCellGeom(1), 2);
  taImage out;
  ASSERT_TRUE(out.ImageFromDataCell(&dt, "img", 0));
  EXPECT_EQ(out.GetImage().convertToFormat(QImage::Format_RGB32), SmallImage());

  taMsgCapture cap;
  dt.FindMakeColName("label", idx, taBase::VT_STRING, 0);
  EXPECT_FALSE(im.ImageToDataCell(&dt, "label", 0));
  EXPECT_FALSE(out.ImageFromDataCell(&dt, "label", 0));
  EXPECT_FALSE(out.ImageFromDataCell(&dt, "img", 5));
  EXPECT_FALSE(im.ImageToDataCell(nullptr, "img", 0));
  EXPECT_GE(cap.errors(), 3);
}
