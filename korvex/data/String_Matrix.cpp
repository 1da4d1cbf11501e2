/*
 * Registers String_Matrix; InitVals is InitValsFmVar, and val has no default.
 */
#include "String_Matrix.h"

TA_TYPE_REG(String_Matrix, taMatrix, "a matrix of text", "") {
  reg.Method(&String_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"});
}
