#pragma once
// ActrPartialParams: partial-matching parameters of declarative memory (the computation
// itself is not available; turning it on is reported).

#include "taOBase.h"

class ActrPartialParams : public taOBase {
 public:
  bool on;           // partial matching enabled
  float mismatch_p;  // :mp -- mismatch penalty
  float max_diff;    // :md -- largest difference between two chunks
  float max_sim;     // :ms -- largest similarity, that of a chunk with itself

  TA_SIMPLE_BASEFUNS(ActrPartialParams, taOBase);
 private:
  void Initialize() { on = false; mismatch_p = 1.0f; max_diff = -1.0f; max_sim = 0.0f; }
  void Destroy() {}
};
