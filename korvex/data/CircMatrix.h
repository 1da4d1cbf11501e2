#pragma once
// CircMatrix: a circular time index over the frames (outermost dimension) of a matrix it
// refers to, not owns. Slots are added with CircAddLimit; once the limit is reached the
// oldest slot is reused, so a fixed-size history needs no moves of its data.
// CircIdx(i) is the frame holding the i-th oldest slot (0 = oldest, length - 1 = newest).

#include "taOBase.h"

class taMatrix;

class CircMatrix : public taOBase {
 public:
  int st_idx;    // frame of the oldest slot
  int length;    // slots held

  // the matrix whose frames the slots index (null detaches)
  void SetMatrix(taMatrix* mat) { matrix_ = mat; Reset(); }
  taMatrix* GetMatrix() const { return matrix_; }
  // frame of the i-th oldest slot
  int CircIdx(int i) const {
    const int fr = cap_ > 0 ? cap_ : frames_();
    if (fr <= 0) return 0;
    int c = st_idx + i;
    c %= fr;
    return c < 0 ? c + fr : c;
  }
  // adds a slot, keeping at most max (and never more than the matrix's frames)
  void CircAddLimit(int max);
  // empty: no slots
  virtual void Reset() { st_idx = 0; length = 0; cap_ = 0; }

  TA_BASEFUNS(CircMatrix, taOBase);
 public:
  void Copy_(const CircMatrix& cp) { st_idx = cp.st_idx; length = cp.length; }
 private:
  taMatrix* matrix_ = nullptr;
  int cap_ = 0;   // slots the ring holds (the last limit)
  int frames_() const;
  void Initialize() { st_idx = 0; length = 0; }
  void Destroy() {}
};
