#include "ZscVarSlot.h"
#include "taBase.h"

#include <climits>
#include <cmath>

taString ZscVarSlot::TypeName(const TypeDef* td) {
  if (!td) return "?";
  if (td->IsClass()) return td->name + "*";
  if ((td->IsPointer() || td->IsSmartRef()) && td->pointee) return td->pointee->name + "*";
  switch (td->kind) {
    case TypeDef::TK_STRING: return "String";
    case TypeDef::TK_VARIANT: return "Variant";
    default: return td->name;
  }
}

namespace {

taString ValueText(const Variant& v) {
  if (v.isStringType()) return "String " + v.toString().quoted();
  if (taBase* b = v.toBase()) return "an object of type " + b->GetTypeDef()->name;
  if (v.isInvalid()) return "no value";
  return v.typeName() + " " + v.toString();
}

bool Fail(taString* why, const Variant& v, const TypeDef* td) {
  if (why) *why = "cannot convert " + ValueText(v) + " to " + ZscVarSlot::TypeName(td);
  return false;
}

// a number read from text, all of it; false when the text is no number
bool TextNumber(const Variant& v, bool want_float, Variant& out) {
  taString s = v.toString().trim();
  bool ok = false;
  if (!want_float) {
    long long i = s.toInt64(&ok);
    if (ok) { out = Variant(i); return true; }
  }
  double d = s.toDouble(&ok);
  if (ok) out = Variant(d);
  return ok;
}

// Text read into an integer type must be a whole number that the type holds: "2.5" for an int
// would be cut to 2 and "4294967297" wrapped to 1, and the run would go on a value other than
// the one written. (A number converts as in C; only text is held to what it says.)
bool TextInt(const Variant& v, const TypeDef* td, Variant& out, taString* why) {
  long long lo = LLONG_MIN, hi = LLONG_MAX;
  switch (td->kind) {
    case TypeDef::TK_INT: lo = INT_MIN; hi = INT_MAX; break;
    case TypeDef::TK_UINT: lo = 0; hi = UINT_MAX; break;
    case TypeDef::TK_UINT64: lo = 0; break;
    case TypeDef::TK_BYTE: lo = 0; hi = 255; break;
    default: break;   // an enum checks its own values after
  }
  const taString s = v.toString().trim();
  bool ok = false;
  long long i = s.toInt64(&ok);
  bool in_range = ok && i >= lo && i <= hi;
  if (!ok) {
    const double d = s.toDouble(&ok);
    if (!ok) return Fail(why, v, td);
    if (std::isnan(d) || (std::isfinite(d) && d != std::floor(d))) {
      Fail(why, v, td);
      if (why) *why += " (it is no whole number)";
      return false;
    }
    in_range = d >= (double)lo && (hi == LLONG_MAX ? d < 9223372036854775808.0 : d <= (double)hi);
    i = in_range ? (long long)d : 0;
  }
  if (!in_range) {
    Fail(why, v, td);
    if (why) {
      *why += " (it is past the range of " + ZscVarSlot::TypeName(td);
      if (hi < LLONG_MAX) *why += ", " + taString(lo) + " to " + taString(hi);
      *why += ")";
    }
    return false;
  }
  out = Variant(i);
  return true;
}

bool IsIntKind(TypeDef::Kind k) {
  return k == TypeDef::TK_INT || k == TypeDef::TK_UINT || k == TypeDef::TK_INT64 || k == TypeDef::TK_UINT64 ||
         k == TypeDef::TK_BYTE || k == TypeDef::TK_ENUM;
}

}  // namespace

