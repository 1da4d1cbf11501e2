#pragma once
// ActrGlobalParams: the model-wide ACT-R parameters.

#include "taOBase.h"

class ActrGlobalParams : public taOBase {
 public:
  bool enable_sub_symbolic;   // :esc -- activations and utilities with noise
  bool enable_rnd;            // :er -- random tie-breaking among equal best items

  TA_SIMPLE_BASEFUNS(ActrGlobalParams, taOBase);
 private:
  void Initialize() { enable_sub_symbolic = false; enable_rnd = false; }
  void Destroy() {}
};
