#pragma once
// taCoin: the one place that starts Coin3D for the toolkit and the models. Init is safe to
// call any number of times and needs no display. It routes Coin's read errors to the
// toolkit's warnings (so a file Coin cannot parse is reported with its name) and installs no
// URL or network callback: Coin then reads local files only.

class taCoin {
 public:
  static void Init();
};
