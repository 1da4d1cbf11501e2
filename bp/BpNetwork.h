#pragma once
// BpNetwork: the network of feed-forward backpropagation. A trial is a fixed series of
// whole-network passes -- learning rate, forward activation, backward error, then weight
// changes (training) or the display error (testing); the weights change only when a program
// asks for Compute_Weights. Layers must be listed from input to output.

#include "Network.h"

class BpNetwork : public Network {
 public:
  bool bp_to_inputs;   // backpropagate errors to input layers

  virtual void SetCurLrate();
  virtual void Compute_dEdA_dEdNet();
  virtual void Compute_Error();
  virtual void Trial_Run();

  void BuildNullUnit() override;
  void Compute_NetinAct() override;
  void Compute_dWt() override;
  void Compute_Weights_impl() override;
  void SetProjectionDefaultTypes(Projection* prjn) override;

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(BpNetwork, Network);
 public:
  void Copy_(const BpNetwork& cp) { bp_to_inputs = cp.bp_to_inputs; }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
