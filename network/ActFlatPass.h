#pragma once
// ActFlatPass: the scope of one network pass whose connection kernels read the senders'
// activations from Network::act_flat. The outermost scope fills the array from the units;
// nested scopes (a step that runs another step) reuse it. Outside every scope ActFlat() is
// null and the kernels read the unit objects, so a unit computed on its own (from a script)
// always sees the current activations.

#include "Network.h"

class ActFlatPass {
 public:
  explicit ActFlatPass(Network* net) : net_(net) {
    if (net_->act_flat_depth++ == 0) net_->FillActFlat();
  }
  ~ActFlatPass() { --net_->act_flat_depth; }
  ActFlatPass(const ActFlatPass&) = delete;
  ActFlatPass& operator=(const ActFlatPass&) = delete;

 private:
  Network* net_;
};
