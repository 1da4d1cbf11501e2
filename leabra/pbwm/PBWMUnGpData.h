#pragma once
// PBWMUnGpData: the gating record of one stripe (unit group) of a gating layer. The SNr/thalamus
// layer owns the authoritative record of each stripe; Matrix and PFC layers keep copies of the
// records of their own stripes, refreshed every cycle.
//
// mnt_count: 0 on the gating trial, 1, 2, ... while maintaining, -1, -2, ... while empty.

#include "LeabraUnGpData.h"

class PBWMUnGpData : public LeabraUnGpData {
 public:
  bool go_fired_now;     // Go fired on this cycle (true for one cycle only)
  bool go_fired_trial;   // Go has fired on this trial
  int go_cycle;          // ct_cycle on which Go fired this trial; -1 without Go
  int mnt_count;         // maintenance counter (see above)
  int prv_mnt_count;     // mnt_count just before the last gating event
  float nogo_inhib;      // NoGo inhibition of this stripe (Matrix Go layers)
  float refract_inhib;   // refractory inhibition of this stripe (Matrix Go layers)
  float nogo_deep;       // extra net-input gain from PFC deep layers (Matrix NoGo layers)

  void Init_State() override;
  // copies the eight gating members only, leaving the inhibition statistics alone
  virtual void CopyPBWMData(const PBWMUnGpData& cp);

  TA_BASEFUNS(PBWMUnGpData, LeabraUnGpData);
 public:
  void Copy_(const PBWMUnGpData& cp) { CopyPBWMData(cp); }
 private:
  void Initialize() { InitGating(); }
  void InitGating();
  void Destroy() {}
};
