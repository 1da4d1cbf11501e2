#pragma once
// ActrProdTimeVals: the time values of a production.

#include "taOBase.h"

class ActrProdTimeVals : public taOBase {
 public:
  float act;        // action time in seconds; non-zero overrides the default action time
  float last_fire;  // model time of the last firing (-1 = not since Init)

  taString GetTypeDecoKey() const override { return "Program"; }
  TA_SIMPLE_BASEFUNS(ActrProdTimeVals, taOBase);
 private:
  void Initialize() { act = 0.0f; last_fire = -1.0f; }
  void Destroy() {}
};
