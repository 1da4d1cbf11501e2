#pragma once
// ActrImaginalModule: keeps the model's task context in the "imaginal" buffer (with a
// second buffer, "imaginal_action"). Unlike the goal, it takes time: a request for a new
// chunk and a modification of the chunk each complete after the imaginal delay, and while
// one is pending the module is busy and refuses the next.

#include "ActrModule.h"
#include "Random.h"

class ActrImaginalModule : public ActrModule {
 public:
  Random imaginal_delay;         // seconds a request or modification takes (0.2, not random)
  ActrBufferRef action_buffer;   // the imaginal-action buffer (set by InitModule)

  void InitModule() override;
  void ProcessEvent(ActrEvent& event) override;
  bool SetParam(const taString& param_nm, Variant par1, Variant par2) override;
  void Init() override;
  virtual void ImaginalRequest(ActrEvent& event);
  virtual void CreateNewChunk(ActrEvent& event);
  virtual void ImaginalBufferMod(ActrEvent& event);
  virtual void ModImaginalChunk(ActrEvent& event);
#define ACTR_EV_SCRIPT(fn) \
  void fn##_Script(ActrEvent* event) { if (ScriptEventOk(event, #fn)) fn(*event); }
  ACTR_EV_SCRIPT(ImaginalRequest)
  ACTR_EV_SCRIPT(CreateNewChunk)
  ACTR_EV_SCRIPT(ImaginalBufferMod)
  ACTR_EV_SCRIPT(ModImaginalChunk)
#undef ACTR_EV_SCRIPT

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrImaginalModule, ActrModule);
 public:
  void Copy_(const ActrImaginalModule& cp);
 private:
  void Schedule(ActrEvent& from, const char* action, float delay, ActrChunk* chunk);
  void Log(const char* action);
  void Initialize();
  void Destroy() {}
};
