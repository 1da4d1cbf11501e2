#pragma once
// complex_float_Matrix: complex numbers as a float_Matrix whose innermost dimension is 2
// (0 = real part, 1 = imaginary part): a vector of n complex values is [2][n].

#include "float_Matrix.h"

class complex_float_Matrix : public float_Matrix {
 public:
  // n complex values, all 0
  bool SetComplexSize(int n) { return SetGeom(2, 2, n); }
  // number of complex values (0 when the innermost dimension is not 2)
  int ComplexCount() const { return dim(0) == 2 ? size / 2 : 0; }
  float Real(int i) const { return SafeEl_Flat(2 * i); }
  float Imag(int i) const { return SafeEl_Flat(2 * i + 1); }
  bool SetComplex(int i, float re, float im) { return Set_Flat(re, 2 * i) && Set_Flat(im, 2 * i + 1); }

  TA_BASEFUNS(complex_float_Matrix, float_Matrix);
 public:
  void Copy_(const complex_float_Matrix& cp) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
