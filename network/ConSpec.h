#pragma once
// ConSpec: the connection spec -- shared parameters and the group-level kernels that
// initialise, limit and compute one connection group. Every receiving and sending group
// points at one; the unit spec calls it group by group, and algorithm families derive
// their connection specs from it, overriding the group loops and the per-connection
// kernels separately.
//
// A group either owns its value arrays or points into the owning groups on the other side.
// Initialisation, limits and symmetry reach each weight either way. The compute kernels
// run straight over an owning group's arrays and fall back to the partner's values for a
// pointing group, so the base specs compute the same in either ownership arrangement.

#include <typeinfo>

#include "BaseSpec.h"
#include "BaseCons.h"
#include "SpecPtr.h"
#include "RandomSpec.h"
#include "WeightLimits.h"

class BaseCons;
class RecvCons;
class SendCons;
class Unit;
class Network;
class Projection;

class ConSpec : public BaseSpec {
 public:
  // Connection variables -- must align with Connection obj
  enum ConVars {
    WT = 0,    // the synaptic weight of connection
    DWT = 1,   // change in synaptic weight as computed by learning mechanism
  };

  RandomSpec rnd;            // weight randomization; NONE leaves the weights as they are
  WeightLimits wt_limits;    // limits on weight sign, symmetry

  // --- per-connection kernels (not virtual: they sit inside the group loops)
  void C_ApplyLimits(float& wt, Unit* ru, Unit* su) const { wt_limits.ApplyLimits(wt); }
  static float C_Compute_Netin(float wt, float su_act) { return wt * su_act; }
  static void C_Send_Netin(float wt, float* send_netin_vec, int ru_idx, float su_act) {
    send_netin_vec[ru_idx] += wt * su_act;
  }
  static float C_Compute_Dist(float wt, float su_act) {
    float d = su_act - wt;
    return d * d;
  }
  static void C_Compute_dWt(float& wt, float& dwt, float ru_act, float su_act) { dwt += ru_act * su_act; }
  static void C_Compute_Weights(float& wt, float& dwt) {
    wt += dwt;
    dwt = 0.0f;
  }

  // --- group operations, in the order derived specs override them
  virtual void ApplyLimits(RecvCons* cg, Unit* ru, Network* net);
  virtual void ApplySymmetry(RecvCons* cg, Unit* ru, Network* net);
  virtual void C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net);
  virtual void C_AddRndWeights(RecvCons* cg, int idx, Unit* ru, Unit* su, float scale, Network* net);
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
  // hook to amend a projection's generated name, passed in nm
  virtual void GetPrjnName(Projection& prjn, taString& nm) {}
  virtual bool CheckConfig_RecvCons(RecvCons* cg, bool quiet = false) { return true; }
  virtual void Init_Weights_Net();
  virtual bool DMem_AlwaysLocal() { return false; }

  // whether this spec's class keeps ConSpec's own Compute_Netin: its sums can then be taken
  // a projection at a time (PrjnNetin)
  bool PlainNetin() const;

  // variable var of every connection of cg set to val (a pointing group through its owners)
  static void FillConVar(BaseCons* cg, int var, float val, Network* net);
  // f(owner, j) for every connection of cg in order: j is its index in the owning group owner
  // (net may be null for an owning group)
  template <class F> static void ForEachConSlot(BaseCons* cg, Network* net, F&& f);

  // script form of the out-argument call: returns the amended name
  taString GetPrjnName_Script(Projection* prjn, const taString& nm);

  taString GetTypeDecoKey() const override { return "ConSpec"; }
  void InitLinks() override;

  TA_BASEFUNS(ConSpec, BaseSpec);
 public:
  void Copy_(const ConSpec& cp);
 protected:
  // which per-connection initialisation steps this object's class keeps as class C's own
  // (C_Init_Weights, C_Init_dWt, C_Init_Weights_post not overridden below C): those C's group
  // forms may then do in one pass, with no call per connection
  enum PlainInit { PLAIN_WEIGHTS = 0x1, PLAIN_DWT = 0x2, PLAIN_POST = 0x4 };
  template <class C> int KeptInitSteps() const;
  // The group forms of the per-connection steps: every connection of cg in one pass, the same
  // draws in the same order, the same values as the class's per-connection step. Each returns
  // false when it cannot (a class below overrides that step), and the step then runs per
  // connection. A family whose per-connection steps extend ConSpec's overrides these too.
  virtual bool Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net);
  virtual bool Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net);
  virtual bool Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net);
  // ConSpec's C_Init_Weights for every connection of cg: the draws, then the limits (a pointing
  // group writes through its owners); false for an owning group without weights
  bool DrawWeights_Group(RecvCons* cg, Network* net);
  // the connection type of a group, a projection or a unit spec's bias must fit
  bool CheckObjectType_impl(taBase* obj) override;
  bool CheckType_impl(TypeDef* td) override;
 private:
  void Initialize();
  void Destroy() {}
};

#if defined(__GNUC__) && !defined(__clang__)
// GCC gives the final overrider of a bound virtual member function, and a class's own version
// from the member constant
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
template <class C> int ConSpec::KeptInitSteps() const {
  ConSpec* self = const_cast<ConSpec*>(this);
  using InitFn = void (*)(ConSpec*, RecvCons*, int, Unit*, Unit*, Network*);
  using PostFn = void (*)(ConSpec*, BaseCons*, int, Unit*, Unit*, Network*);
  int steps = 0;
  if ((InitFn)(self->*(&ConSpec::C_Init_Weights)) == (InitFn)(&C::C_Init_Weights)) steps |= PLAIN_WEIGHTS;
  if ((InitFn)(self->*(&ConSpec::C_Init_dWt)) == (InitFn)(&C::C_Init_dWt)) steps |= PLAIN_DWT;
  if ((PostFn)(self->*(&ConSpec::C_Init_Weights_post)) == (PostFn)(&C::C_Init_Weights_post)) steps |= PLAIN_POST;
  return steps;
}
#pragma GCC diagnostic pop
#else
// elsewhere only an object of class C itself takes C's group forms
template <class C> int ConSpec::KeptInitSteps() const {
  return typeid(*this) == typeid(C) ? (PLAIN_WEIGHTS | PLAIN_DWT | PLAIN_POST) : 0;
}
#endif

template <class F> void ConSpec::ForEachConSlot(BaseCons* cg, Network* net, F&& f) {
  const int n = cg->size;
  if (cg->OwnCons()) {
    for (int i = 0; i < n; ++i) f(cg, i);
    return;
  }
  for (int i = 0; i < n; ++i) f(cg->UnCons(i, net), cg->PtrCnIdx(i));
}

TA_SPECPTR_DECL(ConSpec)
using ConSpec_SPtr = SpecPtr<ConSpec>;
using ConSpecRef = taSmartRefT<ConSpec>;
