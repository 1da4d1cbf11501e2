#pragma once
// Small Bp networks built in code: layers of BpUnits joined by full projections.

#include <vector>

#include "BpConSpec.h"
#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "family_fixture.h"

struct BpFixture : FamilyFixture<BpNetwork, BpLayer, BpUnit> {
  static BpUnitSpec* USpec(Layer* lay) { return static_cast<BpUnitSpec*>(lay->unit_spec.SPtr()); }
  static BpConSpec* CSpec(Projection* p) { return static_cast<BpConSpec*>(p->con_spec.SPtr()); }
  // every unit's act, net, err, dEdA and dEdNet, its connection values and its bias's
  static void AppendValues(BpNetwork* net, std::vector<float>& v) {
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      BpUnit* u = static_cast<BpUnit*>(net->UnFmIdx(fi));
      v.insert(v.end(), {u->act, u->net, u->err, u->dEdA, u->dEdNet});
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i)
          for (int var = 0; var < cg->NConVars(); ++var) v.push_back(cg->OwnCn(i, var));
      for (int var = 0; var < u->bias.NConVars(); ++var) v.push_back(u->bias.OwnCn(0, var));
    }
  }
};
