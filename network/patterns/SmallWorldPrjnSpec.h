#pragma once
// SmallWorldPrjnSpec: small-world connectivity between two unit grids (each layer's
// un_geom, placed at the layer's own z). A pair of grid points at distance d connects with
// probability exp(-(d / lambda)^2), one draw per pair (receiving x, y outer; sending x, y
// inner). The pattern is drawn into a scratch table first; each receiving unit is then
// allocated the exact number it drew, and the sending side through a counting pass.

#include "ProjectionSpec.h"

class SmallWorldPrjnSpec : public ProjectionSpec {
 public:
  float lambda;   // length constant of the fall-off of connection probability with distance

  void Connect_impl(Projection* prjn) override;

  TA_BASEFUNS(SmallWorldPrjnSpec, ProjectionSpec);
 public:
  void Copy_(const SmallWorldPrjnSpec& cp) { lambda = cp.lambda; }
 private:
  void Initialize() { lambda = 3.0f; }
  void Destroy() {}
};
