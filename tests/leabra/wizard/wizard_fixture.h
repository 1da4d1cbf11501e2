#pragma once
// A Leabra project with its wizard, and the wizard's standard network made small: Input 4,
// Hidden 6 x 2, Output 4, each layer fed by the one before, built and connected.

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraWizard.h"
#include "family_project_fixture.h"

struct LeabraWizardFixture : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  void StdNet() {
    ASSERT_TRUE(wiz->StdNetwork());
    net = static_cast<LeabraNetwork*>(prj->networks.Leaf(0));
    L("Input")->SetLayerUnitGeom(4, 1);
    L("Hidden")->SetLayerUnitGeom(6, 2);
    L("Output")->SetLayerUnitGeom(4, 1);
    net->FindMakePrjn(L("Hidden"), L("Input"));
    net->FindMakePrjn(L("Output"), L("Hidden"));
    BuildNet();
  }
  LeabraLayer* L(const taString& nm) { return static_cast<LeabraLayer*>(net->FindLayer(nm)); }
};
