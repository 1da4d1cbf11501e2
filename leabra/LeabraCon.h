#pragma once
// LeabraCon: the Leabra connection record. Beside the weight and weight change it keeps the
// change applied at the last update, the learning weight (on the contrast-enhanced scale) and
// the stable weight. Like every connection record it only names the value arrays of a group:
// wt 0, dwt 1, pdw 2, lwt 3, swt 4.

#include "Connection.h"

class LeabraCon : public Connection {
 public:
  float pdw;   // previous weight change: the one applied at the last weight update
  float lwt;   // learning weight, on the sigmoidal (contrast-enhanced) scale
  float swt;   // stable weight, copied from lwt when stable weights are computed

  TA_SIMPLE_BASEFUNS(LeabraCon, Connection);
 private:
  void Initialize() { pdw = lwt = swt = 0.0f; }
  void Destroy() {}
};
