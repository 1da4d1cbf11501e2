#pragma once
// LeabraNetMisc: network-level switches of Leabra: the per-cycle synaptic depression step
// and how often it runs.

#include "taOBase.h"

class LeabraNetMisc : public taOBase {
 public:
  bool cyc_syn_dep;   // run the per-cycle synaptic depression step
  int syn_dep_int;    // cycles between depression steps (at least 1)

  TA_SIMPLE_BASEFUNS(LeabraNetMisc, taOBase);
 private:
  void Initialize() {
    cyc_syn_dep = false;
    syn_dep_int = 20;
  }
  void Destroy() {}
};
