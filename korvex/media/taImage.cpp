/*
 * Moves pictures between image files, float matrices, table cells and the QImage that the object
 * holds. Loading passes through ReadImageFile, which vets the path, the declared size and the
 * memory needed before it decodes. Operations that change the picture build a separate QImage and
 * hand it to SetImage, so the change hooks surround one swap, and a failure before that leaves the
 * old picture in place. Matrices and pixel getters count y from the bottom while QImage counts
 * rows from the top, so the rows are flipped wherever the two meet.
 */
#include "taImage.h"
#include "taFiler.h"
#include "taLocalFile.h"
#include "taMisc.h"
#include "float_Matrix.h"
#include "DataTable.h"
#include "DataCol.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {
// The weights add up to 1, so white gives 1 and black 0; alpha is ignored.
float Grey(QRgb p) { return (0.299f * qRed(p) + 0.587f * qGreen(p) + 0.114f * qBlue(p)) / 255.0f; }
int To8(float v) {
  // Written as a negated test so that NaN also ends up as 0 and never reaches the rounding below.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return (int)std::lround(v * 255.0f);
}
// Reads n bytes, least significant first, by starting at the last one: 0x40 0x01 gives 0x0140 =
// 320. n may be at most 4, the width of the result.
uint32_t LE(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint32_t BE32(const unsigned char* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
bool ReadAt(std::ifstream& f, uint64_t off, unsigned char* buf, size_t n) {
  // A short read earlier leaves the stream in a failed state, in which the seek would fail too, so
  // the state is reset first.
  f.clear();
  f.seekg((std::streamoff)off);
  return f && f.read(reinterpret_cast<char*>(buf), (std::streamsize)n) && (size_t)f.gcount() == n;
}
QSize Larger(QSize a, QSize b) {
  if (!a.isValid()) return b;
  // The areas are compared in 64 bits, as two int sides can overflow an int; on a tie a is kept.
  return (qint64)b.width() * b.height() > (qint64)a.width() * a.height() ? b : a;
}
// an int side from a 32-bit field, held below what a QSize side takes
int Side(uint32_t v) { return (int)std::min<uint32_t>(v, 0x7fffffff); }

// The largest image the decoder makes for the file, where its format says more than the
// reader's size: a GIF's frames are drawn on its logical screen, which the decoder makes
// whatever the first frame's size; each entry of an icon holds an image of its own (a PNG
// or a bitmap), whose own header, not the directory, gives its size. Other formats: the
// size the reader reports, which their decoders make. The format is told from the content,
// as Qt's readers tell it (the reader names none for a file it picked by content).
QSize DecodedSize(const taString& fname, QSize reported) {
  std::ifstream f(fname.str(), std::ios::binary);
  unsigned char h[26];
  if (!ReadAt(f, 0, h, 10)) return reported;
  // The logical screen's width and height are 16-bit little-endian fields right after the six
  // signature bytes.
  if (std::equal(h, h + 4, "GIF8")) return Larger(reported, QSize((int)LE(h + 6, 2), (int)LE(h + 8, 2)));
  const uint32_t type = LE(h + 2, 2);
  // An icon or cursor file starts with a 0 word, then type 1 or 2, then the number of entries.
  if (LE(h, 2) != 0 || (type != 1 && type != 2)) return reported;
  const int n = (int)LE(h + 4, 2);
  for (int i = 0; i < n; ++i) {
    unsigned char e[16];
    // Directory entries are 16 bytes each and follow the 6-byte header. A directory that ends
    // early keeps the largest size found so far.
    if (!ReadAt(f, 6 + 16 * (uint64_t)i, e, 16)) break;
    // The directory has one byte per side, in which 0 stands for 256.
    QSize entry(e[0] ? e[0] : 256, e[1] ? e[1] : 256);
    // Bytes 12 to 15 of the entry hold the offset of its image. This read overwrites h, so the
    // type and the count had to be taken from it before the loop; 26 bytes reach past the width
    // and height of a PNG header.
    if (ReadAt(f, LE(e + 12, 4), h, 26)) {
      static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
      if (std::equal(png, png + 8, h)) entry = Larger(entry, QSize(Side(BE32(h + 16)), Side(BE32(h + 20))));
      // a bitmap's height counts its mask too
      else if (LE(h, 4) >= 40)
        entry = Larger(entry, QSize(Side((uint32_t)std::abs((int64_t)(int32_t)LE(h + 4, 4))),
                                    Side((uint32_t)(std::abs((int64_t)(int32_t)LE(h + 8, 4)) / 2))));
    }
    reported = Larger(reported, entry);
  }
  return reported;
}

// Always returns false, so a caller can report and fail in one statement.
bool NoImageMemory(const char* fun, qint64 w, qint64 h) {
  taMisc::Error(taString("taImage::") + fun + ": not enough memory for an image of", taString(w), "x",
                taString(h), "pixels");
  return false;
}
}  // namespace

void taImage::SetImage(const QImage& img) {
  ImageChanging();
  // QImage shares pixel data until one holder writes to it, so no pixels are copied here.
  q_img = img;
  ImageChanged();
}

QImage taImage::ReadImageFile(const taString& fname, const char* fun) {
  const taString who = taString(fun) + ":";
  taString why;
  if (!taLocalFile::CheckReadable(fname, &why)) {   // no FIFO or device to hang on, no URL
    taMisc::Error(who, "cannot read image file", fname, "--", why);
    return QImage();
  }
  QImageReader rd(QString::fromStdString(fname.str()));
  // Applies the orientation stored in the file, such as a photo's quarter turn. That may swap
  // width and height but keeps their product, so the limits below hold either way.
  rd.setAutoTransform(true);
  // the size the header declares, checked before anything is allocated for it: the largest
  // the decoder makes, where that is another than the reader reports
  const QSize sz = DecodedSize(fname, rd.size());
  // The product is taken in 64 bits, and exactly kMaxPixels still passes. When no size could be
  // found, this test and the memory test are skipped and the decoder's own result decides.
  if (sz.isValid() && (qint64)sz.width() * sz.height() > kMaxPixels) {
    taMisc::Error(who, "image file", fname, "declares", taString(sz.width()) + " x " + taString(sz.height()),
                  "pixels -- more than the", taString((long long)kMaxPixels), "an image may have");
    return QImage();
  }
  // a small file may declare a large image: the decoded pixels must fit, at the bytes a
  // pixel of the format the decoder makes (8 for 16-bit PNG samples), 4 at the least
  const QImage::Format dfmt = rd.imageFormat();
  const int bpp = dfmt == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(dfmt).bitsPerPixel();
  const double px_bytes = std::max(4.0, bpp / 8.0);
  // Multiplying from a double avoids integer overflow: 16384 x 16384 pixels at 4 bytes come to 1
  // GiB.
  if (sz.isValid() && !taMisc::FitsInMemory(px_bytes * sz.width() * sz.height())) {
    taMisc::Error(who, "image file", fname, "declares", taString(sz.width()) + " x " + taString(sz.height()),
                  "pixels -- more than the memory limit allows");
    return QImage();
  }
  QImage img = rd.read();
  if (img.isNull()) taMisc::Error(who, "cannot read image file", fname, "--", rd.errorString().toStdString());
  return img;
}

bool taImage::LoadImage(const taString& fname) {
  QImage img = ReadImageFile(fname, "taImage::LoadImage");
  // Picture and name change only after a successful decode, so a failed load leaves both as they
  // were.
  if (img.isNull()) return false;
  SetImage(img);
  name = fname;
  return true;
}

bool taImage::SaveImage(const taString& fname) const {
  if (q_img.isNull()) {
    taMisc::Error("taImage::SaveImage: there is no image to save to", fname);
    return false;
  }
  // Lower case makes "A.PNG" and "a.png" choose the same format.
  QByteArray fmt = QFileInfo(QString::fromStdString(fname.str())).suffix().toLower().toLatin1();
  if (fmt.isEmpty()) fmt = "png";
  if (!QImageWriter::supportedImageFormats().contains(fmt)) {
    taMisc::Error("taImage::SaveImage: unknown image format", taString(fmt.constData()),
                  "for", fname, "-- use .png, .jpg, .bmp or .ppm");
    return false;
  }
  // The image is encoded into memory first, so an encoder error shows up before the target file is
  // touched.
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  QImageWriter wr(&buf, fmt);
  if (!wr.write(q_img)) {
    taMisc::Error("taImage::SaveImage: cannot encode the image for", fname, "--",
                  wr.errorString().toStdString());
    return false;
  }
  taString err;
  if (!taFiler::WriteFileAtomic(fname, std::string(bytes.constData(), bytes.size()), false, &err)) {
    taMisc::Error("taImage::SaveImage: cannot write", fname, "--", err);
    return false;
  }
  return true;
}

bool taImage::SetImageSize(int w, int h) {
  if (w < 1 || h < 1) {
    taMisc::Error("taImage::SetImageSize: the size must be at least 1 x 1, not", taString(w),
                  "x", taString(h));
    return false;
  }
  QImage img;
  if (q_img.isNull()) {
    img = QImage(w, h, QImage::Format_ARGB32);
    // A QColor made from three components has full alpha, so the new image is opaque.
    img.fill(QColor(0, 0, 0));
  } else {
    img = q_img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  SetImage(img);
  return true;
}

bool taImage::ScaleImage(float sx, float sy) {
  // Sides round to the nearest pixel, halves away from 0: a width of 5 scaled by 0.5 becomes 3. A
  // null image has sides of 0 and is refused below.
  int w = (int)std::lround(width() * sx), h = (int)std::lround(height() * sy);
  if (q_img.isNull() || w < 1 || h < 1) {
    taMisc::Error("taImage::ScaleImage: the scaled image would be empty (", taString(w), "x",
                  taString(h), ")");
    return false;
  }
  SetImage(q_img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return true;
}

bool taImage::RotateImage(float norm_deg) {
  if (q_img.isNull()) return false;
  QImage img(q_img.size(), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    // The inner block ends the painter before img is handed to SetImage; a QPainter must not
    // outlive its use of the image.
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter transforms reach the drawn points in reverse order: the last translate brings the
    // centre to the origin, the rotation turns about it, and this first one moves it back.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(-360.0 * norm_deg);   // Qt's y runs down: negative is counter-clockwise on screen
    p.translate(-width() / 2.0, -height() / 2.0);
    p.drawImage(0, 0, q_img);
  }
  SetImage(img);
  return true;
}

bool taImage::TranslateImage(float move_x, float move_y) {
  if (q_img.isNull()) return false;
  QImage img(q_img.size(), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    // y is negated because Qt's y runs down: move_y = 0.25 on an image 200 pixels high draws it 50
    // pixels further up.
    p.drawImage(QPointF(move_x * width(), -move_y * height()), q_img);
  }
  SetImage(img);
  return true;
}

float taImage::GetPixelGrey_float(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0.0f;
  // Flips the row: in an image 10 pixels high, y = 0 reads QImage row 9.
  return Grey(q_img.pixel(x, height() - 1 - y));
}

bool taImage::GetPixelRGB_float(int x, int y, float& r, float& g, float& b) const {
  // Cleared before the range test, so a caller that ignores the result still gets black rather
  // than stale values.
  r = g = b = 0.0f;
  if (x < 0 || y < 0 || x >= width() || y >= height()) return false;
  QRgb p = q_img.pixel(x, height() - 1 - y);
  r = qRed(p) / 255.0f;
  g = qGreen(p) / 255.0f;
  b = qBlue(p) / 255.0f;
  return true;
}

bool taImage::ImageToMatrix_grey(float_Matrix& out_img) const {
  if (q_img.isNull()) {
    taMisc::Error("taImage::ImageToMatrix_grey: the image", name, "is empty");
    return false;
  }
  int w = width(), h = height();
  if (!out_img.SetGeom(2, w, h)) return false;   // reported: past the memory limit
  for (int y = 0; y < h; ++y) {
    const int qy = h - 1 - y;
    for (int x = 0; x < w; ++x) out_img.el[y * w + x] = Grey(q_img.pixel(x, qy));
  }
  return true;
}

bool taImage::ImageToMatrix_rgb(float_Matrix& out_img) const {
  if (q_img.isNull()) {
    taMisc::Error("taImage::ImageToMatrix_rgb: the image", name, "is empty");
    return false;
  }
  int w = width(), h = height();
  if (!out_img.SetGeom(3, w, h, 3)) return false;
  // The colour planes lie one after another. For a 4 x 2 image a plane has 8 elements, so pixel
  // (1, 0) has red at 1, green at 9 and blue at 17.
  const size_t plane = (size_t)w * h;
  for (int y = 0; y < h; ++y) {
    const int qy = h - 1 - y;
    for (int x = 0; x < w; ++x) {
      QRgb p = q_img.pixel(x, qy);
      size_t i = (size_t)y * w + x;
      out_img.el[i] = qRed(p) / 255.0f;
      out_img.el[plane + i] = qGreen(p) / 255.0f;
      out_img.el[2 * plane + i] = qBlue(p) / 255.0f;
    }
  }
  return true;
}

bool taImage::ImageFromMatrix_grey(const float_Matrix& in_img) {
  // Further dimensions are accepted but not read: a [w][h][3] matrix gives the grey picture of its
  // first plane.
  if (in_img.dims() < 2 || in_img.dim(0) < 1 || in_img.dim(1) < 1) {
    taMisc::Error("taImage::ImageFromMatrix_grey: needs a [width][height] matrix, not one of",
                  taString(in_img.dims()), "dimensions");
    return false;
  }
  int w = in_img.dim(0), h = in_img.dim(1);
  QImage img(w, h, QImage::Format_RGB32);
  if (img.isNull()) return NoImageMemory("ImageFromMatrix_grey", w, h);
  for (int y = 0; y < h; ++y) {
    // Format_RGB32 keeps each pixel in one 32-bit QRgb, which is what allows writing the line
    // through this pointer; another format would need other code here.
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(h - 1 - y));
    for (int x = 0; x < w; ++x) {
      int v = To8(in_img.el[y * w + x]);
      line[x] = qRgb(v, v, v);
    }
  }
  SetImage(img);
  return true;
}

bool taImage::ImageFromMatrix_rgb(const float_Matrix& in_img) {
  if (in_img.dims() < 3 || in_img.dim(0) < 1 || in_img.dim(1) < 1 || in_img.dim(2) < 3) {
    taMisc::Error("taImage::ImageFromMatrix_rgb: needs a [width][height][3] matrix");
    return false;
  }
  int w = in_img.dim(0), h = in_img.dim(1);
  // A fourth plane is taken as alpha; with three, the pixels are opaque.
  bool alpha = in_img.dim(2) >= 4;
  const size_t plane = (size_t)w * h;
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (img.isNull()) return NoImageMemory("ImageFromMatrix_rgb", w, h);
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(h - 1 - y));
    for (int x = 0; x < w; ++x) {
      size_t i = (size_t)y * w + x;
      int a = alpha ? To8(in_img.el[3 * plane + i]) : 255;
      line[x] = qRgba(To8(in_img.el[i]), To8(in_img.el[plane + i]), To8(in_img.el[2 * plane + i]), a);
    }
  }
  SetImage(img);
  return true;
}

