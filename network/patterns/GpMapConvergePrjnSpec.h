#pragma once
// GpMapConvergePrjnSpec: a sending layer of unit groups converges onto a receiving layer
// shaped like one of those groups -- receiving unit i receives from unit i of every sending
// group, in group-index order. Groups are pre-allocated exactly: one sending connection per
// sending unit, one receiving connection per sending group.

#include "ProjectionSpec.h"

class GpMapConvergePrjnSpec : public ProjectionSpec {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(GpMapConvergePrjnSpec, ProjectionSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
