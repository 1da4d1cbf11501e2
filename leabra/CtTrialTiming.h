#pragma once
// CtTrialTiming: the cycles of one trial under the continuous-time rules: minus phase, plus
// phase and the final inhibitory phase; total_cycles and inhib_start follow from them.

#include "taOBase.h"

class CtTrialTiming : public taOBase {
 public:
  bool use;             // use these timings
  int minus;            // cycles of the minus phase (inputs only); may be 0
  int plus;             // cycles of the plus phase (inputs and targets); above 0
  int inhib;            // cycles of the final inhibitory phase (MINUS_PLUS_NOTHING only)
  int n_avg_only_epcs;  // first epochs in which averages accumulate but CTLEABRA_XCAL does not learn
  int total_cycles;     // minus + plus + inhib (derived)
  int inhib_start;      // minus + plus (derived)

  TA_SIMPLE_BASEFUNS(CtTrialTiming, taOBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() {
    use = false;
    minus = 50;
    plus = 20;
    inhib = 1;
    n_avg_only_epcs = 0;
    total_cycles = 71;
    inhib_start = 70;
  }
  void Destroy() {}
};
