#pragma once
// ActrEvent: one scheduled happening of an ACT-R model -- an action text for a destination
// module at an absolute model time, with a priority that orders events due at the same
// time. The model's queue (ActrEvent_List) owns its events; the chunk an event carries is
// held by a counted pointer, so chunks made by actions and modules, owned by no list,
// live until their event goes.

#include "taOBase.h"
#include "ActrRefs.h"

class ActrEvent : public taOBase {
 public:
  static int max_pri;   // highest priority (modules' own events)
  static int min_pri;   // lowest priority (production actions)

  float time;               // model time in seconds at which the event occurs
  int priority;             // min_pri..max_pri; at equal time the higher goes first
  ActrModuleRef src_module; // the module that made the event (may be empty)
  ActrModuleRef dst_module; // the module the event goes to (all but "!stop!" have one)
  ActrBufferRef dst_buffer; // buffer to act on; empty = the destination module's buffer
  taString action;          // what to do, read by the destination module
  taString params;          // literal parameters of the action
  ActrActionRef act_arg;    // the production action that caused the event
  ActrChunkPtr chunk_arg;   // the chunk the event carries (kept alive by the event)

  // a new event, belonging to no list yet; with event_type, of that ActrEvent subtype
  static ActrEvent* NewEvent(float tm, int pri, ActrModule* src_mod, ActrModule* dst_mod, ActrBuffer* dst_buf,
                             const taString& act, const taString& pars, ActrAction* actn = nullptr,
                             ActrChunk* chnk = nullptr, TypeDef* event_type = nullptr);
  // why an event cannot be made of event_type (null: the base type, always made); "" when it can
  static taString EventTypeRefusal(const TypeDef* event_type);

  // writes the event as one row of dt, under the model's upper-casing rule
  virtual void LogEvent(ActrModel* mod, DataTable* dt);
  virtual taString& Print(taString& strm, int indent = 0) const;
  taString GetDesc() const override;

  TA_BASEFUNS(ActrEvent, taOBase);
 public:
  void Copy_(const ActrEvent& cp);
 private:
  void Initialize();
  void Destroy() {}
};

// the classes referenced above, complete for every user of this header
#include "ActrModule.h"
#include "ActrBuffer.h"
#include "ActrAction.h"
#include "ActrChunk.h"
