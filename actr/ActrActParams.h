#pragma once
// ActrActParams: base-level activation parameters of declarative memory. They take effect
// only with sub-symbolic computation on (the model's global parameters).

#include "taOBase.h"

class ActrActParams : public taOBase {
 public:
  bool learn;        // :bll -- base-level learning; off = the base level is the constant init
  float decay;       // :bll -- decay d of base-level learning; below 1 (1 divides by zero)
  float inst_noise;  // :ans -- scale of the noise drawn at every activation computation
  float perm_noise;  // :pas -- scale of the permanent noise drawn when a chunk enters memory
  float init;        // :blc -- base level when not learning
  int n_finst;       // :declarative-num-finsts -- number of fingers of instantiation
  float finst_span;  // :declarative-finst-span -- how long a finger lasts, in seconds

  TA_SIMPLE_BASEFUNS(ActrActParams, taOBase);
 private:
  void Initialize() {
    learn = false; decay = 0.5f; inst_noise = 0.0f; perm_noise = 0.0f; init = 0.0f; n_finst = 4; finst_span = 3.0f;
  }
  void Destroy() {}
};
