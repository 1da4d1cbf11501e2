#pragma once
// ProgArg: one argument that a ProgramCall passes: the target's argument name and the
// script expression whose value it gets.

#include "taNBase.h"

class ProgArg : public taNBase {
 public:
  taString arg_type;   // the target argument's type word, for the editor
  taString expr;       // script expression; empty: the argument keeps its value

  TA_SIMPLE_BASEFUNS(ProgArg, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
