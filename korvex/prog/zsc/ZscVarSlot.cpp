#include "ZscVarSlot.h"
#include "ZscNum.h"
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
  if (v.isStringType()) return "String " + v.toString().quoted_start();
  if (taBase* b = v.toBase()) return "an object of type " + b->GetTypeDef()->name;
  if (v.isInvalid()) return "no value";
  return v.typeName() + " " + v.toString();
}

bool Fail(taString* why, const Variant& v, const TypeDef* td) {
  if (why) *why = "cannot convert " + ValueText(v) + " to " + ZscVarSlot::TypeName(td);
  return false;
}

// " (it is past the range of int, -2147483648 to 2147483647)" for a type with a range to give
void PastRange(taString* why, const TypeDef* td, long long lo, long long hi) {
  if (!why) return;
  *why += " (it is past the range of " + ZscVarSlot::TypeName(td);
  if (hi < LLONG_MAX) *why += ", " + taString(lo) + " to " + taString(hi);
  *why += ")";
}

// A number of one type given to another that cannot hold it: a float kind past an integer's
// range or nan (undefined in C++; it gave -1 for 1e30), an integer past an int's (2147483648
// became -2147483648), a finite double past a float's (it became infinite). An integer
// given to an unsigned type or to a narrower one by a cast keeps C's wrap. (shown: the value
// as it was given, for the message: the text a number was read from)
bool NumberFits(const Variant& v, const Variant& shown, const TypeDef* td, bool cast, taString* why) {
  const TypeDef::Kind k = td->kind;
  if (v.isFloatType()) {
    const double d = v.toDouble();
    double lo = 0, hi = 0;   // the integer range, open at both ends
    switch (k) {
      case TypeDef::TK_INT: case TypeDef::TK_ENUM: lo = -2147483649.0; hi = 2147483648.0; break;
      case TypeDef::TK_UINT: lo = -1.0; hi = 4294967296.0; break;
      case TypeDef::TK_INT64: lo = -9223372036854775809.0; hi = 9223372036854775808.0; break;
      case TypeDef::TK_UINT64: lo = -1.0; hi = 18446744073709551616.0; break;
      case TypeDef::TK_BYTE: lo = -1.0; hi = 256.0; break;
      case TypeDef::TK_CHAR: lo = -129.0; hi = 128.0; break;
      case TypeDef::TK_FLOAT:
        if (!std::isfinite(d) || std::fabs(d) < ZscNum::kFloatPast) return true;
        Fail(why, shown, td);
        if (why) *why += " (it is past the range of float, -3.40282e+38 to 3.40282e+38)";
        return false;
      default: return true;
    }
    if (d > lo && d < hi) return true;
    Fail(why, shown, td);
    if (std::isnan(d)) {
      if (why) *why += " (it is no number)";
    } else if (k == TypeDef::TK_INT || k == TypeDef::TK_ENUM) {
      PastRange(why, td, INT_MIN, INT_MAX);
    } else {
      PastRange(why, td, (long long)(lo + 1.0), k == TypeDef::TK_INT64 || k == TypeDef::TK_UINT64 ? LLONG_MAX : (long long)(hi - 1.0));
    }
    return false;
  }
  if (k != TypeDef::TK_INT || cast || !v.isIntType()) return true;
  const bool big = v.type() == Variant::T_UInt64 ? v.toUInt64() > (unsigned long long)INT_MAX : false;
  const long long i = v.toInt64();
  if (!big && i >= INT_MIN && i <= INT_MAX) return true;
  Fail(why, shown, td);
  PastRange(why, td, INT_MIN, INT_MAX);
  return false;
}

// a number read from text, all of it; false when the text is no number. A float type takes a
// finite number only: "nan", "inf" or "1e999" given as text is a mistake more often than not
// (the run went on with it), and a value the type cannot hold is refused after
bool TextNumber(const Variant& v, const TypeDef* td, Variant& out, taString* why) {
  taString s = v.toString().trim();
  bool ok = false;
  if (!td->IsFloat()) {
    long long i = s.toInt64(&ok);
    if (ok) { out = Variant(i); return true; }
  }
  double d = s.toDouble(&ok);
  if (!ok) return Fail(why, v, td);
  if (!std::isfinite(d) && td->IsFloat()) {
    Fail(why, v, td);
    if (!why) return false;
    // a number written past the range, or a word for a value no number is
    if (std::isinf(d) && s.str().find_first_of("0123456789") != std::string::npos) {
      if (td->kind == TypeDef::TK_FLOAT) *why += " (it is past the range of float, -3.40282e+38 to 3.40282e+38)";
      else *why += " (it is past the range of double, -1.79769e+308 to 1.79769e+308)";
    } else {
      *why += " (it is no finite number)";
    }
    return false;
  }
  out = Variant(d);
  return true;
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
    PastRange(why, td, lo, hi);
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

bool ZscVarSlot::Convert(const Variant& v, const TypeDef* td, Variant& out, taString* why, bool cast) {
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
    } else if (!TextNumber(v, td, num, why)) {
      return false;
    }
  }
  if (!NumberFits(num, v, td, cast, why)) return false;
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
