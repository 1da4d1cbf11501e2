/*
 * Registers byte_Matrix; InitVals is InitValsFmVar, with val defaulting to 0.
 */
#include "byte_Matrix.h"

TA_TYPE_REG(byte_Matrix, taMatrix, "a matrix of bytes (0..255)", "") {
  reg.Method(&byte_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"}, {"0"});
}
