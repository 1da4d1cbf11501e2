#include "taCoin.h"
#include "taMisc.h"

#include <Inventor/SoDB.h>
#include <Inventor/errors/SoReadError.h>

namespace {
void ReadErrorToWarning(const SoError* err, void*) {
  if (!err) return;
  taMisc::Warning("Coin3D could not read a file:", err->getDebugString().getString());
}
}  // namespace

void taCoin::Init() {
  static bool done = false;   // Coin may have been started elsewhere (the viewer): still route errors
  if (done) return;
  if (!SoDB::isInitialized()) SoDB::init();
  SoReadError::setHandlerCallback(ReadErrorToWarning, nullptr);
  done = true;
}
