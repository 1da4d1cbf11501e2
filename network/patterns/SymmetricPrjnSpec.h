#pragma once
// SymmetricPrjnSpec: mirrors the projection that runs the other way between the same two
// layers, so that a unit receives from exactly the units it sends to. The mirrored
// projection must already be connected: the network connects its layers from the last to
// the first, so the receiving layer of this projection must come earlier in the list.

#include "ProjectionSpec.h"

class SymmetricPrjnSpec : public ProjectionSpec {
 public:
  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS_NOCOPY(SymmetricPrjnSpec, ProjectionSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
