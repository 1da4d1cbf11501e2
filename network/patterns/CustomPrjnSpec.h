#pragma once
// CustomPrjnSpec: connections made by hand (unit by unit, by programs, scripts or
// Network::ConnectUnits). Connecting such a projection makes and removes nothing -- the
// connections already in the units' groups are the pattern -- and only re-finds where the
// projection's groups sit in the units' lists.

#include "ProjectionSpec.h"

class CustomPrjnSpec : public ProjectionSpec {
 public:
  // replaces the whole sequence: no removal, PreConnect or weight initialisation
  void Connect(Projection* prjn) override;
  void Connect_impl(Projection* prjn) override {}

  TA_BASEFUNS_NOCOPY(CustomPrjnSpec, ProjectionSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
