/*
 * Holds small functions compiled per operator and operand form, and the selection that leads from
 * an operator token and two number kinds to one of them. ResultKind decides whether a pair gives a
 * number at all and of which kind; Pick asks it first, then chooses by float or integer operands
 * and by result width, so the functions test no kinds when they run. Operands must be of the kinds
 * given to Pick, since the template arguments alone say which union field is read. Errors leave as
 * a ZscError with the node's line.
 */
#include "ZscNumOps.h"
#include "ZscError.h"
#include "ZscNode.h"
#include "ZscToken.h"

#include <cmath>

namespace {

using T = ZscToken;

// Kept out of line and cold so that the throwing path adds little code to the arithmetic
// functions.
[[noreturn]] __attribute__((noinline, cold)) void Fail(const ZscNode* n, const char* msg) { throw ZscError(n->line, msg); }
[[noreturn]] __attribute__((noinline, cold)) void FailShift(const ZscNode* n, long long y) {
  throw ZscError(n->line, "shift count out of range: " + taString(y));
}

// AF, BF: the operand is a float kind (held in d); DBL: the result is a double
template <int OP, bool AF, bool BF, bool DBL>
ZscNum FltBin(const ZscNode* n, ZscNum a, ZscNum b) {
  // An integer beside a float is widened here; an int64 past 2^53 can lose low bits.
  const double x = AF ? a.d : (double)a.i, y = BF ? b.d : (double)b.i;
  double r;
  if constexpr (OP == T::T_PLUS) r = x + y;
  else if constexpr (OP == T::T_MINUS) r = x - y;
  else if constexpr (OP == T::T_STAR) r = x * y;
  else if constexpr (OP == T::T_SLASH) {
    if (y == 0.0) Fail(n, "division by zero");
    r = x / y;
  } else {
    if (y == 0.0) Fail(n, "modulo by zero");
    r = std::fmod(x, y);
  }
  // Rounding after each step matters: 16777216 + 1 on floats is 16777217 in double, and the cast
  // brings it back to 16777216, as float arithmetic would.
  return ZscNum::Dbl(DBL ? r : (double)(float)r);
}

template <int OP, bool WIDE>
ZscNum IntBin(const ZscNode* n, ZscNum a, ZscNum b) {
  const long long x = a.i, y = b.i;
  long long r;
  if constexpr (OP == T::T_PLUS) r = ZscNum::WrapAdd(x, y);
  else if constexpr (OP == T::T_MINUS) r = ZscNum::WrapSub(x, y);
  else if constexpr (OP == T::T_STAR) r = ZscNum::WrapMul(x, y);
  else if constexpr (OP == T::T_SLASH) {
    if (y == 0) Fail(n, "division by zero");
    r = y == -1 ? ZscNum::WrapSub(0, x) : x / y;   // LLONG_MIN / -1 would trap
  } else if constexpr (OP == T::T_PERCENT) {
    if (y == 0) Fail(n, "modulo by zero");
    // LLONG_MIN % -1 would trap like the division, and a remainder by -1 is 0 anyway.
    r = y == -1 ? 0 : x % y;
  } else if constexpr (OP == T::T_AMP) r = x & y;
  else if constexpr (OP == T::T_PIPE) r = x | y;
  else if constexpr (OP == T::T_CARET) r = x ^ y;
  else if constexpr (OP == T::T_SHL) {
    if (y < 0 || y > 63) FailShift(n, y);
    // Shifted as unsigned, so a negative x or a bit reaching the sign stays defined.
    r = (long long)((unsigned long long)x << y);
  } else {
    if (y < 0 || y > 63) FailShift(n, y);
    r = x >> y;
  }
  // An int result keeps the low 32 bits: 2147483647 + 1 becomes -2147483648. A shift count of 40
  // passes the range test on an int too, and 1 << 40 then gives 0.
  return ZscNum::Int(WIDE ? r : (long long)(int)r);
}

// a NaN compares unequal to everything, as IEEE comparisons do
template <int OP, bool AF, bool BF>
ZscNum CmpBin(const ZscNode*, ZscNum a, ZscNum b) {
  bool r;
  if constexpr (AF || BF) {
    const double x = AF ? a.d : (double)a.i, y = BF ? b.d : (double)b.i;
    if constexpr (OP == T::T_EQ) r = x == y;
    else if constexpr (OP == T::T_NE) r = !(x == y);
    else if constexpr (OP == T::T_LT) r = x < y;
    else if constexpr (OP == T::T_LE) r = x <= y;
    else if constexpr (OP == T::T_GT) r = x > y;
    else r = x >= y;
  } else {
    // Two integers are compared without going through double, so large int64 values that differ in
    // the lowest bit stay distinct.
    const long long x = a.i, y = b.i;
    if constexpr (OP == T::T_EQ) r = x == y;
    else if constexpr (OP == T::T_NE) r = x != y;
    else if constexpr (OP == T::T_LT) r = x < y;
    else if constexpr (OP == T::T_LE) r = x <= y;
    else if constexpr (OP == T::T_GT) r = x > y;
    else r = x >= y;
  }
  return ZscNum::Int(r);
}

// Reached with at least one float operand, so the last return means an integer on the left.
template <int OP> ZscNumOps::BinFn PickFlt(bool af, bool bf, bool dbl) {
  if (af && bf) return dbl ? &FltBin<OP, true, true, true> : &FltBin<OP, true, true, false>;
  if (af) return dbl ? &FltBin<OP, true, false, true> : &FltBin<OP, true, false, false>;
  return dbl ? &FltBin<OP, false, true, true> : &FltBin<OP, false, true, false>;
}
template <int OP> ZscNumOps::BinFn PickArith(bool af, bool bf, bool dbl, bool wide) {
  if (af || bf) return PickFlt<OP>(af, bf, dbl);
  return wide ? &IntBin<OP, true> : &IntBin<OP, false>;
}
template <int OP> ZscNumOps::BinFn PickInt(bool wide) { return wide ? &IntBin<OP, true> : &IntBin<OP, false>; }
template <int OP> ZscNumOps::BinFn PickCmp(bool af, bool bf) {
  if (af && bf) return &CmpBin<OP, true, true>;
  if (af) return &CmpBin<OP, true, false>;
  if (bf) return &CmpBin<OP, false, true>;
  return &CmpBin<OP, false, false>;
}

}  // namespace

