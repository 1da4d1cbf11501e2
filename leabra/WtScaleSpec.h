#pragma once
// WtScaleSpec: a projection's strength. The scale of a receiving group follows from the
// expected number of active senders it sees (SLayActScale), times rel (normalised across the
// unit's projections) times abs (not normalised).

#include "SpecMemberBase.h"

class WtScaleSpec : public SpecMemberBase {
 public:
  float abs;       // absolute scale: multiplies the projection's contribution directly
  float rel;       // relative scale, normalised over all projections into a unit
  int sem_extra;   // senders added to the expected active count under partial connectivity

  // 1 / expected active senders, from the sending layer's activity fraction savg, its size
  // and the receiving group's connection count
  float SLayActScale(float savg, float lay_sz, float n_cons) const;
  float FullScale(float savg, float lay_sz, float n_cons) const { return SLayActScale(savg, lay_sz, n_cons) * rel * abs; }
  float NetScale() const { return rel * abs; }

  taString GetTypeDecoKey() const override { return "ConSpec"; }

  TA_SIMPLE_BASEFUNS(WtScaleSpec, SpecMemberBase);
 private:
  void Initialize() {
    abs = 1.0f;
    rel = 1.0f;
    sem_extra = 2;
  }
  void Destroy() {}
};
