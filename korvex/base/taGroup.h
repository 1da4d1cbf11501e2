#pragma once
// taGroup<T>: a typed group over taGroup_impl.

#include "taGroup_impl.h"

#include <typeinfo>

template <class T> class taGroup : public taGroup_impl {
 public:
  T* FastEl(int i) const { return static_cast<T*>(el_[i]); }
  T* SafeEl(int i) const { return static_cast<T*>(SafeEl_(i)); }
  T* El(int i) const { return SafeEl(i); }
  T* operator[](int i) const { return SafeEl(i); }
  T* Leaf(int i) const { return static_cast<T*>(Leaf_(i)); }
  T* FirstEl(taLeafItr& itr) const { return static_cast<T*>(FirstEl_(itr)); }
  T* NextEl(taLeafItr& itr) const { return static_cast<T*>(NextEl_(itr)); }
  taGroup<T>* FastGp(int i) const { return static_cast<taGroup<T>*>(FastGp_(i)); }
  taGroup<T>* SafeGp(int i) const { return static_cast<taGroup<T>*>(SafeGp_(i)); }
  taGroup<T>* NewGp(int n = 1, TypeDef* typ = nullptr, const taString& name = "(default name)") {
    return static_cast<taGroup<T>*>(NewGp_(n, typ, name));
  }
  bool Add(T* obj) { return Add_(obj); }
  bool Link(T* obj) { return Link_(obj); }
  bool RemoveEl(T* obj) { return RemoveEl_(obj); }
  bool RemoveLeafEl(T* obj) { return RemoveLeafEl_(obj); }
  T* New(int n = 1, TypeDef* typ = nullptr, const taString& name = "(default name)") {
    return static_cast<T*>(New_(n, typ, name));
  }
  T* NewEl(int n = 1, TypeDef* typ = nullptr) { return New(n, typ); }
  T* FindName(const taString& nm) const { return static_cast<T*>(FindName_(nm)); }
  T* FindType(const TypeDef* td) const { return static_cast<T*>(FindType_(td)); }
  T* FindLeafName(const taString& nm) const { return static_cast<T*>(FindLeafName_(nm)); }
  T* FindLeafNameContains(const taString& nm) const { return static_cast<T*>(FindLeafNameContains_(nm)); }
  T* FindLeafType(const TypeDef* td) const { return static_cast<T*>(FindLeafType_(td)); }
  int FindLeafEl(const T* obj) const { return FindLeafEl_(obj); }
  int FindEl(const T* obj) const { return FindEl_(obj); }

  taGroup() { el_base = el_typ = T::StatTypeDef(); }

 protected:
  // a bare taGroup<T> has no type of its own: its sub-groups are made as taGroup<T> too, so
  // that FastGp and NewGp hand out what they claim
  taGroup_impl* MakeGp_(TypeDef* typ) override {
    if (typ == GetTypeDef() && typeid(*this) == typeid(taGroup<T>)) return new taGroup<T>;
    return taGroup_impl::MakeGp_(typ);
  }

 public:
  // the same for copies: Clone of a bare taGroup<T> is a taGroup<T>
  taBase* MakeToken() const override {
    if (typeid(*this) == typeid(taGroup<T>)) return new taGroup<T>;
    return taGroup_impl::MakeToken();
  }

 public:
  taGroup(const taGroup& cp) : taGroup_impl(cp) {}
  taGroup& operator=(const taGroup& cp) { taGroup_impl::Copy(cp); return *this; }
};

// for (T* el = FIRST...) style walks: FOREACH_LEAF(T, el, group) { ... }
#define FOREACH_LEAF(T, el, grp) \
  taLeafItr el##_itr;            \
  for (T* el = (grp).FirstEl(el##_itr); el; el = (grp).NextEl(el##_itr))
