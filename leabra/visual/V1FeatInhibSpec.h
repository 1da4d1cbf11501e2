#pragma once
// V1FeatInhibSpec: inhibition between units that code the same feature in neighbouring unit
// groups along the direction orthogonal to the unit's orientation.

#include "SpecMemberBase.h"

class V1FeatInhibSpec : public SpecMemberBase {
 public:
  bool on;           // use the neighbourhood (feature) inhibition
  int n_angles;      // angles coded in the unit groups (the x size of the unit geometry)
  int inhib_d;       // neighbourhood distance, in unit groups, on each side
  float inhib_g;     // proportion of a neighbour's drive that inhibits the unit
  bool wrap;         // wrap the neighbourhood around the edges of the group grid
  int tot_ni_len;    // stencil length, 2 * inhib_d + 1

  taString GetTypeDecoKey() const override { return "LayerSpec"; }

  TA_SIMPLE_BASEFUNS(V1FeatInhibSpec, SpecMemberBase);
 protected:
  void UpdateAfterEdit_impl() override;
  void Defaults_impl() override { Initialize(); }
 private:
  void Initialize() {
    on = true;
    n_angles = 4;
    inhib_d = 1;
    inhib_g = 0.8f;
    wrap = true;
    tot_ni_len = 3;
  }
  void Destroy() {}
};
