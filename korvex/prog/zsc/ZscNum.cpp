/*
 * Translates a declared type or a Variant's type tag into the number kind that stands for it; the
 * two switches must agree, and a null type or one outside the five kinds gives NONE.
 */
#include "ZscNum.h"
#include "TypeDef.h"

ZscNum::Kind ZscNum::OfType(const TypeDef* td) {
  if (!td) return NONE;
  switch (td->kind) {
    case TypeDef::TK_BOOL: return BOOL;
    case TypeDef::TK_INT: return INT;
    case TypeDef::TK_INT64: return I64;
    case TypeDef::TK_FLOAT: return FLOAT;
    case TypeDef::TK_DOUBLE: return DOUBLE;
    default: return NONE;
  }
}

ZscNum::Kind ZscNum::OfVarType(Variant::VarType t) {
  switch (t) {
    case Variant::T_Bool: return BOOL;
    case Variant::T_Int: return INT;
    case Variant::T_Int64: return I64;
    case Variant::T_Float: return FLOAT;
    case Variant::T_Double: return DOUBLE;
    default: return NONE;
  }
}
