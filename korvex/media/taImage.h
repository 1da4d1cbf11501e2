#pragma once
// taImage: an image held as a QImage, loaded from and saved to the usual image files and
// converted to and from float matrices and data-table cells. Matrices follow the image
// processing convention: x fastest, (0, 0) at the lower left, values 0..1; a grey image is
// [width][height], a colour one [width][height][3] (r, g, b planes). Every change of the
// image runs ImageChanging before and ImageChanged after, so a subclass that draws into
// the image (a canvas) can end and restart its painter.

#include "taNBase.h"

#include <QImage>

class float_Matrix;
class taMatrix;
class DataTable;

class taImage : public taNBase {
 public:
  const QImage& GetImage() const { return q_img; }
  // replaces the image (a null image too)
  void SetImage(const QImage& img);
  bool IsNull() const { return q_img.isNull(); }
  int width() const { return q_img.width(); }
  int height() const { return q_img.height(); }

  // reads an image file (PNG, JPEG, BMP, PPM ...); the name becomes the file name. False,
  // after a report saying which file, when it cannot be read, is no regular local file, or
  // declares more than kMaxPixels pixels (checked before anything is allocated)
  static constexpr qint64 kMaxPixels = qint64(1) << 28;   // 16384 x 16384
  virtual bool LoadImage(const taString& fname);
  // the decoding behind LoadImage, for any reader of image files (textures): the image, or a
  // null one after the report (fun names the caller in it)
  static QImage ReadImageFile(const taString& fname, const char* fun);
  // writes the image; the format follows the extension (PNG when there is none). Written
  // aside and renamed, so a failed save leaves an existing file as it was
  virtual bool SaveImage(const taString& fname) const;

  // a new image of that size: the old image scaled to it (smoothly), or opaque black when
  // there was none; false for a size below 1
  virtual bool SetImageSize(int w, int h);
  // scales by the two factors (smoothly); false for a result below 1 pixel
  virtual bool ScaleImage(float sx, float sy);
  // rotates by norm_deg turns (0.25 = 90 degrees counter-clockwise) about the centre,
  // keeping the size; uncovered corners become transparent
  virtual bool RotateImage(float norm_deg);
  // shifts by move_x, move_y of the image's size (lower-left origin: +y is up), keeping
  // the size; uncovered pixels become transparent
  virtual bool TranslateImage(float move_x, float move_y);

  // the grey level 0..1 (Rec. 601 weights) and the colour of pixel (x, y), (0, 0) at the
  // lower left; 0 outside the image
  float GetPixelGrey_float(int x, int y) const;
  bool GetPixelRGB_float(int x, int y, float& r, float& g, float& b) const;

  virtual bool ImageToMatrix_grey(float_Matrix& out_img) const;
  virtual bool ImageToMatrix_rgb(float_Matrix& out_img) const;
  // from a [width][height] grey or [width][height][3 or 4] colour matrix; values are
  // clipped into 0..1
  virtual bool ImageFromMatrix_grey(const float_Matrix& in_img);
  virtual bool ImageFromMatrix_rgb(const float_Matrix& in_img);
  // into / from the cell of a table column (a float column whose cells are 2-d grey or
  // 3-d colour images; row -1 = the last row); the cell's geometry is set to the image's
  virtual bool ImageToDataCell(DataTable* dt, const Variant& col, int row);
  virtual bool ImageFromDataCell(DataTable* dt, const Variant& col, int row);

  TA_BASEFUNS(taImage, taNBase);
 public:
  void Copy_(const taImage& cp) { q_img = cp.q_img; }
 protected:
  // around every change of q_img
  virtual void ImageChanging() {}
  virtual void ImageChanged() {}
  QImage q_img;
 private:
  void Initialize() {}
  void Destroy() {}
};
