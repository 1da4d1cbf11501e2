#pragma once
// ScalarValSelfPrjnSpec: a projection of a value-coding layer onto itself. Within each unit
// group every unit receives from its neighbours up to `width` units away in unit order, with
// initial weights falling off with index distance as a Gaussian, so neighbouring values
// support each other.

#include "Layer.h"
#include "ProjectionSpec.h"

class ScalarValSelfPrjnSpec : public ProjectionSpec {
 public:
  int width;        // neighbourhood: width units to the left and to the right
  float wt_width;   // width of the initial-weight fall-off, in index distance
  float wt_max;     // weight of the first neighbour (not of the self unit)

  void Connect_impl(Projection* prjn) override;
  virtual void Connect_UnitGroup(Layer* lay, Layer::AccessMode acc_md, int gpidx, Projection* prjn);
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(ScalarValSelfPrjnSpec, ProjectionSpec);
 private:
  void Initialize();
  void Destroy() {}
};
