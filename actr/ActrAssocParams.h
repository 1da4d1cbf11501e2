#pragma once
// ActrAssocParams: spreading-activation parameters of declarative memory (the computation
// itself is not available; turning it on is reported).

#include "taOBase.h"

class ActrAssocParams : public taOBase {
 public:
  bool on;        // spreading activation through associative strengths enabled
  float max_str;  // :mas -- largest associative strength
  bool neg_ok;    // :nsji -- negative associative strengths allowed

  TA_SIMPLE_BASEFUNS(ActrAssocParams, taOBase);
 private:
  void Initialize() { on = false; max_str = 1.0f; neg_ok = false; }
  void Destroy() {}
};
