#pragma once
// BpCon: the connection record of backpropagation -- weight, accumulated change and the
// last applied change that momentum builds on. Only its member list is used: the values
// live in the connection groups' float arrays (variable 2 = pdw).

#include "Connection.h"

class BpCon : public Connection {
 public:
  float pdw;   // previous applied weight change, for momentum

  TA_SIMPLE_BASEFUNS(BpCon, Connection);
 private:
  void Initialize() { pdw = 0.0f; }
  void Destroy() {}
};
