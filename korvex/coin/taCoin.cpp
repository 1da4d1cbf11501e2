/*
 * Starts Coin once, turns its read errors into toolkit warnings, and reads scene files after a
 * check that the name can be read.
 */
#include "taCoin.h"
#include "taMisc.h"
#include "taLocalFile.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>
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

SoSeparator* taCoin::ReadFile(const taString& fname, taString* why) {
  Init();
  if (!taLocalFile::CheckReadable(fname, why)) return nullptr;
  SoInput in;
  // With true, Coin posts no error of its own for a file it cannot find; why carries the reason.
  if (!in.openFile(fname.chars(), true)) {
    if (why) *why = "cannot be opened";
    return nullptr;
  }
  // The root has a reference count of zero: a ref followed by an unref deletes it.
  SoSeparator* root = SoDB::readAll(&in);
  in.closeFile();
  if (!root && why) *why = "is not an Open Inventor or VRML file Coin3D can read";
  return root;
}
