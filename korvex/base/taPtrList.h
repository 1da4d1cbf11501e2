#pragma once
// taPtrList<T>: a non-owning list of pointers (no reference counting, no notification).

#include <algorithm>
#include <vector>

int taPtrList_RandInt(int n, int thr_no);   // uniform in [0, n): the list's permutation source

template <class T> class taPtrList {
 public:
  using El = T;
  int size = 0;

  T* FastEl(int i) const { return el_[i]; }
  T* SafeEl(int i) const {
    if (i < 0) i += size;
    return (i >= 0 && i < size) ? el_[i] : nullptr;
  }
  T* operator[](int i) const { return SafeEl(i); }
  // the raw pointer array, for hot loops (valid until the list changes)
  T** Els() const { return const_cast<T**>(el_.data()); }
  T* Peek() const { return size ? el_[size - 1] : nullptr; }
  bool InRange(int i) const { return i >= 0 && i < size; }
  void Link(T* p) { el_.push_back(p); size = (int)el_.size(); }
  bool LinkUnique(T* p) { if (FindEl(p) >= 0) return false; Link(p); return true; }
  void Add(T* p) { Link(p); }
  void Insert(T* p, int idx) {
    if (idx < 0 || idx > size) idx = size;
    el_.insert(el_.begin() + idx, p);
    size = (int)el_.size();
  }
  bool ReplaceLinkIdx(int idx, T* p) { if (!InRange(idx)) return false; el_[idx] = p; return true; }
  bool RemoveIdx(int idx) { if (!InRange(idx)) return false; el_.erase(el_.begin() + idx); size = (int)el_.size(); return true; }
  bool RemoveEl(const T* p) { return RemoveIdx(FindEl(p)); }
  void Reset() { el_.clear(); size = 0; }
  void Alloc(int n) { el_.reserve(n); }
  // takes over the other list's pointers (added at the end)
  void Borrow(const taPtrList& o) { el_.insert(el_.end(), o.el_.begin(), o.el_.end()); size = (int)el_.size(); }
  int FindEl(const T* p) const {
    for (int i = 0; i < size; ++i) if (el_[i] == p) return i;
    return -1;
  }
  void Permute(int thr_no = -1) {
    for (int i = 0; i < size; ++i) std::swap(el_[i], el_[i + taPtrList_RandInt(size - i, thr_no)]);
  }
  template <class Cmp> void Sort(Cmp cmp) { std::stable_sort(el_.begin(), el_.end(), cmp); }
  typename std::vector<T*>::const_iterator begin() const { return el_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return el_.end(); }

 private:
  std::vector<T*> el_;
};
