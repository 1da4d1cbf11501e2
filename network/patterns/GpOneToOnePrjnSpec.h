#pragma once
// GpOneToOnePrjnSpec: pairs unit groups by index (receiving group recv_start + p with sending
// group send_start + p) and connects each pair fully. Groups are allocated to their exact
// size first.

#include "OneToOnePrjnSpec.h"

class GpOneToOnePrjnSpec : public OneToOnePrjnSpec {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(GpOneToOnePrjnSpec, OneToOnePrjnSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
