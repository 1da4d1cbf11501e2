#pragma once
// voidptr_Matrix: a matrix of untyped pointers (not saved); see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class voidptr_Matrix : public taMatrixT<void*> {
 public:
  TA_BASEFUNS(voidptr_Matrix, taMatrixT<void*>);
 public:
  void Copy_(const voidptr_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
