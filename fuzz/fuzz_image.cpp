// Image files through taImage: whatever Qt's readers are handed (PNG, JPEG, BMP, GIF, PPM and
// the rest), loaded and turned into grey and colour matrices. The memory limit is 16 MB here
// (4 million pixels), so that a header declaring a large image is refused fast, as the
// limit refuses it in a run, and the decoders work on small images.
#include "FuzzEnv.h"
#include "float_Matrix.h"
#include "taImage.h"
#include "taMisc.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  static int argc = 1;
  static char arg0[] = "fuzz_image";
  static char* argv[] = {arg0, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
  taMisc::max_alloc_mb = 16;
  // Qt picks the reader from the content; the name only breaks ties
  static const std::string path = "/tmp/fuzz_image_" + std::to_string(::getpid()) + ".img";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  taImage im;
  if (!im.LoadImage(path)) return 0;
  float_Matrix m;
  im.ImageToMatrix_grey(m);
  im.ImageToMatrix_rgb(m);
  im.GetPixelGrey_float(0, 0);
  return 0;
}
