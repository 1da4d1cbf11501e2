#pragma once
// ActrActTimeVals: the activation timing values of a chunk.

#include "taOBase.h"

class ActrActTimeVals : public taOBase {
 public:
  float n_act;   // number of times activated
  float t_new;   // time when the chunk was made (-1 = not set)
  float t_act;   // time of the last activation (-1 = not set)

  TA_SIMPLE_BASEFUNS(ActrActTimeVals, taOBase);
 private:
  void Initialize() { n_act = 0.0f; t_new = -1.0f; t_act = -1.0f; }
  void Destroy() {}
};
