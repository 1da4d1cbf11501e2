#pragma once
// LeabraPrjn: the projection of Leabra networks. On top of a plain projection it keeps the
// net input it gives its layer's units, absolute and relative to the layer's other
// projections, per trial and averaged over the epoch; the layer spec fills these and adapts
// the connection specs' relative scale towards trg_netin_rel.

#include "Projection.h"

#include <vector>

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

  // not reflected: during the network's Init_Weights, the steps of its connections that do not
  // depend on the order of the draws (pdw and dwt to 0, lwt = swt = wt) run on the owning
  // sending groups, contiguously, instead of through each receiver (set by LeabraNetwork where
  // that leaves every value as the receivers' steps would); init_wt_rows: the weight row of
  // each unit of the sending layer (from its first flat index, init_rows_st), its group at
  // init_send_idx, so that a receiver's draws reach their owners without a lookup per connection
  bool init_on_senders = false;
  std::vector<float*> init_wt_rows;
  int init_rows_st = 0;
  int init_send_idx = -1;

  TA_BASEFUNS(LeabraPrjn, Projection);
 public:
  void Copy_(const LeabraPrjn& cp);
 private:
  void Initialize();
  void Destroy() {}
};
