#pragma once
// A project whose network gets its TD layers from the wizard, and Pavlovian episodes run on it:
// a blank step, then a stimulus whose time since onset each input unit codes, a reward at the
// last step.

#include <vector>

#include "ExtRewLayerSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTdUnit.h"
#include "LeabraTdUnitSpec.h"
#include "LeabraWizard.h"
#include "TDRewIntegLayerSpec.h"
#include "TDRewPredConSpec.h"
#include "TDRewPredLayerSpec.h"
#include "TdLayerSpec.h"
#include "family_project_fixture.h"
#include "reward_fixture.h"

struct TdWizFixture : FamilyProjectFixture<LeabraProject, LeabraWizard, LeabraNetwork, LeabraLayer> {
  static constexpr int kSteps = 4;   // stimulus steps; the reward comes on the last

  LeabraLayer* Lay(const char* nm) { return dynamic_cast<LeabraLayer*>(net->layers.FindLeafName(nm)); }
  template <class T> T* Spec(const char* nm) { return dynamic_cast<T*>(net->specs.FindSpecName(nm)); }

  // a network of one input layer coding the time since stimulus onset, given its TD layers
  void PavlovNet(int n_threads = 1) {
    NewNet("pavlov");
    AddLayer("Input", kSteps, Layer::INPUT);
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    net->threads.compute_thr = 0.0f;
    {
      taMsgCapture cap;
      ASSERT_TRUE(wiz->TD(net)) << cap.Last();
    }
    MTRnd::GetRnd()->seed(5);
    net->Init_Weights();
    net->Init_Acts();
    net->train_mode = Network::TRAIN;
  }
  // one time step: input unit k - 1 on (none at k = 0), reward r given to the value unit of
  // ExtRew (0.5 is no reward); returns the TD layer's value at the end of the plus phase
  float Step(int k, float r) {
    Layer* in = Lay("Input");
    LeabraLayer* er = Lay("ExtRew");
    in->Init_InputData(net);
    er->Init_InputData(net);
    std::vector<float> x(kSteps, 0.0f);
    if (k > 0) x[k - 1] = 1.0f;
    RewardNet::SetInput(in, x);
    Unit* v = er->units.Leaf(0);
    v->targ = r;
    v->SetExtFlag(Unit::TARG);
    er->SetExtFlag(Unit::TARG);
    float td = 0.0f;
    LeabraLayer* tdl = Lay("TD");
    RewardNet::RunTrial(net, [&](int p, int c) {
      if (p == 1 && c == RewardNet::kEnd) td = tdl->dav;
    });
    return td;
  }
  // one episode; td of every step
  std::vector<float> Episode() {
    std::vector<float> td;
    for (int k = 0; k <= kSteps; ++k) td.push_back(Step(k, k == kSteps ? 1.0f : 0.5f));
    return td;
  }
};
