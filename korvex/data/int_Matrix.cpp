/*
 * Registers int_Matrix; InitVals is InitValsFmVar, with val defaulting to 0.
 */
#include "int_Matrix.h"

TA_TYPE_REG(int_Matrix, taMatrix, "a matrix of ints", "") {
  reg.Method(&int_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"}, {"0"});
}
