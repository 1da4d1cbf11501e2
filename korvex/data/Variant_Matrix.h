#pragma once
// Variant_Matrix: a matrix of values of any type; see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class Variant_Matrix : public taMatrixT<Variant> {
 public:
  TA_BASEFUNS(Variant_Matrix, taMatrixT<Variant>);
 public:
  void Copy_(const Variant_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
