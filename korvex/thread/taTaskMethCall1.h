#pragma once
// taTaskMethCall1<T, R, A1>: a member function of T taking one argument (typically the
// thread number), bound once and called for many objects from the tasks of a run. A plain
// value, copied into each task.

template <class T, class R, class A1> class taTaskMethCall1 {
 public:
  using Meth = R (T::*)(A1);
  Meth meth = nullptr;

  taTaskMethCall1() = default;
  explicit taTaskMethCall1(Meth m) : meth(m) {}
  bool IsValid() const { return meth != nullptr; }
  R call(T* obj, A1 a1) const { return (obj->*meth)(a1); }
  R operator()(T* obj, A1 a1) const { return call(obj, a1); }
};
