#pragma once
// PVrToMatrixGoPrjnSpec: one value unit of the PVr layer to every unit of a Matrix Go layer --
// the unit for value 1 (index 3) when the layer gates output, the unit for 0.5 (index 2) for
// input and maintenance -- biasing output gating when reward is expected.

#include "ProjectionSpec.h"

class PVrToMatrixGoPrjnSpec : public ProjectionSpec {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(PVrToMatrixGoPrjnSpec, ProjectionSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
