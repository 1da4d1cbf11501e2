#pragma once
// BpUnitSpec: unit spec of feed-forward backpropagation. Activation is a sigmoid of the net
// input scaled into act_range; the error function (squared error or cross entropy) adds
// target minus activation into dEdA; dEdA gathers the receivers' dEdNet through the weights
// and dEdNet multiplies it by the sigmoid's derivative. The bias is a BpCon learning by its
// own BpConSpec.

#include "taNamedFun.h"
#include "SigmoidSpec.h"
#include "UnitSpec.h"

class BpConSpec;
class BpUnit;
class BpUnitSpec;
class BpNetwork;
class DataTable;

// an error function: sets u->err and adds into u->dEdA
using BpErrFun = void (*)(BpUnitSpec* spec, BpUnit* u);

void Bp_Squared_Error(BpUnitSpec* spec, BpUnit* u);
void Bp_CrossEnt_Error(BpUnitSpec* spec, BpUnit* u);

class BpUnitSpec : public UnitSpec {
 public:
  SigmoidSpec sig;     // sigmoid activation parameters
  float err_tol;       // no error signal while |targ - act| < err_tol
  BpErrFun err_fun;    // the error function

  // the named list err_fun chooses from ("BpUnit_Error")
  using ErrFunEntry = taNamedFun<BpErrFun>;
  static const ErrFunEntry* ErrFuns(int& n);
  // by name; false (reported) for an unknown name, err_fun unchanged
  bool SetErrFunName(const taString& fun_name);
  taString GetErrFunName() const;

  void Init_Acts(Unit* u, Network* net) override;
  void Compute_Netin(Unit* u, Network* net, int thread_no = -1) override;
  // this class's Compute_Netin sums through the con specs (inputs aside)
  bool NetinFromConSpecs() const override;
  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_dWt(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_Weights(Unit* u, Network* net, int thread_no = -1) override;

  virtual void Compute_Error(BpUnit* u, BpNetwork* net, int thread_no = -1);
  virtual void Compute_dEdA(BpUnit* u, BpNetwork* net, int thread_no = -1);
  virtual void Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no = -1);
  virtual void SetCurLrate(BpUnit* u, int epoch);
  // us's bias spec when it is a BpConSpec, else null
  static BpConSpec* BiasBpSpec(const UnitSpec* us);
  // rows of Netin and Act from min to max in steps of 0.01; null: a new table of the project
  virtual void GraphActFun(DataTable* graph_data = nullptr, float min = -5.0f, float max = 5.0f);

  void InitLinks() override;

  TA_BASEFUNS(BpUnitSpec, UnitSpec);
 public:
  void Copy_(const BpUnitSpec& cp);
 protected:
  void Defaults_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
