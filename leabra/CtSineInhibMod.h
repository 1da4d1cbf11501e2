#pragma once
// CtSineInhibMod: a sine wave over the layers' computed inhibition during part of a trial:
// less inhibition in its burst, more in its trough. The amplitudes are arguments so that a
// layer can use its own.

#include "taOBase.h"

class CtSineInhibMod : public taOBase {
 public:
  int start;       // cycle from the onset of the input at which the modulation starts
  int duration;    // cycles the modulation lasts
  float n_pi;      // multiples of pi within duration
  float burst_i;   // largest reduction of inhibition, as a fraction of the kWTA value
  float trough_i;  // largest extra inhibition, as such a fraction

  // modulation at ct_cycle with burst amplitude bi and trough amplitude ti
  float GetInhibMod(int ct_cycle, float bi, float ti) const;

  TA_SIMPLE_BASEFUNS(CtSineInhibMod, taOBase);
 private:
  void Initialize() {
    start = 30;
    duration = 20;
    n_pi = 2.0f;
    burst_i = 0.0f;
    trough_i = 0.0f;
  }
  void Destroy() {}
};