bool taImage::ImageToDataCell(DataTable* dt, const Variant& col, int row) {
  if (!dt) {
    taMisc::Error("taImage::ImageToDataCell: no data table given");
    return false;
  }
  DataCol* da = dt->GetColData(col);
  if (!da) return false;
  if (!da->isMatrix() || da->valtype != VT_FLOAT || (da->cell_dims() != 2 && da->cell_dims() != 3)) {
    taMisc::Error("taImage::ImageToDataCell: column", da->name,
                  "of", dt->name, "must be a float column of 2-d (grey) or 3-d (colour) cells");
    return false;
  }
  float_Matrix img;
  // The column's cell dimensions, not the picture's content, decide between colour and grey.
  bool ok = da->cell_dims() == 3 ? ImageToMatrix_rgb(img) : ImageToMatrix_grey(img);
  if (!ok) return false;
  // The geometry belongs to the column rather than to a single cell, so it is set only when the
  // image differs from it.
  if (da->cell_geom != img.geom && !da->SetCellGeom(img.geom)) return false;
  return da->SetValAsMatrix(&img, row);
}

bool taImage::ImageFromDataCell(DataTable* dt, const Variant& col, int row) {
  if (!dt) {
    taMisc::Error("taImage::ImageFromDataCell: no data table given");
    return false;
  }
  DataCol* da = dt->GetColData(col);
  if (!da) return false;
  taMatrixPtr cell = da->GetValAsMatrix(row);
  float_Matrix img;
  if (!cell.ptr() || !da->isNumeric() || (da->cell_dims() != 2 && da->cell_dims() != 3)) {
    taMisc::Error("taImage::ImageFromDataCell: column", da->name, "of", dt->name,
                  "has no 2-d or 3-d image cell at row", taString(row));
    return false;
  }
  if (!img.SetGeomN(cell->geom)) return false;
  // Reading through double lets numeric columns of other types serve as well. Values are not
  // rescaled, so in a column of 0..255 integers everything from 1 up is clipped to full
  // brightness.
  for (int i = 0; i < img.size; ++i) img.el[i] = (float)cell->SafeElAsDouble_Flat(i);
  return da->cell_dims() == 3 ? ImageFromMatrix_rgb(img) : ImageFromMatrix_grey(img);
}

