#pragma once
// String_Matrix: a matrix of text; see taMatrixT.h for access and taMatrix.h for geometry and slices.

#include "taMatrixT.h"

class String_Matrix : public taMatrixT<taString> {
 public:
  TA_BASEFUNS(String_Matrix, taMatrixT<taString>);
 public:
  void Copy_(const String_Matrix& cp) { CopyData_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
