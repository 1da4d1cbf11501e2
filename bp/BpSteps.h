#pragma once
// BpSteps: which of the Bp family's per-unit and per-connection steps a spec object keeps
// as the base class wrote them. The network-level passes run a whole group, layer or
// projection in one loop only for specs that keep the steps that loop stands for; a class
// that overrides one of them has it called as before.

class BpConSpec;
class BpNetwork;
class BpUnitSpec;

class BpSteps {
 public:
  // BpConSpec's own C_Init_Weights (the initial draw, the limits, pdw = 0)
  static bool OwnConInit(const BpConSpec* cs);
  // BpConSpec's own Compute_dWt (dwt += receiver's dEdNet * sender's act)
  static bool OwnConDwt(const BpConSpec* cs);
  // BpUnitSpec's own Compute_dWt (every receiving group's, then the bias; none on inputs)
  static bool OwnUnitDwt(const BpUnitSpec* us);
  // BpConSpec's own Compute_Weights with ConSpec's own ApplyLimits (the rule, then the limits)
  static bool OwnConWeights(const BpConSpec* cs);
  // BpUnitSpec's own Compute_Weights (every receiving group's, then the bias; none on inputs)
  static bool OwnUnitWeights(const BpUnitSpec* us);
  // BpUnitSpec's own Compute_Netin (UnitSpec's sum over the groups, none on inputs)
  static bool OwnUnitNetin(const BpUnitSpec* us);
  // BpNetwork's own Compute_dWt (the step a training trial's backward pass does part of)
  static bool OwnNetDwt(const BpNetwork* net);
  // BpConSpec's own SetCurLrate (depends only on the spec and the epoch)
  static bool OwnConLrate(const BpConSpec* cs);
  // BpUnitSpec's own SetCurLrate (the bias spec's and the receiving specs' rates)
  static bool OwnUnitLrate(const BpUnitSpec* us);
  // BpUnitSpec's own Compute_Act, Compute_dEdA, Compute_Error and Compute_dEdNet: the
  // layer's units may run as one flat loop forward and backward
  static bool OwnUnitFlatSteps(const BpUnitSpec* us);
  // BpConSpec's own Compute_dEdA (the plain sum of weight x receiver's dEdNet)
  static bool OwnConDedA(const BpConSpec* cs);
  // BpConSpec's own B_Compute_dWt (the bias's dwt += the unit's dEdNet)
  static bool OwnBiasDwt(const BpConSpec* cs);
  // BpConSpec's own B_Compute_Weights (the rule on the bias's one connection, then the limits)
  static bool OwnBiasWeights(const BpConSpec* cs);
};
