#pragma once
// VELinearMuscle: force proportional to the (non-negative) stimulus; its speed is the
// three-point estimate over the two stored past lengths.

#include "VEMuscle.h"

class VELinearMuscle : public VEMuscle {
 public:
  float gain;          // force per unit stimulus
  float old_length1;   // length one step ago
  float old_length2;   // length two steps ago

  void ContractInto(float stim, float* f) override;
  float Speed() override;
  void UpOld() override;
  void InitBuffs() override;

  TA_SIMPLE_BASEFUNS(VELinearMuscle, VEMuscle);
 private:
  void Initialize();
  void Destroy() {}
};

using VELinearMuscleRef = taSmartRefT<VELinearMuscle>;
