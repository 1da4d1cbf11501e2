#pragma once
// ActrProceduralModule: holds the model's productions and picks, whenever the event queue
// runs dry, the one that fires: every production is matched against the buffers, one of
// the eligible is chosen by utility (optionally with noise and random tie-breaking), its
// conditions send their buffer reads, and its firing follows after its action time. A
// reward updates the utilities of the productions fired since the last reward.

#include "ActrModule.h"
#include "ActrProduction_Group.h"
#include "ActrUtilityParams.h"
#include "Random.h"

class ActrProceduralModule : public ActrModule {
 public:
  enum TraceLevel {
    NO_TRACE = 0,    // only the selected production is logged
    TRACE_ALL = 1,   // :crt -- why-not information for every production
    TRACE_ELIG = 2,  // :cst -- only the eligible productions
    UTIL_LEARN = 3,  // :ult -- rewards and utility updates
  };

  TraceLevel trace_level;             // how much of conflict resolution to log
  Random mp_time;                     // :dat -- default action time of a production
  ActrUtilityParams util;             // utility parameters
  float last_rew_time;                // model time of the last reward
  float last_rew;                     // the last reward applied
  ActrProduction_Group productions;   // the model's productions, owned here
  ActrProduction_Group eligible;      // links to the eligible ones of the current step
  ActrProductionRef fired;            // the production selected to fire

  void InitModule() override;
  void ProcessEvent(ActrEvent& event) override;
  bool SetParam(const taString& param_nm, Variant par1, Variant par2) override;
  void Init() override;
  virtual void InitUtils();
  virtual void AddConflictResEvent();
  virtual void ConflictResolution();
  virtual void ChooseFromEligible();
  virtual void ProductionFired();
  virtual void ComputeReward(float rew);

  TA_BASEFUNS(ActrProceduralModule, ActrModule);
 public:
  void Copy_(const ActrProceduralModule& cp);
 protected:
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  void Initialize();
  void Destroy() {}
};
