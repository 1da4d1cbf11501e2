#pragma once
// taAtomicInt: an int shared between the tasks of one run, with the three operations the
// work-sharing code needs: loadAcquire, storeRelease and fetchAndAddOrdered (returns the
// value before the add). A thin layer over std::atomic so that callers state the ordering
// they rely on instead of taking the sequentially consistent default by accident.

#include <atomic>

class taAtomicInt {
 public:
  taAtomicInt(int v = 0) : val_(v) {}
  // copying a counter never shares it: the copy starts from the current value
  taAtomicInt(const taAtomicInt& cp) : val_(cp.loadAcquire()) {}
  taAtomicInt& operator=(const taAtomicInt& cp) { storeRelease(cp.loadAcquire()); return *this; }

  int loadAcquire() const { return val_.load(std::memory_order_acquire); }
  int load() const { return val_.load(std::memory_order_relaxed); }
  void storeRelease(int v) { val_.store(v, std::memory_order_release); }
  void store(int v) { val_.store(v, std::memory_order_relaxed); }
  int fetchAndAddOrdered(int add) { return val_.fetch_add(add, std::memory_order_acq_rel); }
  // the value after the change
  int ref() { return val_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int deref() { return val_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<int> val_;
};
