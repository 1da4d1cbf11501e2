#pragma once
// PosVector3i: a 3-D integer position that cannot be negative: the after-edit update raises
// negative elements to 0.

#include "taVector3i.h"

class PosVector3i : public taVector3i {
 public:
  PosVector3i(int xx, int yy, int zz) { x = xx; y = yy; z = zz; UpdateAfterEdit_impl(); }
  using taVector3i::operator=;
  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(PosVector3i, taVector3i);
 private:
  void Initialize() {}
  void Destroy() {}
};
