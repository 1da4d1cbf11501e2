/*
 * Adds typed storage and access to the untyped matrix base. data_ owns the elements, while el is
 * what all access goes through; in a slice data_ stays empty and el points into the root's data_.
 * SetElPtr_ must therefore run after each change of storage, on the matrix first and then on its
 * slices. The virtual calls of the base check the index and pass the element to taMatrixElOps,
 * which picks the conversion for T at compile time.
 */
#pragma once
// taMatrixT<T>: a matrix of T stored in one contiguous std::vector. `el` points at the
// first element (of the own storage, or of the parent's for a slice): hot loops index it
// directly. FastEl* do no checks; SafeEl* give T() out of range.

#include "taMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// conversions of one element type to and from the untyped forms
template <class T> struct taMatrixElOps {
  static Variant ToVar(const T& v) {
    // A byte goes into the Variant as an int.
    if constexpr (std::is_same_v<T, uint8_t>) return Variant((int)v);
    else return Variant(v);
  }
  static bool FromVar(const Variant& v, T& out) {
    if constexpr (std::is_same_v<T, float>) out = v.toFloat();
    else if constexpr (std::is_same_v<T, double>) out = v.toDouble();
    else if constexpr (std::is_same_v<T, int>) out = v.toInt();
    else if constexpr (std::is_same_v<T, uint8_t>) out = (uint8_t)v.toInt();
    else if constexpr (std::is_same_v<T, taString>) out = v.toString();
    else if constexpr (std::is_same_v<T, Variant>) out = v;
    else if constexpr (std::is_same_v<T, void*>) out = v.toPtr();
    // True for every type, so SetFmVar_Flat fails only on an index out of range.
    return true;
  }
  static taString ToStr(const T& v) {
    if constexpr (std::is_same_v<T, uint8_t>) return taString((int)v);
    else if constexpr (std::is_same_v<T, taString>) return v;
    else if constexpr (std::is_same_v<T, Variant>) return v.toString();
    else if constexpr (std::is_same_v<T, void*>) return v ? taString::format("%p", v) : taString("0");
    else return taString(v);
  }
  // false when the text is not a value of the type (out is left alone)
  static bool FromStr(const taString& s, T& out) {
    // Stays true for text and Variant elements, which take any string as it is.
    bool ok = true;
    if constexpr (std::is_same_v<T, float>) { float v = s.trim().toFloat(&ok); if (ok) out = v; }
    else if constexpr (std::is_same_v<T, double>) { double v = s.trim().toDouble(&ok); if (ok) out = v; }
    else if constexpr (std::is_same_v<T, int>) {
      taString t = s.trim();
      int v = t.toInt(&ok);
      if (!ok) {   // "3.0" from other tools, when it fits
        double d = t.toDouble(&ok);
        // The open bounds admit just the values whose truncation fits an int: 2147483647.5 passes
        // and becomes 2147483647, while 2147483648 fails. NaN fails both comparisons.
        ok = ok && d > -2147483649.0 && d < 2147483648.0;
        if (ok) v = (int)d;
      }
      if (ok) out = v;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
      int v = s.trim().toInt(&ok);
      ok = ok && v >= 0 && v <= 255;
      if (ok) out = (uint8_t)v;
    } else if constexpr (std::is_same_v<T, taString>) out = s;
    else if constexpr (std::is_same_v<T, Variant>) out = Variant(s);
    else if constexpr (std::is_same_v<T, void*>) {
      ok = s.trim() == "0";   // addresses do not survive text
      if (ok) out = nullptr;
    }
    return ok;
  }
  static double ToDouble(const T& v) {
    if constexpr (std::is_arithmetic_v<T>) return (double)v;
    else if constexpr (std::is_same_v<T, taString>) return v.toDouble();
    else if constexpr (std::is_same_v<T, Variant>) return v.toDouble();
    else return 0.0;
  }
  static T FromDouble(double d) {
    // Casting to an integer type drops the fraction: 2.9 becomes 2.
    if constexpr (std::is_arithmetic_v<T>) return (T)d;
    else if constexpr (std::is_same_v<T, taString>) return taString(d);
    else if constexpr (std::is_same_v<T, Variant>) return Variant(d);
    else return T();
  }
};

