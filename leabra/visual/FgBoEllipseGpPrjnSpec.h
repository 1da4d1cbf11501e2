#pragma once
// FgBoEllipseGpPrjnSpec: figure-ground grouping from a V2 border-ownership layer (groups of
// 4 orientations in x, row pairs per depth with row mod 2 the ownership direction) into a
// grouping layer whose group rows are divided evenly among the same depths. A grouping unit
// pools the border units on a circle or ellipse around its location, weighted by how well
// their direction matches the shape's tangent; grouping unit position j takes element
// j mod n of group_specs. With reciprocal the same pairs connect from grouping to border.

#include "FgBoEllipseGpPrjnEl_List.h"
#include "ProjectionSpec.h"

class Layer;

class FgBoEllipseGpPrjnSpec : public ProjectionSpec {
 public:
  bool wrap;                            // wrap around the border layer's group grid
  bool reciprocal;                      // connections from the grouping back to the border units
  FgBoEllipseGpPrjnEl_List group_specs;  // one element per grouping size

  virtual void CreateStencils();
  virtual FgBoEllipseGpPrjnEl* NewGroupSpec();

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(FgBoEllipseGpPrjnSpec, ProjectionSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  // the grouping (g) and border (b) layers of prjn, by the reciprocal flag
  void Roles(Projection* prjn, Layer*& g, Layer*& b) const;
  void Initialize() {
    wrap = true;
    reciprocal = false;
    init_wts = true;
  }
  void Destroy() {}
};
