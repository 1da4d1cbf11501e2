/*
 * Puts typed access over the untyped list and adds no storage of its own. The constructor sets the
 * element type to T, which the base class checks on insertion, and the static casts here rest on
 * that check.
 */
#pragma once
// taList<T>: a typed owning list over taList_impl.

#include "taList_impl.h"

template <class T> class taList : public taList_impl {
 public:
  // No range check: i must lie in 0 to size - 1. SafeEl is the one for indexes that may be out of
  // range.
  T* FastEl(int i) const { return static_cast<T*>(el_[i]); }
  T* SafeEl(int i) const { return static_cast<T*>(SafeEl_(i)); }
  T* El(int i) const { return SafeEl(i); }
  T* operator[](int i) const { return SafeEl(i); }
  T* Peek() const { return static_cast<T*>(Peek_()); }
  bool Add(T* obj) { return Add_(obj); }
  bool Insert(T* obj, int idx) { return Insert_(obj, idx); }
  bool Link(T* obj) { return Link_(obj); }
  bool LinkUnique(T* obj) { return LinkUnique_(obj); }
  bool RemoveEl(T* obj) { return RemoveEl_(obj); }
  bool ReplaceIdx(int idx, T* obj) { return ReplaceIdx_(idx, obj); }
  T* New(int n = 1, TypeDef* typ = nullptr, const taString& name = "(default name)") {
    return static_cast<T*>(New_(n, typ, name));
  }
  T* FindName(const taString& nm) const { return static_cast<T*>(FindName_(nm)); }
  T* FindNameContains(const taString& nm) const { return static_cast<T*>(FindNameContains_(nm)); }
  T* FindType(const TypeDef* td) const { return static_cast<T*>(FindType_(td)); }
  int FindEl(const T* obj) const { return FindEl_(obj); }
  T* FindMakeNameType(const taString& nm, TypeDef* typ, bool& made_new) {
    return static_cast<T*>(FindMakeNameType_(nm, typ, made_new));
  }
  T* DefaultEl() const { return SafeEl(el_def); }

  // range-for over the elements
  struct iterator {
    const taList* l; int i;
    T* operator*() const { return l->FastEl(i); }
    iterator& operator++() { ++i; return *this; }
    bool operator!=(const iterator& o) const { return i != o.i; }
  };
  iterator begin() const { return {this, 0}; }
  // The end is fixed when the loop starts, so the list must not shrink inside a range-for, and
  // elements appended there are not visited.
  iterator end() const { return {this, size}; }

  taList() { el_base = el_typ = T::StatTypeDef(); }
  // The base copy brings the source's element types along.
  taList(const taList& cp) : taList_impl(cp) {}
  taList& operator=(const taList& cp) { taList_impl::Copy(cp); return *this; }
};
