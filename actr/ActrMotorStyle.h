#pragma once
// ActrMotorStyle: one movement of the motor module -- its kind (style_id, name), its
// features (hand, finger, r, theta, by position) and the three durations computed when it
// was prepared. Templates, the last prepared movement, queued movements and the key table
// are all made of these; one movement may sit in several of those lists at once.

#include "taNBase.h"
#include "NameVar_Array.h"

class ActrMotorStyle : public taNBase {
 public:
  int style_id;          // module-specific identifier for this motor style
  float fprep_time;      // feature preparation time, in seconds
  float exec_time;       // from the end of initiation to the moment the movement takes effect
  float finish_time;     // from that moment until the module is free again
  bool exec_immediate;   // execute this action next; false = prepared only (prepare request)
  NameVar_Array features;   // hand, finger, r, theta -- compared by position

  TA_BASEFUNS(ActrMotorStyle, taNBase);
 public:
  void Copy_(const ActrMotorStyle& cp) {
    style_id = cp.style_id;
    fprep_time = cp.fprep_time;
    exec_time = cp.exec_time;
    finish_time = cp.finish_time;
    exec_immediate = cp.exec_immediate;
    features = cp.features;
  }
 private:
  void Initialize() { style_id = -1; fprep_time = 0.0f; exec_time = 0.0f; finish_time = 0.0f; exec_immediate = true; }
  void Destroy() {}
};
