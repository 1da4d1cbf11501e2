#pragma once
// Small Bp networks built in code: layers of BpUnits joined by full projections.

#include "BpConSpec.h"
#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "family_fixture.h"

struct BpFixture : FamilyFixture<BpNetwork, BpLayer, BpUnit> {
  static BpUnitSpec* USpec(Layer* lay) { return static_cast<BpUnitSpec*>(lay->unit_spec.SPtr()); }
  static BpConSpec* CSpec(Projection* p) { return static_cast<BpConSpec*>(p->con_spec.SPtr()); }
};
