#pragma once
// SubiculumNoveltySpec: novelty from the normalised EC_in / EC_out mismatch, linear up to
// max_norm_err and rescaled to 0..1, and the learning-rate multiplier it gives.

#include "SpecMemberBase.h"

#include <algorithm>

class SubiculumNoveltySpec : public SpecMemberBase {
 public:
  float max_norm_err;   // norm err at which novelty reaches 1
  float min_lrate;      // learning-rate multiplier of a fully familiar item
  float nov_rescale;    // 1 / max_norm_err (derived)
  float lrate_factor;   // 1 - min_lrate (derived)

  float ComputeNovelty(float norm_err) const { return std::min(norm_err, max_norm_err) * nov_rescale; }
  float ComputeLrate(float novelty) const { return novelty * lrate_factor + min_lrate; }

  TA_SIMPLE_BASEFUNS(SubiculumNoveltySpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() {
    max_norm_err = 0.2f;
    min_lrate = 0.01f;
    nov_rescale = 5.0f;
    lrate_factor = 0.99f;
  }
  void Destroy() {}
};
