#pragma once
// The phases of one Leabra trial as the standard control program runs them, for C++ callers
// (tests, benchmarks): Trial_Init, then per phase Settle_Init, cycle_max cycles (per_cycle
// (phase_no, cycle) after each) and Settle_Final, then Trial_Final. No weight update.

#include "LeabraNetwork.h"

template <class F> void RunLeabraTrial(LeabraNetwork* net, F&& per_cycle) {
  net->Trial_Init();
  while (net->phase_no < net->phase_max) {
    net->Settle_Init();
    for (int c = 0; c < net->cycle_max; ++c) {
      net->cycle = c;
      net->Cycle_Run();
      per_cycle(net->phase_no, c);
    }
    net->Settle_Final();
    net->phase_no = net->phase_no + 1;
    net->Trial_UpdatePhase();
  }
  net->Trial_Final();
}

inline void RunLeabraTrial(LeabraNetwork* net) {
  RunLeabraTrial(net, [](int, int) {});
}
