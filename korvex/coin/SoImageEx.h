#pragma once
// SoImageEx: image files into Coin3D texture nodes through QImage, so that every format Qt
// reads (PNG, JPEG, GIF, TIFF, ...) can texture a shape. Coin keeps images bottom row
// first; the rows are flipped on the way in. Names are read as local files only.

#include "taString.h"

class SoTexture2;
class QImage;

class SoImageEx {
 public:
  // loads fname into tex's image field; false (tex untouched) when the name is a URL, the
  // file is missing or unreadable, Qt cannot decode it, it is larger than 32767 pixels a
  // side, or it declares more than taImage::LoadImage reads (the last three reported)
  static bool SetTextureFile(SoTexture2* tex, const taString& fname);
  // grey images give 1 component, opaque colour 3, images with alpha 4
  static bool SetTextureImage(SoTexture2* tex, const QImage& img);
};
