#pragma once
// ConSpec: the connection spec -- shared parameters and the group-level kernels that
// initialise and compute one connection group. This is the base behaviour the groups and
// units forward to; the random initial weights, weight limits and symmetry are added with
// the spec's own parameter records.
//
// Kernels take values through the group: an owning group's arrays directly, a pointing
// group's through its partner groups, so both ownership arrangements compute the same.

#include "BaseSpec.h"
#include "SpecPtr.h"

class BaseCons;
class RecvCons;
class SendCons;
class Unit;
class Network;

class ConSpec : public BaseSpec {
 public:
  // Connection variables -- must align with Connection obj
  enum ConVars {
    WT = 0,    // the synaptic weight of connection
    DWT = 1,   // change in synaptic weight as computed by learning mechanism
  };

  virtual void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {}
  virtual void Init_Weights(RecvCons* cg, Unit* ru, Network* net);
  virtual void C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) {}
  virtual void Init_Weights_post(BaseCons* cg, Unit* ru, Network* net);
  virtual void C_Init_dWt(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net);
  virtual void Init_dWt(RecvCons* cg, Unit* ru, Network* net);
  virtual float Compute_Netin(RecvCons* cg, Unit* ru, Network* net);
  virtual void Send_Netin(SendCons* cg, Network* net, int thread_no, Unit* su);
  virtual void Send_Netin_PerPrjn(SendCons* cg, Network* net, int thread_no, Unit* su);
  virtual float Compute_Dist(RecvCons* cg, Unit* ru, Network* net);
  virtual void Compute_dWt(RecvCons* cg, Unit* ru, Network* net);
  virtual void Compute_Weights(RecvCons* cg, Unit* ru, Network* net);
  virtual bool CheckConfig_RecvCons(RecvCons* cg, bool quiet = false) { return true; }

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(ConSpec, BaseSpec);
 public:
  void Copy_(const ConSpec&) {}
 protected:
  // the connection type of a group, a projection or a unit spec's bias must fit
  bool CheckObjectType_impl(taBase* obj) override;
  bool CheckType_impl(TypeDef* td) override;
 private:
  void Initialize();
  void Destroy() {}
};

TA_SPECPTR_DECL(ConSpec)
using ConSpec_SPtr = SpecPtr<ConSpec>;
