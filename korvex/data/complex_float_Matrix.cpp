/*
 * Registers complex_float_Matrix under float_Matrix, adding calls that size and count it in
 * complex values, not floats.
 */
#include "complex_float_Matrix.h"

TA_TYPE_REG(complex_float_Matrix, float_Matrix, "complex numbers: a float matrix [2][n] of real and imaginary parts", "") {
  reg.Method(&complex_float_Matrix::SetComplexSize, "SetComplexSize", "", "n complex values, all 0", {"n"});
  reg.Method(&complex_float_Matrix::ComplexCount, "ComplexCount", "", "number of complex values");
}
