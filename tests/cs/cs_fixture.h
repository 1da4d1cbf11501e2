#pragma once
// Small Cs networks built in code, with a settle loop that plays the control program's part.

#include <vector>

#include "CsConSpec.h"
#include "CsLayer.h"
#include "CsNetwork.h"
#include "CsUnit.h"
#include "CsUnitSpec.h"
#include "family_fixture.h"

struct CsFixture : FamilyFixture<CsNetwork, CsLayer, CsUnit> {
  static CsUnitSpec* USpec(Layer* lay) { return static_cast<CsUnitSpec*>(lay->unit_spec.SPtr()); }
  static CsConSpec* CSpec(Projection* p) { return static_cast<CsConSpec*>(p->con_spec.SPtr()); }

  // one settle as the standard program runs it; returns the cycles run
  int Settle() {
    net->Settle_Init();
    int c = 0;
    for (; c < net->cycle_max; ++c) {
      net->cycle = c;
      net->Cycle_Run();
      if (net->maxda < net->maxda_stopcrit) {
        ++c;
        break;
      }
    }
    net->Settle_Final();
    return c;
  }
  // a whole trial without the final dWt / weight steps
  void Phases() {
    net->Trial_Init();
    for (net->phase_no = 0; net->phase_no < net->phase_max; ++net->phase_no) {
      Settle();
      if (net->phase == CsNetwork::MINUS_PHASE) {
        net->Compute_TrialStats();
        net->Trial_UpdatePhase();
      }
    }
  }
  void Trial() {
    Phases();
    net->Trial_Final();
  }
};
