#pragma once
// SoCon: the self-organizing connection record -- weight, pending change and the change the
// last update applied (variable 2 of the groups' value arrays).

#include "Connection.h"

class SoCon : public Connection {
 public:
  float pdw;   // change applied by the last weight update

  TA_SIMPLE_BASEFUNS(SoCon, Connection);
 private:
  void Initialize() { pdw = 0.0f; }
  void Destroy() {}
};
