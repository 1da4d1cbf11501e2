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
  if (SoDB::isInitialized()) return;
  SoDB::init();
  SoReadError::setHandlerCallback(ReadErrorToWarning, nullptr);
}
