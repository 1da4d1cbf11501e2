/*
 * Holds one value whose type is chosen at run time: type_ tells which member of d_ counts, text
 * lives in str_, and an object is held by a counted reference. Construction from an object and
 * copy_from take that reference, moves hand it on, and release gives it back. The conversions read
 * the value by type_ and leave it unchanged; ChangeType and operator== are built on them.
 */
#include "Variant.h"
#include "taBase.h"
#include "TypeDef.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>

// Converting an out-of-range double to an integer is undefined, so the limits are tested first.
// The upper literal rounds to 2^63, the first value that does not fit, hence >=. In range the
// fraction is cut off: -2.9 gives -2.
long long Variant::SaturatedInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return LLONG_MAX;
  if (d <= -9223372036854775808.0) return LLONG_MIN;
  return (long long)d;
}

Variant::Variant(taBase* v) : type_(T_Base) {
  d_.base = v;
  if (v) {
    taBase::Ref(v);
    // the lookup takes the registry's lock: keep it once found (not before, as a Variant
    // made during static registration may come first)
    static std::atomic<TypeDef*> matrix_td{nullptr};
    // Threads that arrive here together may each do the lookup; they store the same pointer, so no
    // lock is needed.
    TypeDef* mtd = matrix_td.load(std::memory_order_acquire);
    if (!mtd) {
      mtd = TypeDef::FindGlobalTypeName("taMatrix");
      if (mtd) matrix_td.store(mtd, std::memory_order_release);
    }
    if (mtd && v->InheritsFrom(mtd)) type_ = T_Matrix;
  }
}

Variant::Variant(VarType t) : type_(t) {
  d_.u64 = 0;
  if (t == T_Base || t == T_Matrix) d_.base = nullptr;
}

Variant::Variant(const Variant& cp) { copy_from(cp); }
Variant::Variant(Variant&& cp) noexcept : type_(cp.type_), d_(cp.d_), str_(std::move(cp.str_)) {
  // The reference moved along with the pointer. Marking the source invalid keeps its destructor
  // from giving that reference back a second time.
  cp.type_ = T_Invalid;
  cp.d_.u64 = 0;
}
Variant::~Variant() { release(); }