ZscNum::Kind ZscNumOps::ResultKind(int op, ZscNum::Kind a, ZscNum::Kind b) {
  if (a == ZscNum::NONE || b == ZscNum::NONE) return ZscNum::NONE;
  const bool flt = ZscNum::IsFlt(a) || ZscNum::IsFlt(b);
  const bool wide = a == ZscNum::I64 || b == ZscNum::I64;
  switch (op) {
    case T::T_EQ: case T::T_NE: case T::T_LT: case T::T_LE: case T::T_GT: case T::T_GE:
      return ZscNum::BOOL;
    case T::T_PLUS: case T::T_MINUS: case T::T_STAR: case T::T_SLASH: case T::T_PERCENT:
      if (flt) return a == ZscNum::DOUBLE || b == ZscNum::DOUBLE ? ZscNum::DOUBLE : ZscNum::FLOAT;
      // Bools count as ints here: true + true is the int 2.
      return wide ? ZscNum::I64 : ZscNum::INT;
    case T::T_AMP: case T::T_PIPE: case T::T_CARET: case T::T_SHL: case T::T_SHR:
      if (flt) return ZscNum::NONE;
      return wide ? ZscNum::I64 : ZscNum::INT;
  }
  return ZscNum::NONE;
}

ZscNumOps::BinFn ZscNumOps::Pick(int op, ZscNum::Kind a, ZscNum::Kind b) {
  // Lets the switch below ignore floats under bit operators, for which PickInt has no form.
  if (ResultKind(op, a, b) == ZscNum::NONE) return nullptr;
  const bool af = ZscNum::IsFlt(a), bf = ZscNum::IsFlt(b);
  // These two repeat the choices made in ResultKind and must change with it, or a result would be
  // rounded or cut to another kind than the one announced.
  const bool dbl = a == ZscNum::DOUBLE || b == ZscNum::DOUBLE;
  const bool wide = a == ZscNum::I64 || b == ZscNum::I64;
  switch (op) {
    case T::T_PLUS: return PickArith<T::T_PLUS>(af, bf, dbl, wide);
    case T::T_MINUS: return PickArith<T::T_MINUS>(af, bf, dbl, wide);
    case T::T_STAR: return PickArith<T::T_STAR>(af, bf, dbl, wide);
    case T::T_SLASH: return PickArith<T::T_SLASH>(af, bf, dbl, wide);
    case T::T_PERCENT: return PickArith<T::T_PERCENT>(af, bf, dbl, wide);
    case T::T_AMP: return PickInt<T::T_AMP>(wide);
    case T::T_PIPE: return PickInt<T::T_PIPE>(wide);
    case T::T_CARET: return PickInt<T::T_CARET>(wide);
    case T::T_SHL: return PickInt<T::T_SHL>(wide);
    case T::T_SHR: return PickInt<T::T_SHR>(wide);
    case T::T_EQ: return PickCmp<T::T_EQ>(af, bf);
    case T::T_NE: return PickCmp<T::T_NE>(af, bf);
    case T::T_LT: return PickCmp<T::T_LT>(af, bf);
    case T::T_LE: return PickCmp<T::T_LE>(af, bf);
    case T::T_GT: return PickCmp<T::T_GT>(af, bf);
    case T::T_GE: return PickCmp<T::T_GE>(af, bf);
  }
  return nullptr;
}