// T can be any type the conversions above handle. Writes through a slice land in the root's
// elements, whichever access call is used.
template <class T> class taMatrixT : public taMatrix {
 public:
  using ElType = T;
  T* el = nullptr;   // the elements, flat, innermost dimension fastest

  // --- unchecked access
  T& FastEl_Flat(int i) { return el[i]; }
  const T& FastEl_Flat(int i) const { return el[i]; }
  T& FastEl(int d0) { return el[d0]; }
  // In [2,3], position (1,2) is 1 + 2 * 2 = 5, the last element.
  T& FastEl2d(int d0, int d1) { return el[d0 + d1 * geom.FastEl(0)]; }
  const T& FastEl2d(int d0, int d1) const { return el[d0 + d1 * geom.FastEl(0)]; }
  T& FastEl3d(int d0, int d1, int d2) {
    // In [2,3,4], position (1,2,3) is 1 + 2 * (2 + 3 * 3) = 23, the last of 24 elements.
    return el[d0 + geom.FastEl(0) * (d1 + d2 * geom.FastEl(1))];
  }
  const T& FastEl3d(int d0, int d1, int d2) const {
    return el[d0 + geom.FastEl(0) * (d1 + d2 * geom.FastEl(1))];
  }
  T& FastEl4d(int d0, int d1, int d2, int d3) {
    return el[d0 + geom.FastEl(0) * (d1 + geom.FastEl(1) * (d2 + d3 * geom.FastEl(2)))];
  }
  const T& FastEl4d(int d0, int d1, int d2, int d3) const {
    return el[d0 + geom.FastEl(0) * (d1 + geom.FastEl(1) * (d2 + d3 * geom.FastEl(2)))];
  }
  // pos must lie inside the matrix: the index of a position outside is -1.
  T& FastElN(const MatrixGeom& pos) { return el[geom.IndexFmDimsN(pos)]; }

  // --- checked access
  T SafeEl_Flat(int i) const { return InRangeFlat(i) ? el[i] : T(); }
  T SafeEl(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0) const {
    // A position out of range becomes index -1, which SafeEl_Flat answers with T().
    return SafeEl_Flat(SafeElIndex(d0, d1, d2, d3, d4, d5));
  }
  bool Set_Flat(const T& v, int i) {
    if (!InRangeFlat(i)) return false;
    el[i] = v;
    return true;
  }
  bool Set(const T& v, int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0) {
    return Set_Flat(v, SafeElIndex(d0, d1, d2, d3, d4, d5));
  }
  void InitVals(const T& v = T()) { std::fill(el, el + size, v); }
  int FindEl_Flat(const T& v, int st = 0) const {
    // A negative st searches from the start, and one past the end gives -1.
    for (int i = std::max(st, 0); i < size; ++i)
      if (el[i] == v) return i;
    return -1;
  }
  // fills from a C array of n values (extra values are ignored)
  void InitFromArray(const T* vals, int n) {
    // When n is smaller than the matrix, the remaining elements keep their values.
    for (int i = 0; i < size && i < n; ++i) el[i] = vals[i];
  }

  // --- untyped access
  TypeDef* El_TypeDef() const override { return TypeOf<T>(); }
  size_t El_SizeOf() const override { return sizeof(T); }
  ValType GetDataValType() const override {
    if constexpr (std::is_same_v<T, uint8_t>) return VT_BYTE;
    else if constexpr (std::is_same_v<T, void*>) return VT_VOIDPTR;
    else return ValTypeForType(TypeOf<T>());
  }
  Variant SafeElAsVar_Flat(int i) const override {
    return InRangeFlat(i) ? taMatrixElOps<T>::ToVar(el[i]) : Variant();
  }
  taString SafeElAsStr_Flat(int i) const override {
    return InRangeFlat(i) ? taMatrixElOps<T>::ToStr(el[i]) : taString();
  }
  double SafeElAsDouble_Flat(int i) const override {
    return InRangeFlat(i) ? taMatrixElOps<T>::ToDouble(el[i]) : 0.0;
  }
  bool SetFmVar_Flat(const Variant& val, int i) override {
    return InRangeFlat(i) && taMatrixElOps<T>::FromVar(val, el[i]);
  }
  bool SetFmStr_Flat(const taString& val, int i) override {
    // The range test comes first, so el[i] is not formed for a bad index; text that does not parse
    // leaves the element as it was.
    return InRangeFlat(i) && taMatrixElOps<T>::FromStr(val, el[i]);
  }
  bool SetFmDouble_Flat(double val, int i) override {
    if (!InRangeFlat(i)) return false;
    el[i] = taMatrixElOps<T>::FromDouble(val);
    return true;
  }
  int FindVal_Flat(const Variant& val, int st = 0) const override {
    T v{};
    // val is converted once, so the search compares plain T values.
    taMatrixElOps<T>::FromVar(val, v);
    return FindEl_Flat(v, st);
  }
  void InitValsFmVar(const Variant& val) override {
    T v{};
    taMatrixElOps<T>::FromVar(val, v);
    InitVals(v);
  }

  TA_TMPLT_TYPEFUNS(taMatrixT, taMatrix);
 public:
  taMatrixT() = default;
  // data_ and el start out empty here; the values come over through CopyData_, which classes such
  // as float_Matrix call from Copy_.
  taMatrixT(const taMatrixT& cp) : taMatrix(cp) {}

 protected:
  // values and geometry of cp; a slice takes only values, and only of its own size
  void CopyData_(const taMatrixT& cp) {
    if (&cp == this) return;
    if (isSlice()) {
      if (TestError(cp.size != size, "Copy", "a slice of", taString(size),
                    "elements cannot take", taString(cp.size)))
        return;
      // Writes into the root's elements; the slice's own shape is kept.
      std::copy(cp.el, cp.el + size, el);
      return;
    }
    // Copied in full before anything changes, because cp may be a slice of this matrix and its el
    // may point into data_.
    std::vector<T> nd(cp.el, cp.el + cp.size);
    data_.swap(nd);
    geom.Copy(cp.geom);
    // cp.geom and cp.size must be read before UpdateSlices_: if cp is a slice of this matrix, that
    // call may empty it.
    size = cp.size;
    SetElPtr_();
    UpdateSlices_();
  }
  bool Alloc_(int n) override {
    try {
      // Keeps the leading elements and value-initializes new ones, which gives 0, empty text or
      // null.
      data_.resize(n);
      // Spare memory is given back only when it is large: at n = 100, above a capacity of 264.
      // Removing a few rows thus does not reallocate each time.
      if ((int)data_.capacity() > 2 * n + 64) data_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    SetElPtr_();
    return true;
  }
  void SetElPtr_() override {
    // slice_off_ counts from the root's first element, so the root's el must be up to date before
    // its slices are re-pointed.
    if (slice_par_) el = size > 0 ? static_cast<taMatrixT*>(slice_par_)->el + slice_off_ : nullptr;
    else el = data_.data();
  }
  void MoveFlat_(int from, int to, int n) override {
    if (n <= 0 || from == to) return;
    // The direction follows the move so that overlapping ranges do not overwrite elements still to
    // be read: front to back when moving down, back to front when moving up. Vacated places may
    // hold moved-from values, which InsertFrames zeroes and RemoveFrames cuts off.
    if (from > to) std::move(el + from, el + from + n, el + to);
    else std::move_backward(el + from, el + from + n, el + to + n);
  }
  void ZeroFlat_(int st, int n) override { std::fill(el + st, el + st + n, T()); }

  // Own storage, empty in a slice; resizing it can move the elements, which makes every el into it
  // stale.
  std::vector<T> data_;
};