Variant& Variant::operator=(const Variant& cp) {
  if (this != &cp) {
    // The copy takes its reference before the old value is released, so cp may belong to an object
    // that only this Variant keeps alive.
    Variant tmp(cp);
    *this = std::move(tmp);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& cp) noexcept {
  if (this != &cp) {
    release();
    type_ = cp.type_;
    d_ = cp.d_;
    str_ = std::move(cp.str_);
    cp.type_ = T_Invalid;
    cp.d_.u64 = 0;
  }
  return *this;
}

// Overwrites the fields without releasing what they held, so it may only run on a Variant that
// holds nothing yet.
void Variant::copy_from(const Variant& cp) {
  type_ = cp.type_;
  d_ = cp.d_;
  str_ = cp.str_;
  if ((type_ == T_Base || type_ == T_Matrix) && d_.base) taBase::Ref(d_.base);
}

void Variant::release() {
  if ((type_ == T_Base || type_ == T_Matrix) && d_.base) {
    taBase* b = d_.base;
    // Cleared before the count drops, so that code run by the object's deletion finds null here
    // and not the dying object.
    d_.base = nullptr;
    // only factory-made objects are deleted with their last reference: a Variant may also
    // point at a stack or member object
    if (b->HasBaseFlag(taBase::HEAP_MADE)) taBase::unRefDone(b);
    else taBase::unRef(b);
  }
  str_.clear();
}

// release leaves type_ as it was, so the type is reset here as well.
void Variant::setInvalid() {
  release();
  type_ = T_Invalid;
  d_.u64 = 0;
}

taString Variant::TypeName(VarType t) {
  // Indexed by the enum value: the names must stay in the order of VarType.
  static const char* names[] = {"Invalid", "bool", "int", "uint", "int64", "uint64", "double",
                                "float", "char", "String", "ptr", "taBase", "taMatrix"};
  return (t >= 0 && t <= T_MaxType) ? names[t] : "?";
}

// Null means without content, not zero: an empty string is null, the number 0 and false are not.
bool Variant::isNull() const {
  switch (type_) {
    case T_Invalid: return true;
    case T_String: return str_.empty();
    case T_Ptr: return d_.ptr == nullptr;
    case T_Base: case T_Matrix: return d_.base == nullptr;
    default: return false;
  }
}

// Both tests rely on the enum order: bool comes just before the numbers from int to float and char
// just after, and the strict test leaves those two out.
bool Variant::isNumeric() const { return type_ >= T_Bool && type_ <= T_Char; }
bool Variant::isNumericStrict() const { return type_ >= T_Int && type_ <= T_Float; }

bool Variant::toBool() const {
  switch (type_) {
    case T_Bool: return d_.b;
    case T_Int: return d_.i != 0;
    case T_UInt: return d_.u != 0;
    case T_Int64: return d_.i64 != 0;
    case T_UInt64: return d_.u64 != 0;
    // Tested as a floating value, so 0.5 is true although it converts to the integer 0.
    case T_Double: return d_.d != 0.0;
    case T_Float: return d_.f != 0.0f;
    case T_Char: return d_.c != 0;
    case T_String: return str_.toBool();
    case T_Ptr: return d_.ptr != nullptr;
    case T_Base: case T_Matrix: return d_.base != nullptr;
    default: return false;
  }
}

long long Variant::toInt64() const {
  switch (type_) {
    case T_Bool: return d_.b;
    case T_Int: return d_.i;
    case T_UInt: return d_.u;
    case T_Int64: return d_.i64;
    case T_UInt64: return (long long)d_.u64;
    case T_Double: return SaturatedInt64(d_.d);
    case T_Float: return SaturatedInt64(d_.f);
    case T_Char: return d_.c;
    case T_String: {
      bool ok;
      // The integer reading goes first because a double cannot hold every integer above 2^53. Text
      // that fails it is read as a double and cut, so "2.7" gives 2.
      long long v = str_.toInt64(&ok);
      if (!ok) v = SaturatedInt64(str_.toDouble());
      return v;
    }
    default: return 0;
  }
}

int Variant::toInt() const { return (int)toInt64(); }
unsigned int Variant::toUInt() const { return (unsigned int)toUInt64(); }
unsigned long long Variant::toUInt64() const {
  if (type_ == T_UInt64) return d_.u64;
  if (type_ == T_String) {
    // decimal, or hex after "0x", as taString reads integers
    taString t = str_.trim();
    bool hex = t.startsWith("0x") || t.startsWith("0X");
    // Unsigned parsing also covers values above LLONG_MAX. The base is given outright, so a
    // leading zero does not mean octal: "010" is 10.
    return std::strtoull(t.chars(), nullptr, hex ? 16 : 10);
  }
  return (unsigned long long)toInt64();
}

double Variant::toDouble() const {
  switch (type_) {
    case T_Double: return d_.d;
    case T_Float: return d_.f;
    // Converted directly, as the way through toInt64 would turn values above LLONG_MAX negative.
    // The types left to the default case all fit a long long.
    case T_UInt64: return (double)d_.u64;
    case T_String: return str_.toDouble();
    case T_Invalid: case T_Ptr: case T_Base: case T_Matrix: return 0.0;
    default: return (double)toInt64();
  }
}

float Variant::toFloat() const {
  if (type_ == T_Float) return d_.f;
  if (type_ == T_String) return str_.toFloat();
  return (float)toDouble();
}

char Variant::toChar() const {
  if (type_ == T_Char) return d_.c;
  // A string gives its first character and not a character code: "65" gives '6', while the integer
  // 65 gives 'A'.
  if (type_ == T_String) return str_.empty() ? '\0' : str_[0];
  return (char)toInt64();
}

taString Variant::toString() const {
  switch (type_) {
    case T_Invalid: return taString();
    case T_Bool: return taString(d_.b);
    case T_Int: return taString(d_.i);
    case T_UInt: return taString(d_.u);
    case T_Int64: return taString(d_.i64);
    case T_UInt64: return taString(d_.u64);
    case T_Double: return taString(d_.d);
    case T_Float: return taString(d_.f);
    case T_Char: return taString(d_.c);
    case T_String: return str_;
    case T_Ptr: return d_.ptr ? taString::format("%p", d_.ptr) : taString("NULL");
    case T_Base: case T_Matrix:
      return d_.base ? d_.base->GetValStr() : taString("NULL");
  }
  return taString();
}

void* Variant::toPtr() const {
  if (type_ == T_Ptr) return d_.ptr;
  if (type_ == T_Base || type_ == T_Matrix) return d_.base;
  return nullptr;
}

// The pointer is lent without a reference of its own, so it is good only while something else
// keeps the object alive.
taBase* Variant::toBase() const {
  return (type_ == T_Base || type_ == T_Matrix) ? d_.base : nullptr;
}

taMatrix* Variant::toMatrix() const {
  // The cast does not adjust the address, so it depends on taBase lying at the start of taMatrix.
  return type_ == T_Matrix ? reinterpret_cast<taMatrix*>(d_.base) : nullptr;
}

void Variant::ChangeType(VarType t) {
  if (t == type_) return;
  // The new value is built apart, because the conversions still read the old one; the final move
  // then releases it.
  Variant r;
  switch (t) {
    case T_Invalid: break;
    case T_Bool: r = Variant(toBool()); break;
    case T_Int: r = Variant(toInt()); break;
    case T_UInt: r = Variant(toUInt()); break;
    case T_Int64: r = Variant(toInt64()); break;
    case T_UInt64: r = Variant(toUInt64()); break;
    case T_Double: r = Variant(toDouble()); break;
    case T_Float: r = Variant(toFloat()); break;
    case T_Char: r = Variant(toChar()); break;
    case T_String: r = Variant(toString()); break;
    // A plain pointer holds no reference, so the object's count drops when the result is moved in.
    case T_Ptr: r = Variant(toPtr()); break;
    // The constructor picks between the two types by the object itself: asking for T_Matrix on
    // another object gives T_Base, and a value that is no object becomes a null T_Base.
    case T_Base: case T_Matrix: r = Variant(toBase()); break;
  }
  *this = std::move(r);
}

// Text cannot name an object or address, so T_Base, T_Matrix and T_Ptr come out null.
Variant Variant::FromString(VarType t, const taString& s) {
  Variant v(s);
  if (t == T_Bool) return Variant(s.toBool());
  v.ChangeType(t);
  return v;
}

bool Variant::operator==(const Variant& o) const {
  if (type_ == T_String || o.type_ == T_String) {
    // Two strings compare as text, so "1.0" differs from "1", but against a number the string is
    // converted and "1.0" equals 1. Against the other types the text forms count, which makes an
    // invalid Variant equal to "".
    if (type_ == o.type_) return str_ == o.str_;
    if (isNumeric() || o.isNumeric()) return toDouble() == o.toDouble();
    return toString() == o.toString();
  }
  if (isBaseType() || o.isBaseType() || type_ == T_Ptr || o.type_ == T_Ptr)
    return toPtr() == o.toPtr() && (isInvalid() == o.isInvalid());
  if (type_ == T_Invalid || o.type_ == T_Invalid) return type_ == o.type_;
  if (isFloatType() || o.isFloatType()) return toDouble() == o.toDouble();
  // Whole numbers avoid double, which would make 9007199254740993 equal to 9007199254740992. Bool
  // and char count as numbers here, so true equals 1.
  return toInt64() == o.toInt64();
}
