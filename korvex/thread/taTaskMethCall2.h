#pragma once
// taTaskMethCall2<T, R, A1, A2>: a member function of T taking two arguments, bound once and
// called for many objects from the tasks of a run; the unit passes use it as
// taTaskMethCall2<Unit, void, Network*, int> (the network and the thread number). A plain
// value: the caller keeps it on its stack for the duration of the run.

template <class T, class R, class A1, class A2> class taTaskMethCall2 {
 public:
  using Meth = R (T::*)(A1, A2);
  Meth meth = nullptr;

  taTaskMethCall2() = default;
  explicit taTaskMethCall2(Meth m) : meth(m) {}
  bool IsValid() const { return meth != nullptr; }
  R call(T* obj, A1 a1, A2 a2) const { return (obj->*meth)(a1, a2); }
  R operator()(T* obj, A1 a1, A2 a2) const { return call(obj, a1, a2); }
};
