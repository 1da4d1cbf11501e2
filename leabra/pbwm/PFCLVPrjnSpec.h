#pragma once
// PFCLVPrjnSpec: connects PFC layers to learned-value layers, choosing the stripe mapping from
// the stripe counts: one LV stripe gets a full projection, equal counts map stripe to stripe,
// one more LV stripe than PFC stripes gives a full group followed by the stripes; when an LV
// layer receives from several PFC layers the rules apply over all of them together.

#include "GpCustomPrjnSpecBase.h"

class PFCLVPrjnSpec : public GpCustomPrjnSpecBase {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(PFCLVPrjnSpec, GpCustomPrjnSpecBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
