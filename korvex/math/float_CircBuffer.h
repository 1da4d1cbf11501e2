#pragma once
// float_CircBuffer: a float array used as a ring. `st_idx` is the storage index of the oldest
// element and `length` the number of elements in use; element i (0 = oldest) lives at
// storage index (st_idx + i) % size. The storage (size) only grows, through CircAddExpand or
// a CircAddLimit above the current storage; FastEl and friends read storage directly.
// The storage and both indices are script-visible: a ring they no longer describe (storage
// shrunk under it, an index out of range) is taken back to a whole one before it grows.

#include "float_Array.h"

class float_CircBuffer : public float_Array {
 public:
  int st_idx;   // storage index of the oldest element
  int length;   // number of elements in the buffer

  // a storage index whatever st_idx holds (scripts can set it)
  int CircIdx(int i) const {
    if (size <= 0) return 0;
    const int c = (int)(((long long)st_idx + i) % size);
    return c < 0 ? c + size : c;
  }
  bool CircInRange(int i) const { return i >= 0 && i < length; }
  // element i counted from the oldest; 0 outside 0 .. length-1 (and with no storage)
  float CircSafeEl(int i) const { return CircInRange(i) && size > 0 ? data_[CircIdx(i)] : 0.0f; }
  float& CircFastEl(int i) { return data_[CircIdx(i)]; }
  // appends, growing the storage when it is full: nothing is dropped
  void CircAddExpand(float v);
  void CircAdd(float v) { CircAddExpand(v); }
  // appends, then drops the oldest elements beyond lim (lim < 1 keeps nothing)
  void CircAddLimit(float v, int lim);
  // drops the n oldest elements
  void CircShiftLeft(int n);
  void Reset() override;

  TA_BASEFUNS(float_CircBuffer, float_Array);
 public:
  void Copy_(const float_CircBuffer& cp) { st_idx = cp.st_idx; length = cp.length; }
 private:
  void Initialize() { st_idx = 0; length = 0; }
  void Destroy() {}
};
