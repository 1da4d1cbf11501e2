#pragma once
// GpMapDivergePrjnSpec: the reverse of the converging map -- a sending layer without unit
// groups projects unit i onto unit i of every receiving group. Exact pre-allocation: one
// sending connection per receiving group, one receiving connection per receiving unit.

#include "ProjectionSpec.h"

class GpMapDivergePrjnSpec : public ProjectionSpec {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(GpMapDivergePrjnSpec, ProjectionSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
