/*
 * Keeps the elements in a vector and repeats its length in the public size field, which index
 * loops and InRange read. A method that changes the vector's length therefore has to set size
 * again before it returns, while Permute, Sort and InitVals only move or overwrite values. The
 * typed methods work on the vector directly; the overrides of taArray_impl reach the same elements
 * as Variants or text through the TypeDef of the element type. TA_ARRAY_FUNS adds what each
 * concrete class needs on top of this template.
 */
#pragma once
// taArray<T>: a contiguous array of values. Element storage is a std::vector; `size`
// mirrors its length for scripts.

#include "taArray_impl.h"
#include <algorithm>
#include <vector>

template <class T> class taArray : public taArray_impl {
 public:
  T* el() { return data_.data(); }
  const T* el() const { return data_.data(); }
  const std::vector<T>& vec() const { return data_; }

  T& FastEl(int i) { return data_[i]; }
  const T& FastEl(int i) const { return data_[i]; }
  // A negative index has size added once. With 5 elements, -1 reads element 4, while -6 becomes
  // -1, is still out of range and gives T().
  T SafeEl(int i) const { i = NormIdx(i); return InRange(i) ? data_[i] : T(); }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T Peek() const { return size ? data_.back() : T(); }
  // On an empty array this returns T() and changes nothing, so a caller that must tell the two
  // apart checks size first.
  T Pop() { T v = Peek(); if (size) { data_.pop_back(); size = (int)data_.size(); } return v; }
  bool Set(int i, const T& v) { if (!InRange(i)) return false; data_[i] = v; return true; }

  void Add(const T& v) { data_.push_back(v); size = (int)data_.size(); }
  void Push(const T& v) { Add(v); }
  bool AddUnique(const T& v) { if (FindEl(v) >= 0) return false; Add(v); return true; }
  // An index below 0 or past the end appends; negative values do not count from the end here.
  void Insert(const T& v, int idx) {
    if (idx < 0 || idx > size) idx = size;
    data_.insert(data_.begin() + idx, v);
    size = (int)data_.size();
  }
  int FindEl(const T& v, int start = 0) const {
    for (int i = std::max(start, 0); i < size; ++i) if (data_[i] == v) return i;
    return -1;
  }
  bool RemoveEl(const T& v) { return RemoveIdx(FindEl(v)); }
  bool RemoveIdx(int i) override {
    if (!InRange(i)) return false;
    data_.erase(data_.begin() + i);
    size = (int)data_.size();
    return true;
  }
  void SetSize(int sz) override {
    // Only growth is checked against memory. A refused size returns with the elements and size as
    // they were, so a caller that goes on to index up to sz has to look at size first.
    if (sz > size && !SizeFits(sz, sizeof(T), "SetSize")) return;
    data_.resize(std::max(sz, 0), T());
    size = (int)data_.size();
  }
  void Alloc(int sz) {
    if (sz > (int)data_.capacity() && SizeFits(sz, sizeof(T), "Alloc")) data_.reserve(sz);
  }
  void InitVals(const T& v) { std::fill(data_.begin(), data_.end(), v); }
  void CopyVec(const std::vector<T>& v) { data_ = v; size = (int)data_.size(); }
  void Permute(int thr_no = -1) override {
    // Position i swaps with a random position from i to the end. With 4 elements and i = 1 the
    // offset is 0 to 2, so the partner is 1, 2 or 3; positions already filled are not touched
    // again.
    for (int i = 0; i < size; ++i) std::swap(data_[i], data_[i + taArray_RandInt(size - i, thr_no)]);
  }
  void Sort(bool descending = false) override {
    // An element type without a less-than operator still compiles, and its order is left alone.
    // Descending swaps the operands instead of reversing the result, so equal elements keep their
    // relative order both ways.
    if constexpr (!requires(const T& a, const T& b) { a < b; }) return;
    else if (descending) std::stable_sort(data_.begin(), data_.end(), [](const T& a, const T& b) { return b < a; });
    else std::stable_sort(data_.begin(), data_.end());
  }

  TypeDef* El_TypeDef() const override { return TypeOf<T>(); }
  Variant GetElVar(int i) const override { i = NormIdx(i); return InRange(i) ? Variant(data_[i]) : Variant(); }
  // Unlike GetElVar, this takes no negative index: -1 returns false.
  bool SetElVar(int i, const Variant& v) override {
    if (!InRange(i)) return false;
    return El_TypeDef()->SetValVar(v, &data_[i]);
  }
  taString GetElStr(int i) const override { return InRange(i) ? El_TypeDef()->GetValStr(&data_[i]) : taString(); }
  bool SetElStr(int i, const taString& s) override { return InRange(i) && El_TypeDef()->SetValStr(s, &data_[i]); }

  typename std::vector<T>::iterator begin() { return data_.begin(); }
  typename std::vector<T>::iterator end() { return data_.end(); }
  typename std::vector<T>::const_iterator begin() const { return data_.begin(); }
  typename std::vector<T>::const_iterator end() const { return data_.end(); }

  taArray() = default;
  taArray(const taArray& cp) : taArray_impl(cp), data_(cp.data_) { size = (int)data_.size(); }
  taArray& operator=(const taArray& cp) { data_ = cp.data_; size = (int)data_.size(); return *this; }
  void CopyArray(const taArray& cp) { data_ = cp.data_; size = (int)data_.size(); }

 protected:
  void AddElStr(const taString& s) override {
    T v{};
    El_TypeDef()->SetValStr(s, &v);
    Add(v);
  }
  std::vector<T> data_;
};

// the per-class part of every concrete array type
#define TA_ARRAY_FUNS(T, ELT)                                             \
  TA_BASEFUNS(T, taArray<ELT>);                                           \
 public:                                                                  \
  void Copy_(const T& cp) { CopyArray(cp); }                              \
 private:                                                                 \
  void Initialize() {}                                                    \
  void Destroy() {}