TA_TYPE_REG(taImage, taNBase, "an image, loaded from and saved to image files and converted to and from matrices", "CAT_Image") {
  reg.Method(&taImage::LoadImage, "LoadImage", "BUTTON FILE_DIALOG_LOAD", "reads an image file; the name becomes the file name", {"fname"});
  reg.Method(&taImage::SaveImage, "SaveImage", "BUTTON FILE_DIALOG_SAVE", "writes the image; the format follows the extension", {"fname"});
  reg.Method(&taImage::SetImageSize, "SetImageSize", "", "a new size: the image scaled, or black when there was none", {"w", "h"});
  reg.Method(&taImage::ScaleImage, "ScaleImage", "", "scales by the two factors", {"sx", "sy"});
  reg.Method(&taImage::RotateImage, "RotateImage", "", "rotates by norm_deg turns counter-clockwise", {"norm_deg"});
  reg.Method(&taImage::TranslateImage, "TranslateImage", "", "shifts by fractions of the size", {"move_x", "move_y"});
  reg.Method(&taImage::GetPixelGrey_float, "GetPixelGrey_float", "", "grey level of a pixel, (0,0) lower left", {"x", "y"});
  // the matrix conversions take references: C++ only; scripts go through table cells
  reg.Method(&taImage::ImageToDataCell, "ImageToDataCell", "", "the image into a table cell", {"dt", "col", "row"});
  reg.Method(&taImage::ImageFromDataCell, "ImageFromDataCell", "", "the image from a table cell", {"dt", "col", "row"});
  reg.Method(&taImage::width, "width", "", "width in pixels");
  reg.Method(&taImage::height, "height", "", "height in pixels");
}
