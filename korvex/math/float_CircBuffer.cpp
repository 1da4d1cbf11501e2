/*
 * Runs a ring of floats over the array's storage. Adding writes behind the newest element,
 * dropping moves st_idx forward without erasing anything, and the storage grows only when an add
 * finds it full. CircAddLimit combines the two to keep a sliding window.
 */
#include "float_CircBuffer.h"

#include <algorithm>

TA_TYPE_REG(float_CircBuffer, float_Array, "circular buffer of floats: element 0 is the oldest", "") {
  reg.Member(&float_CircBuffer::st_idx, "st_idx", "READ_ONLY", "storage index of the oldest element");
  reg.Member(&float_CircBuffer::length, "length", "READ_ONLY", "number of elements in the buffer");
  reg.Method(&float_CircBuffer::CircSafeEl, "CircSafeEl", "", "element i from the oldest (0 outside)", {"i"});
  reg.Method(&float_CircBuffer::CircAddExpand, "CircAddExpand", "", "add a value, growing the storage", {"v"});
  reg.Method(&float_CircBuffer::CircAddLimit, "CircAddLimit", "", "add a value, keeping at most lim", {"v", "lim"});
  reg.Method(&float_CircBuffer::CircShiftLeft, "CircShiftLeft", "", "drop the n oldest values", {"n"});
}

void float_CircBuffer::CircAddExpand(float v) {
  // storage resized under the ring, or an index set from outside
  if (st_idx < 0 || st_idx >= size || length < 0 || length > size) {
    st_idx = 0;
    length = std::clamp(length, 0, size);
  }
  if (length < size) {
    // The slot after the newest element, wrapping to the start of the storage when needed.
    data_[CircIdx(length)] = v;
  } else {
    // full: unwrap so the oldest is at 0, then grow at the end
    std::rotate(data_.begin(), data_.begin() + st_idx, data_.end());
    st_idx = 0;
    // Add extends the storage by one, and the increment below keeps length equal to it.
    Add(v);
  }
  ++length;
}

void float_CircBuffer::CircShiftLeft(int n) {
  if (n <= 0 || length == 0) return;
  if (n >= length) { st_idx = 0; length = 0; return; }
  // With size 4 and st_idx 3, dropping 2 moves the start to (3 + 2) % 4 = 1.
  st_idx = CircIdx(n);
  length -= n;
}

void float_CircBuffer::CircAddLimit(float v, int lim) {
  if (lim < 1) { st_idx = 0; length = 0; return; }
  // Makes room first, so a full window reuses its storage: length 5 with lim 3 drops 3, and the
  // add brings it back to 3.
  if (length >= lim) CircShiftLeft(length - lim + 1);
  CircAddExpand(v);
}

void float_CircBuffer::Reset() {
  inherited::Reset();
  st_idx = 0;
  length = 0;
}
