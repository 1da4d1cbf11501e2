/*
 * Registers double_Matrix; InitVals is InitValsFmVar, with val defaulting to 0.
 */
#include "double_Matrix.h"

TA_TYPE_REG(double_Matrix, taMatrix, "a matrix of doubles", "") {
  reg.Method(&double_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"}, {"0"});
}
