#pragma once
// ActrAttnParams: the parameters of visual attention.

#include "taOBase.h"

class ActrAttnParams : public taOBase {
 public:
  bool auto_attend;         // a found location is attended 0.05 s later by itself
  float latency;            // how long a shift of visual attention takes, in seconds
  float scene_chg_thresh;   // least proportion of change in the visicon that is a scene change

  taString GetTypeDecoKey() const override { return "Program"; }
  TA_SIMPLE_BASEFUNS(ActrAttnParams, taOBase);
 private:
  void Initialize() { auto_attend = false; latency = 0.085f; scene_chg_thresh = 0.25f; }
  void Destroy() {}
};
