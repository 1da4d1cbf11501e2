/*
 * Registers the pointer matrix type, with InitValsFmVar exposed as InitVals.
 */
#include "voidptr_Matrix.h"

TA_TYPE_REG(voidptr_Matrix, taMatrix, "a matrix of untyped pointers (not saved)", "") {
  reg.Method(&voidptr_Matrix::InitValsFmVar, "InitVals", "", "sets every element to val", {"val"});
}
