#pragma once
// Variant: a tagged value used wherever a value of any reflected type travels untyped:
// program variables, script values, data-table cells, method arguments. Object values hold
// a reference (the object is ref-counted while a Variant points to it).

#include "taString.h"
#include <cstdint>

class taBase;
class taMatrix;
class TypeDef;

class Variant {
 public:
  enum VarType {
    T_Invalid = 0, T_Bool, T_Int, T_UInt, T_Int64, T_UInt64, T_Double, T_Float, T_Char,
    T_String, T_Ptr, T_Base, T_Matrix, T_MaxType = T_Matrix
  };

  Variant() = default;
  Variant(bool v) : type_(T_Bool) { d_.b = v; }
  Variant(int v) : type_(T_Int) { d_.i = v; }
  Variant(unsigned int v) : type_(T_UInt) { d_.u = v; }
  Variant(long v) : type_(T_Int64) { d_.i64 = v; }
  Variant(long long v) : type_(T_Int64) { d_.i64 = v; }
  Variant(unsigned long v) : type_(T_UInt64) { d_.u64 = v; }
  Variant(unsigned long long v) : type_(T_UInt64) { d_.u64 = v; }
  Variant(double v) : type_(T_Double) { d_.d = v; }
  Variant(float v) : type_(T_Float) { d_.f = v; }
  Variant(char v) : type_(T_Char) { d_.c = v; }
  Variant(const char* v) : type_(T_String), str_(v) {}
  Variant(const taString& v) : type_(T_String), str_(v) {}
  Variant(void* v) : type_(T_Ptr) { d_.ptr = v; }
  Variant(taBase* v);
  Variant(std::nullptr_t) : type_(T_Ptr) { d_.ptr = nullptr; }
  Variant(VarType t);  // a default value of that type
  Variant(const Variant& cp);
  Variant(Variant&& cp) noexcept;
  ~Variant();
  Variant& operator=(const Variant& cp);
  Variant& operator=(Variant&& cp) noexcept;

  VarType type() const { return type_; }
  static taString TypeName(VarType t);
  taString typeName() const { return TypeName(type_); }
  bool isInvalid() const { return type_ == T_Invalid; }
  bool isValid() const { return type_ != T_Invalid; }
  // null: invalid, a null pointer or object, or an empty string
  bool isNull() const;
  bool isNumeric() const;      // bool, any integer, float, double, char
  bool isNumericStrict() const; // integer, float, double (not bool or char)
  bool isFloatType() const { return type_ == T_Double || type_ == T_Float; }
  bool isIntType() const { return type_ >= T_Int && type_ <= T_UInt64; }
  bool isStringType() const { return type_ == T_String; }
  bool isBaseType() const { return type_ == T_Base || type_ == T_Matrix; }
  bool isPtrType() const { return type_ == T_Ptr; }

  bool toBool() const;
  int toInt() const;
  unsigned int toUInt() const;
  long long toInt64() const;
  unsigned long long toUInt64() const;
  double toDouble() const;
  float toFloat() const;
  char toChar() const;
  taString toString() const;
  void* toPtr() const;
  taBase* toBase() const;      // null unless an object
  taMatrix* toMatrix() const;  // null unless a matrix

  void setInvalid();
  // converts in place to the given type (numbers and text interconvert)
  void ChangeType(VarType t);
  // a value of type t read from text as the string form would write it
  static Variant FromString(VarType t, const taString& s);
  // d as an integer, a value past the range as its nearest end and NaN as 0: the plain cast
  // is undefined there, and scripts and files can hold any number
  static long long SaturatedInt64(double d);

  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  void release();
  void copy_from(const Variant& cp);
  VarType type_ = T_Invalid;
  union Data {
    bool b; int i; unsigned int u; long long i64; unsigned long long u64; double d; float f;
    char c; void* ptr; taBase* base;
  } d_{};
  taString str_;
};
