#pragma once
// ActrGoalModule: keeps the goal buffer, which holds the model's current goal. Every run
// starts with the initial goal in the buffer; the goal is not harvested by matching and
// leaves only by a clear, a set, or a modification of another type (each merging the old
// goal into declarative memory). A production's request to the goal buffer puts a new
// chunk made from the request there at once.

#include "ActrModule.h"
#include "ActrChunk_List.h"

class ActrGoalModule : public ActrModule {
 public:
  ActrChunk_List init_chunk;   // the chunk pre-loaded into the goal buffer (normally one)

  void InitModule() override;
  void ProcessEvent(ActrEvent& event) override;
  bool SetParam(const taString& param_nm, Variant par1, Variant par2) override;
  void Init() override;

  TA_BASEFUNS(ActrGoalModule, ActrModule);
 public:
  void Copy_(const ActrGoalModule& cp);
 private:
  void Initialize() {}
  void Destroy() {}
};
