#include "zscMisc.h"

namespace {
zscShell& TheTopShell() {
  static zscShell* sh = new zscShell;   // never destroyed: scripts may run from exit handlers
  return *sh;
}
}  // namespace

zscShell* zscMisc::TopShell = &TheTopShell();

zscShell* zscMisc::GetTopShell() { return &TheTopShell(); }
