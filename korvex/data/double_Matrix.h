#pragma once
// double_Matrix: a matrix of doubles; see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class double_Matrix : public taMatrixT<double> {
 public:
  TA_BASEFUNS(double_Matrix, taMatrixT<double>);
 public:
  void Copy_(const double_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
