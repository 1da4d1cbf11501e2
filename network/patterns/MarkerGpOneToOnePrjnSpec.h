#pragma once
// MarkerGpOneToOnePrjnSpec: pairs unit groups by index like GpOneToOnePrjnSpec, but gives each
// receiving unit one connection: receiving unit i of a group from sending unit i mod (sending
// group size), so the receiving units are dealt out to the sending units in turn.

#include "OneToOnePrjnSpec.h"

class MarkerGpOneToOnePrjnSpec : public OneToOnePrjnSpec {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(MarkerGpOneToOnePrjnSpec, OneToOnePrjnSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
