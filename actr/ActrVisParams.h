#pragma once
// ActrVisParams: the visual system's parameters (fingers of instantiation, onsets).

#include "taOBase.h"

class ActrVisParams : public taOBase {
 public:
  int n_finst;        // number of fingers of instantiation
  float finst_span;   // how long a finger of instantiation lasts, in seconds
  float onset_span;   // how long a newly added location counts as new, in seconds
  float move_tol;     // how far an object may move and stay the same object, in degrees

  taString GetTypeDecoKey() const override { return "Program"; }
  TA_SIMPLE_BASEFUNS(ActrVisParams, taOBase);
 private:
  void Initialize() { n_finst = 4; finst_span = 3.0f; onset_span = 0.5f; move_tol = 0.5f; }
  void Destroy() {}
};
