#pragma once
// PosVector2i: a 2-D integer position that cannot be negative: the after-edit update raises
// negative elements to 0.

#include "taVector2i.h"

class PosVector2i : public taVector2i {
 public:
  PosVector2i(int xx, int yy) { x = xx; y = yy; UpdateAfterEdit_impl(); }
  using taVector2i::operator=;
  void UpdateAfterEdit_impl() override;

  TA_SIMPLE_BASEFUNS(PosVector2i, taVector2i);
 private:
  void Initialize() {}
  void Destroy() {}
};
