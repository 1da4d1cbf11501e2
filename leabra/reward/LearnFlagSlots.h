#pragma once
// What the two learn-flag connection specs share: how dopamine modulates them, which sending
// activation they use, and that every network rule runs the spec's own rule (CHL weights update
// as XCAL ones). The spec defines Compute_dWt_CtLeabraXCAL.

#define LEARN_FLAG_CON_SPEC_SLOTS                                                                       \
  enum DaModType {                                                                                      \
    NO_DA_MOD = 0,  /* no modulation by the receiver's dav */                                           \
    DA_MOD = 1,     /* times dav: the sign of learning follows the sign of dopamine */                  \
    DA_MOD_ABS = 2, /* times |dav|: only the size changes */                                            \
  };                                                                                                    \
  enum SendAct {                                                                                        \
    ACT_M = 0, /* the sender's minus-phase activation */                                                \
    ACT_P = 1, /* the sender's plus-phase activation */                                                 \
  };                                                                                                    \
  DaModType da_mod; /* how the receiving unit's dopamine modulates learning */                          \
  SendAct send_act; /* which sending activation enters the rule */                                      \
  void Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override;       \
  void Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {         \
    Compute_dWt_CtLeabraXCAL(cg, su, net);                                                              \
  }                                                                                                     \
  void Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {       \
    Compute_dWt_CtLeabraXCAL(cg, su, net);                                                              \
  }                                                                                                     \
  void Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) override {     \
    Compute_Weights_CtLeabraXCAL(cg, su, net);                                                          \
  }                                                                                                     \
  float SendActOf(const LeabraUnit* su) const { return send_act == ACT_P ? su->act_p : su->act_m; }