bool ZscVarSlot::Convert(const Variant& v, const TypeDef* td, Variant& out, taString* why) {
  if (!td) { out = v; return true; }
  TypeDef::Kind k = td->kind;
  if (k == TypeDef::TK_VARIANT) { out = v; return true; }
  if (td->IsClass() || td->IsPointer() || td->IsSmartRef()) {
    TypeDef* ot = td->IsClass() ? const_cast<TypeDef*>(td) : td->pointee;
    if (v.isBaseType()) {
      taBase* b = v.toBase();
      if (b && ot && !b->InheritsFrom(ot)) return Fail(why, v, td);
      out = Variant(b);
      return true;
    }
    if (v.isInvalid() || (v.isPtrType() && !v.toPtr())) { out = Variant((taBase*)nullptr); return true; }
    return Fail(why, v, td);
  }
  // a type member is given the type's name (as it reads); "" and NULL are none
  if (k == TypeDef::TK_TYPEDEF) {
    if (!v.isStringType() && !v.isInvalid() && !(v.isBaseType() && !v.toBase())) return Fail(why, v, td);
    const taString nm = v.isStringType() ? v.toString().trim() : taString();
    if (nm.nonempty() && nm != "NULL" && !TypeDef::FindGlobalTypeName(nm)) {
      if (why) *why = "no type named " + nm.excerpt();
      return false;
    }
    out = Variant(nm);
    return true;
  }
  if (k == TypeDef::TK_STRING) {
    if (v.isBaseType()) {
      taBase* b = v.toBase();
      out = Variant(b ? b->GetPath() : taString("NULL"));
    } else {
      out = Variant(v.toString());
    }
    return true;
  }
  // numbers, bools and enums: objects do not convert, text must be a number (or an enum name)
  if (v.isBaseType() || v.isPtrType()) {
    if (k == TypeDef::TK_BOOL) { out = Variant(v.toBool()); return true; }
    return Fail(why, v, td);
  }
  Variant num = v;
  if (v.isStringType()) {
    if (k == TypeDef::TK_BOOL) { out = Variant(v.toString().toBool()); return true; }
    if (k == TypeDef::TK_ENUM) {
      bool ok = false;
      int e = td->IsBitFlags() ? td->GetFlagsVal(v.toString(), &ok) : td->GetEnumVal(v.toString(), &ok);
      if (ok) { out = Variant(e); return true; }
    }
    if (IsIntKind(k)) {
      if (!TextInt(v, td, num, why)) return false;
    } else if (!TextNumber(v, td->IsFloat(), num)) {
      return Fail(why, v, td);
    }
  }
  switch (k) {
    case TypeDef::TK_BOOL: out = Variant(num.toBool()); return true;
    case TypeDef::TK_INT: out = Variant(num.toInt()); return true;
    case TypeDef::TK_ENUM:
      if (!td->EnumValueFits(num.toInt64())) {
        if (why) *why = num.toString() + " is no value of " + (td->owner ? td->owner->name + "::" : taString()) + td->name;
        return false;
      }
      out = Variant(num.toInt());
      return true;
    case TypeDef::TK_UINT: out = Variant(num.toUInt()); return true;
    case TypeDef::TK_INT64: out = Variant(num.toInt64()); return true;
    case TypeDef::TK_UINT64: out = Variant(num.toUInt64()); return true;
    case TypeDef::TK_FLOAT: out = Variant(num.toFloat()); return true;
    case TypeDef::TK_DOUBLE: out = Variant(num.toDouble()); return true;
    case TypeDef::TK_CHAR: out = Variant(num.toChar()); return true;
    case TypeDef::TK_BYTE: out = Variant(num.toInt() & 0xff); return true;
    default: break;
  }
  return Fail(why, v, td);
}

Variant ZscVarSlot::ZeroOf(const TypeDef* td) {
  if (!td) return Variant();
  if (td->IsClass() || td->IsPointer() || td->IsSmartRef()) return Variant((taBase*)nullptr);
  switch (td->kind) {
    case TypeDef::TK_BOOL: return Variant(false);
    case TypeDef::TK_INT: case TypeDef::TK_ENUM: case TypeDef::TK_BYTE: return Variant(0);
    case TypeDef::TK_UINT: return Variant(0u);
    case TypeDef::TK_INT64: return Variant(0LL);
    case TypeDef::TK_UINT64: return Variant(0ULL);
    case TypeDef::TK_FLOAT: return Variant(0.0f);
    case TypeDef::TK_DOUBLE: return Variant(0.0);
    case TypeDef::TK_CHAR: return Variant('\0');
    case TypeDef::TK_STRING: return Variant(taString());
    default: return Variant();
  }
}

bool ZscVarSlot::Set(const Variant& v, taString* why) const {
  if (!valid()) {
    if (why) *why = "the variable has no storage";
    return false;
  }
  if (read_only) {
    if (why) *why = "the variable is read-only";
    return false;
  }
  Variant cv;
  if (!Convert(v, type, cv, why)) return false;
  if (!StoreType()->SetValVar(cv, addr)) {
    if (why) *why = "cannot store " + cv.typeName() + " in " + TypeName(type);
    return false;
  }
  return true;
}
