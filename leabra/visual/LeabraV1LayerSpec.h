#pragma once
// LeabraV1LayerSpec: a layer of unit groups, one per image location, whose units code an
// orientation (x within the group) and another feature (y). Each unit is also inhibited by the
// units of its own feature in the groups along the direction orthogonal to its orientation;
// that inhibition replaces the group's wherever it is larger.

#include "LeabraLayerSpec.h"
#include "V1FeatInhibSpec.h"
#include "float_Matrix.h"
#include "int_Matrix.h"

class Unit_Group;

class LeabraV1LayerSpec : public LeabraLayerSpec {
 public:
  enum XY { X = 0, Y = 1 };
  enum LnOrtho { LINE = 0, ORTHO = 1 };

  V1FeatInhibSpec feat_inhib;      // feature-level inhibition
  float_Matrix v1s_ang_slopes;     // [dx, dy][line, ortho][n_angles]: unit step along each angle
  int_Matrix v1s_ni_stencils;      // [x, y][tot_ni_len][n_angles]: neighbour group offsets

  // rebuild both matrices from feat_inhib
  virtual void UpdateStencils();
  virtual void Compute_FeatGpActive(LeabraLayer* lay, Unit_Group* ug, LeabraNetwork* net) {}

  void Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net) override;
  bool CheckConfig_Layer(Layer* lay, bool quiet = false) override;

  TA_SIMPLE_BASEFUNS(LeabraV1LayerSpec, LeabraLayerSpec);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  // the matrices are never saved: true when they match feat_inhib as it stands
  bool StencilsCurrent() const;
  void Initialize() {}
  void Destroy() {}
};
