#pragma once
// SaliencyPrjnSpec: from a V1-like feature layer (one group per position, one unit per
// feature) into a saliency layer with one group per feature, each laid out like the V1 group
// grid reduced by convergence. A saliency unit of group g receives feature g around its
// position; in the full DoG form also the other features of g's feature group where the DoG
// kernel is negative (the surround), which enhances contrast. reciprocal runs the
// feature-only form from the saliency layer back to the features.

#include "DoGFilter.h"
#include "ProjectionSpec.h"

class DataTable;
class Layer;

class SaliencyPrjnSpec : public ProjectionSpec {
 public:
  int convergence;         // sending groups per axis that count as one saliency position
  bool reciprocal;         // feedback from the saliency layer to the features
  bool feat_only;          // only the unit's own feature, no DoG surround
  int feat_gps;            // feature groups within one V1 unit group (the surround stays within one)
  DoGFilter dog_wts;       // where the net filter is positive: own feature; elsewhere the others
  float wt_mult;           // multiplier on the DoG weights
  float surr_mult;         // extra multiplier on the surround weights
  int units_per_feat_gp;   // units per feature group, from the sending layer

  virtual void Connect_feat_only(Projection* prjn);
  virtual void Connect_full_dog(Projection* prjn);
  virtual void GraphFilter(DataTable* disp_data);
  virtual void GridFilter(DataTable* disp_data);

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  TA_SIMPLE_BASEFUNS(SaliencyPrjnSpec, ProjectionSpec);
 private:
  // renders dog_wts and scales its net filter to an absolute maximum of 1
  void RenderScaledFilter();
  bool FilterScaled() const;
  void Initialize();
  void Destroy() {}
};
