#pragma once
// SNrPrjnSpec: connects a layer holding the stripes of one gating type (a Matrix Go or PFC
// layer) with the SNr/thalamus layer, which holds the stripes of every type: stripe i of the
// layer goes with stripe start + i of the SNr/thalamus layer, in either direction.

#include "GpCustomPrjnSpecBase.h"

class SNrPrjnSpec : public GpCustomPrjnSpecBase {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(SNrPrjnSpec, GpCustomPrjnSpecBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
