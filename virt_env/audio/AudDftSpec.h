#pragma once
// AudDftSpec: the power spectrum of each window: smoothing with the previous step's power
// and its natural log.

#include "taOBase.h"

class AudDftSpec : public taOBase {
 public:
  float prv_smooth;   // share of the previous step's power mixed into this step's
  bool log_pow;       // also keep the log of the power
  float log_off;      // added to the power before the log
  float log_min;      // the log where power + log_off is exactly 0
  float cur_smooth;   // derived: 1 - prv_smooth

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(AudDftSpec, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};
