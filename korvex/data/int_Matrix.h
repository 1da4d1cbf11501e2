#pragma once
// int_Matrix: a matrix of ints; see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class int_Matrix : public taMatrixT<int> {
 public:
  TA_BASEFUNS(int_Matrix, taMatrixT<int>);
 public:
  void Copy_(const int_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
