#pragma once
// float_Matrix: a matrix of floats; see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class float_Matrix : public taMatrixT<float> {
 public:
  TA_BASEFUNS(float_Matrix, taMatrixT<float>);
 public:
  void Copy_(const float_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
