#pragma once
// byte_Matrix: a matrix of bytes (0..255); see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class byte_Matrix : public taMatrixT<uint8_t> {
 public:
  TA_BASEFUNS(byte_Matrix, taMatrixT<uint8_t>);
 public:
  void Copy_(const byte_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
