#pragma once
// ActrMotorTimeParams: motor timing parameters, in seconds, and Fitts' law.

#include "taOBase.h"
#include "taMath_float.h"

class ActrMotorTimeParams : public taOBase {
 public:
  float feat_prep;           // time to prepare each movement feature
  float init;                // time to initiate a motor action
  float burst;               // minimum time of any motor movement
  float min_fitts;           // minimum time of an aimed movement
  float peck_fitts_coeff;    // Fitts' b for pecks and hand movements
  float mouse_fitts_coeff;   // Fitts' b for mouse cursor movements

  // max(min_fitts, b * log2(dist / width + 0.5))
  float Fitts(float b, float dist, float width) const {
    const float t = b * taMath_float::log2(dist / width + 0.5f);
    return t > min_fitts ? t : min_fitts;
  }

  TA_SIMPLE_BASEFUNS(ActrMotorTimeParams, taOBase);
 private:
  void Initialize() {
    feat_prep = 0.05f;
    init = 0.05f;
    burst = 0.05f;
    min_fitts = 0.1f;
    peck_fitts_coeff = 0.075f;
    mouse_fitts_coeff = 0.1f;
  }
  void Destroy() {}
};
