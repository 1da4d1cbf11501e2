#pragma once
// Connection: the type record of one connection's variables. No Connection object is ever
// stored: a connection group reads only the member list of its connection type, and keeps
// one float array per member (member number = variable number, inherited members first).
// Algorithm connection types derive from it and append float members.

#include "taBase.h"

class Connection : public taBase {
 public:
  float wt;    // synaptic weight (variable 0)
  float dwt;   // weight change computed by learning (variable 1)

  TA_SIMPLE_BASEFUNS(Connection, taBase);
 private:
  void Initialize() { wt = 0.0f; dwt = 0.0f; }
  void Destroy() {}
};
