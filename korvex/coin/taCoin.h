#pragma once
// taCoin: the one place that starts Coin3D for the toolkit and the models. Init is safe to
// call any number of times and needs no display. It routes Coin's read errors to the
// toolkit's warnings (so a file Coin cannot parse is reported with its name) and installs no
// URL or network callback: Coin then reads local files only.

#include "taString.h"

class SoSeparator;

class taCoin {
 public:
  static void Init();
  // reads an Open Inventor or VRML file: a local, readable file only (a URL is refused);
  // null with the reason when it cannot be read. The caller owns the scene (unreferenced).
  static SoSeparator* ReadFile(const taString& fname, taString* why = nullptr);
};
