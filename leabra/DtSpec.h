#pragma once
// DtSpec: a time constant entered either as a rate (a multiplier for update equations) or as
// a time (its inverse). set_time says which one the user edits; the other is derived on
// every edit. A zero entry derives an infinite value: nothing is reported, the value shows.

#include "SpecMemberBase.h"

class DtSpec : public SpecMemberBase {
 public:
  bool set_time;   // the time constant is entered as a time; otherwise as a rate
  float rate;      // rate factor, 1 / time
  float time;      // duration of the time constant, 1 / rate

  taString GetTypeDecoKey() const override { return "UnitSpec"; }

  TA_SIMPLE_BASEFUNS(DtSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() {
    set_time = false;
    rate = 1.0f;
    time = 1.0f;
  }
  void Destroy() {}
};
