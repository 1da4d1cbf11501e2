#pragma once
// ActrProdUtilVals: the utility values of a production.

#include "taOBase.h"

class ActrProdUtilVals : public taOBase {
 public:
  float init;     // initial utility; non-zero overrides the procedural module's default
  float cur;      // current utility, learned from rewards
  float choice;   // the utility used when choosing: cur plus noise
  float rew;      // reward delivered when this production fires (0 = none)

  taString GetTypeDecoKey() const override { return "Program"; }
  TA_SIMPLE_BASEFUNS(ActrProdUtilVals, taOBase);
 private:
  void Initialize() { init = cur = choice = rew = 0.0f; }
  void Destroy() {}
};
