/*
 * Registers float_Matrix; InitVals is InitValsFmVar, with val defaulting to 0.
 */
#include "float_Matrix.h"

TA_TYPE_REG(float_Matrix, taMatrix, "a matrix of floats", "") {
  reg.Method(&float_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"}, {"0"});
}
