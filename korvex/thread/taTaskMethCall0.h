#pragma once
// taTaskMethCall0<T, R>: a member function of T taking no arguments, bound once and called
// for many objects from the tasks of a run. A plain value, copied into each task.

template <class T, class R> class taTaskMethCall0 {
 public:
  using Meth = R (T::*)();
  Meth meth = nullptr;

  taTaskMethCall0() = default;
  explicit taTaskMethCall0(Meth m) : meth(m) {}
  bool IsValid() const { return meth != nullptr; }
  R call(T* obj) const { return (obj->*meth)(); }
  R operator()(T* obj) const { return call(obj); }
};
