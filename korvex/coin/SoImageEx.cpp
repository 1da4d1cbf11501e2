/*
 * Turns a decoded image into tightly packed bytes, bottom row first, and stores them in a Coin
 * texture node; the file route only decodes and then takes the same conversion.
 */
#include "SoImageEx.h"
#include "taCoin.h"
#include "taImage.h"

#include <QImage>
#include <QString>
#include <Inventor/nodes/SoTexture2.h>

#include <cstring>
#include <vector>

bool SoImageEx::SetTextureFile(SoTexture2* tex, const taString& fname) {
  if (!tex) return false;
  // read as every image file is: sizes past the limits are refused before they are decoded
  const QImage img = taImage::ReadImageFile(fname, "SoImageEx::SetTextureFile");
  return !img.isNull() && SetTextureImage(tex, img);
}

bool SoImageEx::SetTextureImage(SoTexture2* tex, const QImage& src) {
  // SbVec2s holds shorts, so a side above 32767 would not survive the casts below.
  if (!tex || src.isNull() || src.width() > 32767 || src.height() > 32767) return false;
  taCoin::Init();
  QImage img;
  int nc;
  if (src.allGray() && !src.hasAlphaChannel()) {
    img = src.convertToFormat(QImage::Format_Grayscale8);
    nc = 1;
  } else if (src.hasAlphaChannel()) {
    img = src.convertToFormat(QImage::Format_RGBA8888);
    nc = 4;
  } else {
    img = src.convertToFormat(QImage::Format_RGB888);
    nc = 3;
  }
  const int w = img.width(), h = img.height();
  const size_t row = (size_t)w * nc;
  std::vector<unsigned char> buf(row * h);
  // Rows are copied singly because QImage pads scan lines to 4 bytes: 5 RGB pixels take 15 bytes
  // in buf but 16 in img.
  for (int y = 0; y < h; ++y)   // Coin's first row is the bottom one
    std::memcpy(buf.data() + (size_t)(h - 1 - y) * row, img.constScanLine(y), row);
  tex->image.setValue(SbVec2s((short)w, (short)h), nc, buf.data());
  return true;
}
