#include "CircMatrix.h"
#include "taMatrix.h"

#include <algorithm>

TA_TYPE_REG(CircMatrix, taOBase, "circular index over the frames of a matrix", "") {
  reg.Member(&CircMatrix::st_idx, "st_idx", "READ_ONLY", "frame of the oldest slot");
  reg.Member(&CircMatrix::length, "length", "READ_ONLY", "number of slots held");
  reg.Method(&CircMatrix::CircIdx, "CircIdx", "", "frame of the i-th oldest slot", {"i"});
  reg.Method(&CircMatrix::CircAddLimit, "CircAddLimit", "", "add a slot, keeping at most max", {"max"});
}

int CircMatrix::frames_() const { return matrix_ ? matrix_->Frames() : 0; }

void CircMatrix::CircAddLimit(int max) {
  const int fr = frames_();
  const int lim = fr > 0 ? std::min(max, fr) : max;
  if (lim <= 0) return;
  // another ring size, or indices set from outside that describe no ring of it: the history
  // starts again
  if (lim != cap_ || length < 0 || length > lim || st_idx < 0 || st_idx >= lim) {
    Reset();
    cap_ = lim;
  }
  if (length < lim) {
    ++length;
    return;
  }
  // full: the oldest slot becomes the newest
  st_idx = (st_idx + 1) % lim;
}
