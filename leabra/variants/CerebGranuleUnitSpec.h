#pragma once
// CerebGranuleUnitSpec: a granule unit that crosses its threshold is silenced a short time
// later and, during a later window, offers its early peak activation as act_lrn. The timer
// lives in net_ctxt (whole cycles, 0 = idle) and the peak in act_ctxt.

#include "CerebGranuleSpecs.h"
#include "LeabraUnitSpec.h"

class CerebGranuleUnitSpec : public LeabraUnitSpec {
 public:
  CerebGranuleSpecs cereb;   // timing of the granule unit

  void Compute_Act(Unit* u, Network* net, int thread_no = -1) override;
  void Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) override;
  // the learning activation as a function of the time since the threshold crossing
  virtual void Compute_GranLearnAct(LeabraUnit* u, LeabraNetwork* net, int thread_no = -1);

  TA_SIMPLE_BASEFUNS(CerebGranuleUnitSpec, LeabraUnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};
