#pragma once
// LeabraPrjn: the projection of Leabra networks. On top of a plain projection it keeps the
// net input it gives its layer's units, absolute and relative to the layer's other
// projections, per trial and averaged over the epoch; the layer spec fills these and adapts
// the connection specs' relative scale towards trg_netin_rel.

#include "Projection.h"

class LeabraNetwork;

class LeabraPrjn : public Projection {
 public:
  float netin_avg;          // mean net input given to the layer's units this trial
  float netin_rel;          // netin_avg relative to the sum over the layer's projections
  float avg_netin_avg;      // epoch average of netin_avg
  float avg_netin_avg_sum;  // its epoch sum
  float avg_netin_rel;      // epoch average of netin_rel
  float avg_netin_rel_sum;  // its epoch sum
  int avg_netin_n;          // count for both epoch averages
  float trg_netin_rel;      // target of avg_netin_rel; -1 until set

  // forwarders to the connection spec (nothing without one)
  virtual void SetCurLrate(LeabraNetwork* net, int epoch);
  virtual void SetLearnRule(LeabraNetwork* net);
  // sets the network's inhib_cons_used when this projection from a live layer uses an
  // inhibitory spec; never clears it
  virtual void CheckInhibCons(LeabraNetwork* net);
  // the seven statistics back to 0; the target is a setting and stays
  virtual void Init_Stats();

  TA_BASEFUNS(LeabraPrjn, Projection);
 public:
  void Copy_(const LeabraPrjn& cp);
 private:
  void Initialize();
  void Destroy() {}
};
