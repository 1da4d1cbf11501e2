/*
 * Registers Variant_Matrix; InitVals is InitValsFmVar, and val has no default.
 */
#include "Variant_Matrix.h"

TA_TYPE_REG(Variant_Matrix, taMatrix, "a matrix of values of any type", "") {
  reg.Method(&Variant_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"});
}
