#pragma once
// The slots every delta-rule connection spec fills alike: whatever the network's rule, the
// change is the spec's own XCAL-slot rule, CHL weights update as XCAL ones, and no
// connection-level averages are kept. The spec defines Compute_dWt_CtLeabraXCAL.

#define LEABRA_DELTA_RULE_SLOTS                                                                        \
  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {        \
    Compute_dWt_CtLeabraXCAL(cg, su, net);                                                             \
  }                                                                                                    \
  void Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {    \
    Compute_Weights_CtLeabraXCAL(cg, su, net);                                                         \
  }                                                                                                    \
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;      \
  void Compute_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net, bool do_s) override {}    \
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {      \
    Compute_dWt_CtLeabraXCAL(cg, su, net);                                                             \
  }
