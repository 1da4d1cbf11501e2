#pragma once
// CtSRAvgSpec: when in a trial the send-receive averages are taken.

#include "taOBase.h"

class CtSRAvgSpec : public taOBase {
 public:
  bool manual;        // the averaging state is set from outside before each cycle
  int start;          // cycles from the start of the trial before averaging begins
  int end;            // cycles into the final inhibitory phase during which averaging continues
  int interval;       // average every this many cycles (at least 1)
  int plus_s_st;      // cycles into the plus phase before the short-term average starts
  bool plus_s_only;   // the plus phase feeds only the short-term average
  bool force_con;     // keep per-connection averages even where the rule does not need them

  TA_SIMPLE_BASEFUNS(CtSRAvgSpec, taOBase);
 private:
  void Initialize() {
    manual = false;
    start = 30;
    end = 1;
    interval = 1;
    plus_s_st = 19;
    plus_s_only = false;
    force_con = false;
  }
  void Destroy() {}
};
