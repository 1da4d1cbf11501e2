/*
 * Tells whether a spec or network still runs the base class's version of a given step, so that
 * callers such as BpNetwork's learning passes can replace virtual calls with flat loops. Under GCC
 * the function the object would run is compared with the base class's own; elsewhere the object's
 * exact type is compared. The steps themselves are not called. In the learning passes a false
 * answer sends the work back through the virtual calls, while a wrong true would bypass an
 * override.
 */
#include "BpSteps.h"

#include "BpConSpec.h"
#include "BpNetwork.h"
#include "BpUnitSpec.h"

#include <typeinfo>

// GCC gives the final overrider of a bound virtual member function and the class's own from
// the member constant (as ConSpec::KeptInitSteps does); elsewhere only the base classes
// themselves count as keeping their steps.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
bool BpSteps::OwnConInit(const BpConSpec* cs) {
  // The cast only lets a non-const member be bound to the object; nothing is called or changed
  // through it.
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = void (*)(BpConSpec*, RecvCons*, int, Unit*, Unit*, Network*);
  // The left side is looked up through the object, the right side is fixed by the class. A
  // subclass with its own C_Init_Weights gives two different functions, hence false.
  return (Fn)(self->*(&BpConSpec::C_Init_Weights)) == (Fn)(&BpConSpec::C_Init_Weights);
}
bool BpSteps::OwnConDwt(const BpConSpec* cs) {
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = void (*)(BpConSpec*, RecvCons*, Unit*, Network*);
  return (Fn)(self->*(&BpConSpec::Compute_dWt)) == (Fn)(&BpConSpec::Compute_dWt);
}
bool BpSteps::OwnUnitDwt(const BpUnitSpec* us) {
  auto* self = const_cast<BpUnitSpec*>(us);
  using Fn = void (*)(BpUnitSpec*, Unit*, Network*, int);
  return (Fn)(self->*(&BpUnitSpec::Compute_dWt)) == (Fn)(&BpUnitSpec::Compute_dWt);
}
bool BpSteps::OwnConWeights(const BpConSpec* cs) {
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = void (*)(BpConSpec*, RecvCons*, Unit*, Network*);
  // Both must be kept: a class that overrides only ApplyLimits is refused too, and WtCollect then
  // leaves its groups to the spec's own Compute_Weights.
  return (Fn)(self->*(&BpConSpec::Compute_Weights)) == (Fn)(&BpConSpec::Compute_Weights) &&
         (Fn)(self->*(&ConSpec::ApplyLimits)) == (Fn)(&ConSpec::ApplyLimits);
}
bool BpSteps::OwnUnitWeights(const BpUnitSpec* us) {
  auto* self = const_cast<BpUnitSpec*>(us);
  using Fn = void (*)(BpUnitSpec*, Unit*, Network*, int);
  // One unit spec that fails here makes Compute_Weights_Spans give up the whole step before any
  // weight is written.
  return (Fn)(self->*(&BpUnitSpec::Compute_Weights)) == (Fn)(&BpUnitSpec::Compute_Weights);
}
bool BpSteps::OwnUnitNetin(const BpUnitSpec* us) {
  auto* self = const_cast<BpUnitSpec*>(us);
  using Fn = void (*)(BpUnitSpec*, Unit*, Network*, int);
  return (Fn)(self->*(&BpUnitSpec::Compute_Netin)) == (Fn)(&BpUnitSpec::Compute_Netin);
}
bool BpSteps::OwnNetDwt(const BpNetwork* net) {
  auto* self = const_cast<BpNetwork*>(net);
  using Fn = void (*)(BpNetwork*);
  return (Fn)(self->*(&BpNetwork::Compute_dWt)) == (Fn)(&BpNetwork::Compute_dWt);
}
bool BpSteps::OwnConLrate(const BpConSpec* cs) {
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = void (*)(BpConSpec*, int);
  // When true, SetCurLrate sets the spec's rate once per network pass instead of once per asking
  // unit.
  return (Fn)(self->*(&BpConSpec::SetCurLrate)) == (Fn)(&BpConSpec::SetCurLrate);
}
bool BpSteps::OwnUnitLrate(const BpUnitSpec* us) {
  auto* self = const_cast<BpUnitSpec*>(us);
  using Fn = void (*)(BpUnitSpec*, BpUnit*, int);
  return (Fn)(self->*(&BpUnitSpec::SetCurLrate)) == (Fn)(&BpUnitSpec::SetCurLrate);
}
bool BpSteps::OwnUnitFlatSteps(const BpUnitSpec* us) {
  auto* self = const_cast<BpUnitSpec*>(us);
  using ActFn = void (*)(BpUnitSpec*, Unit*, Network*, int);
  using StepFn = void (*)(BpUnitSpec*, BpUnit*, BpNetwork*, int);
  // All four steps must be kept together; a subclass that overrides only Compute_Error already
  // gives false. Compute_Act needs its own function type because it takes Unit and Network, not
  // BpUnit and BpNetwork.
  return (ActFn)(self->*(&BpUnitSpec::Compute_Act)) == (ActFn)(&BpUnitSpec::Compute_Act) &&
         (StepFn)(self->*(&BpUnitSpec::Compute_dEdA)) == (StepFn)(&BpUnitSpec::Compute_dEdA) &&
         (StepFn)(self->*(&BpUnitSpec::Compute_Error)) == (StepFn)(&BpUnitSpec::Compute_Error) &&
         (StepFn)(self->*(&BpUnitSpec::Compute_dEdNet)) == (StepFn)(&BpUnitSpec::Compute_dEdNet);
}
bool BpSteps::OwnConDedA(const BpConSpec* cs) {
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = float (*)(BpConSpec*, BpSendCons*, BpUnit*, Network*);
  return (Fn)(self->*(&BpConSpec::Compute_dEdA)) == (Fn)(&BpConSpec::Compute_dEdA);
}
bool BpSteps::OwnBiasDwt(const BpConSpec* cs) {
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = void (*)(BpConSpec*, RecvCons*, BpUnit*);
  // When true, FlatBiases may add the unit's dEdNet straight to the bias change without calling
  // the spec.
  return (Fn)(self->*(&BpConSpec::B_Compute_dWt)) == (Fn)(&BpConSpec::B_Compute_dWt);
}
bool BpSteps::OwnBiasWeights(const BpConSpec* cs) {
  auto* self = const_cast<BpConSpec*>(cs);
  using Fn = void (*)(BpConSpec*, RecvCons*, BpUnit*);
  return (Fn)(self->*(&BpConSpec::B_Compute_Weights)) == (Fn)(&BpConSpec::B_Compute_Weights);
}
#pragma GCC diagnostic pop
#else
// typeid of the dereferenced pointer gives the object's dynamic type, and throws on null. A
// subclass that overrides nothing is refused here though GCC's comparison accepts it.
bool BpSteps::OwnConInit(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
bool BpSteps::OwnConDwt(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
bool BpSteps::OwnUnitDwt(const BpUnitSpec* us) { return typeid(*us) == typeid(BpUnitSpec); }
// The exact type also settles ApplyLimits, since no subclass can pass.
bool BpSteps::OwnConWeights(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
bool BpSteps::OwnUnitWeights(const BpUnitSpec* us) { return typeid(*us) == typeid(BpUnitSpec); }
bool BpSteps::OwnUnitNetin(const BpUnitSpec* us) { return typeid(*us) == typeid(BpUnitSpec); }
bool BpSteps::OwnNetDwt(const BpNetwork* net) { return typeid(*net) == typeid(BpNetwork); }
bool BpSteps::OwnConLrate(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
bool BpSteps::OwnUnitLrate(const BpUnitSpec* us) { return typeid(*us) == typeid(BpUnitSpec); }
bool BpSteps::OwnUnitFlatSteps(const BpUnitSpec* us) { return typeid(*us) == typeid(BpUnitSpec); }
bool BpSteps::OwnConDedA(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
bool BpSteps::OwnBiasDwt(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
bool BpSteps::OwnBiasWeights(const BpConSpec* cs) { return typeid(*cs) == typeid(BpConSpec); }
#endif
