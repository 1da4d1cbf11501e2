#pragma once
// The phases of one Leabra trial as the standard control program runs them, for C++ callers
// (tests, benchmarks): Trial_Init, then per phase Settle_Init, cycle_max cycles (per_cycle
// (phase_no, cycle) after each), Settle_Final and after_phase(phase_no), then Trial_Final. No
// weight update. The trial program's statistics step belongs in after_phase.

#include "LeabraNetwork.h"

template <class F, class G> void RunLeabraTrial(LeabraNetwork* net, F&& per_cycle, G&& after_phase) {
  net->Trial_Init();
  while (net->phase_no < net->phase_max) {
    net->Settle_Init();
    for (int c = 0; c < net->cycle_max; ++c) {
      net->cycle = c;
      net->Cycle_Run();
      per_cycle(net->phase_no, c);
    }
    net->Settle_Final();
    after_phase(net->phase_no);
    net->phase_no = net->phase_no + 1;
    net->Trial_UpdatePhase();
  }
  net->Trial_Final();
}

template <class F> void RunLeabraTrial(LeabraNetwork* net, F&& per_cycle) {
  RunLeabraTrial(net, per_cycle, [](int) {});
}

inline void RunLeabraTrial(LeabraNetwork* net) {
  RunLeabraTrial(net, [](int, int) {});
}
