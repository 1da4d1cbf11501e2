#pragma once
// SoNetwork: network of the self-organizing family. A trial is one threaded feed-forward
// pass, the layer specs' competition, then (training) the local weight changes.

#include "Network.h"

class SoNetwork : public Network {
 public:
  void BuildNullUnit() override;
  void Compute_NetinAct() override;
  void SetProjectionDefaultTypes(Projection* prjn) override;
  virtual void Trial_Run();

  TA_BASEFUNS(SoNetwork, Network);
 public:
  void Copy_(const SoNetwork&) {}
 private:
  void Initialize();
  void Destroy() {}
};
