#pragma once
// VEMuscle: a muscle stretched between two insertion points of the arm's bodies, in the
// arm's shoulder-relative frame. The arm moves the points every step, hands the muscle a
// stimulus and applies the force vector it returns at the distal point. The base pulls with
// the stimulus itself; VELinearMuscle and VEHillMuscle give the real force laws.
//
// When `bend` is set the path runs from IPprox over the wrapping point p3 to IPdist: the
// force then points from IPdist toward p3 and the length is the sum of both segments.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taVector3f.h"

class VEArm;


class VEMuscle : public taNBase {
 public:
  taVector3f IPprox;   // proximal/medial insertion point
  taVector3f IPdist;   // distal/lateral insertion point
  taVector3f p3;       // wrapping point on the bending line (when bend)
  bool bend;           // the path wraps over p3

  virtual taVector3f Contract(float stim);
  // Contract's force into f[3] without a reflected temporary: the arm's per-step form
  virtual void ContractInto(float stim, float* f);
  virtual float Length();
  virtual float Speed() { return 0.0f; }
  virtual void UpOld() {}
  virtual void InitBuffs() {}
  virtual float Old_Length() { return Length(); }
  virtual float Old_Speed() { return Speed(); }
  virtual VEArm* GetArm();

  // unit vector along which the distal point is pulled, into d[3]
  void PullDir(float* d) const;
  // the owning arm's world step (VEArm::world_step), or its default 5 ms outside an arm
  float ArmStep();

  TA_SIMPLE_BASEFUNS(VEMuscle, taNBase);
 private:
  void Initialize();
  void Destroy() {}
};

using VEMuscleRef = taSmartRefT<VEMuscle>;
