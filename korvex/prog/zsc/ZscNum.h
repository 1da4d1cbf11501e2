#pragma once
// ZscNum: a number the script engine keeps without a Variant: the locals declared bool, int,
// int64_t, float or double, and the temporaries of expressions whose types the script fixes.
// The kind, known when the script is checked, says which field holds the value and which
// Variant type it stands for. A float is kept in d rounded to float after every step, so the
// results are those of the Variant arithmetic, bit for bit.

#include "Variant.h"

#include <cmath>

class TypeDef;

struct ZscNum {
  enum Kind : unsigned char { NONE = 0, BOOL, INT, I64, FLOAT, DOUBLE };

  union {
    long long i;   // BOOL (0 or 1), INT, I64
    double d;      // FLOAT, DOUBLE
  };

  ZscNum() : i(0) {}
  static ZscNum Int(long long v) { ZscNum n; n.i = v; return n; }
  static ZscNum Dbl(double v) { ZscNum n; n.d = v; return n; }

  static bool IsFlt(Kind k) { return k >= FLOAT; }
  // integer steps without signed overflow: wrapped, as the machine does
  static long long WrapAdd(long long x, long long y) { return (long long)((unsigned long long)x + (unsigned long long)y); }
  static long long WrapSub(long long x, long long y) { return (long long)((unsigned long long)x - (unsigned long long)y); }
  static long long WrapMul(long long x, long long y) { return (long long)((unsigned long long)x * (unsigned long long)y); }
  // the kind a variable of declared or stored type td keeps; NONE for any other type
  static Kind OfType(const TypeDef* td);
  // the kind of a Variant of that type; NONE for any other
  static Kind OfVarType(Variant::VarType t);

  bool Truth(Kind k) const { return IsFlt(k) ? d != 0.0 : i != 0; }
  double AsDouble(Kind k) const { return IsFlt(k) ? d : (double)i; }
  Variant ToVar(Kind k) const {
    switch (k) {
      case BOOL: return Variant(i != 0);
      case INT: return Variant((int)i);
      case I64: return Variant(i);
      case FLOAT: return Variant((float)d);
      case DOUBLE: return Variant(d);
      default: return Variant();
    }
  }
  // v read as kind k, as the Variant conversions read it
  static ZscNum FromVar(const Variant& v, Kind k) {
    if (IsFlt(k)) return Dbl(k == FLOAT ? (double)v.toFloat() : v.toDouble());
    if (k == BOOL) return Int(v.toBool());
    if (k == INT) return Int(v.toInt());
    return Int(v.toInt64());
  }
  // whether a variable of kind to holds this value of kind from as it is: not a float past an
  // integer's range or nan (undefined in C++), an integer past an int's (unless cast, which
  // wraps it as C does), nor a finite double past a float's (it would be infinite)
  bool Fits(Kind from, Kind to, bool cast = false) const {
    switch (to) {
      case INT:
        if (IsFlt(from)) return d > -2147483649.0 && d < 2147483648.0;
        return cast || from != I64 || (i >= -2147483648LL && i <= 2147483647LL);
      case I64: return !IsFlt(from) || (d >= -9223372036854775808.0 && d < 9223372036854775808.0);
      case FLOAT: return from != DOUBLE || !std::isfinite(d) || std::fabs(d) < kFloatPast;
      default: return true;
    }
  }
  // what rounds to the largest float is one still (its shortest text reads a little over it);
  // from halfway to the next power of two, (2 - 2^-24) * 2^127, on it is infinite
  static constexpr double kFloatPast = 340282356779733661637539395458142568448.0;
  // this value of kind from as a variable of kind to holds it (the declared-type conversion)
  ZscNum To(Kind from, Kind to) const {
    if (from == to) return *this;
    switch (to) {
      case BOOL: return Int(Truth(from));
      case INT: return Int((int)(IsFlt(from) ? Variant::SaturatedInt64(d) : i));
      case I64: return Int(IsFlt(from) ? Variant::SaturatedInt64(d) : i);
      case FLOAT: return Dbl((double)(float)AsDouble(from));
      case DOUBLE: return Dbl(AsDouble(from));
      default: return *this;
    }
  }
};
