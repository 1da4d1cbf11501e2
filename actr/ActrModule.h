#pragma once
// ActrModule: the base of the model's processors. Each module owns one main buffer (found
// or made in the model's buffer list by InitModule), answers state queries about itself
// and its buffers, and carries out the events the scheduler hands it. The standard buffer
// events and queries are here; subclasses add their own.

#include "ActrNBase.h"

class ActrEvent;

class ActrModule : public ActrNBase {
 public:
  enum ModuleFlags {
    MF_NONE = 0,
    BUSY = 0x0001,
    ERROR = 0x0002,
    PREP = 0x0004,
    PROC = 0x0008,
    EXEC = 0x0010,
  };

  taString desc;           // description of this module
  ActrBufferRef buffer;    // the module's main buffer (set by InitModule)
  ModuleFlags flags;       // settings and state of the module
  taString last_cmd;       // the last command (chunk type) the module executed

  virtual void InitModule() {}
  virtual void ProcessEvent(ActrEvent& event) {}
  virtual bool ProcessQuery(ActrBuffer* buf, const taString& query, bool why_not = false);
  virtual bool SetParam(const taString& param_nm, Variant par1, Variant par2) { return false; }
  virtual void Init();
  virtual bool ProcessEvent_std(ActrEvent& event);
  virtual bool ProcessQuery_std(ActrBuffer* buf, const taString& query, bool why_not = false);
  virtual bool RequestBufferClear(ActrBuffer* buf);
  // takes a chunk cleared from a buffer into memory (merged into an equal one when merge);
  // the module that keeps declarative memory overrides it, the others keep nothing
  virtual bool AddChunk(ActrChunk* chunk, bool merge = true) { return false; }

  // script forms of ProcessEvent and ProcessEvent_std: an error without the event
  void ProcessEvent_Script(ActrEvent* event) { if (ScriptEventOk(event, "ProcessEvent")) ProcessEvent(*event); }
  bool ProcessEvent_std_Script(ActrEvent* event) {
    return ScriptEventOk(event, "ProcessEvent_std") && ProcessEvent_std(*event);
  }
  // the event a script passes to a handler is there (and carries a chunk of a type when with_chunk);
  // reported when not
  bool ScriptEventOk(ActrEvent* event, const char* fun, bool with_chunk = false);

  void SetModuleFlag(ModuleFlags f) { flags = (ModuleFlags)(flags | f); }
  void ClearModuleFlag(ModuleFlags f) { flags = (ModuleFlags)(flags & ~f); }
  bool HasModuleFlag(ModuleFlags f) const { return (flags & f) != 0; }
  void SetModuleFlagState(ModuleFlags f, bool on) { if (on) SetModuleFlag(f); else ClearModuleFlag(f); }
  void ToggleModuleFlag(ModuleFlags f) { SetModuleFlagState(f, !HasModuleFlag(f)); }
  bool IsBusy() const { return HasModuleFlag(BUSY); }
  bool IsFree() const { return !HasModuleFlag(BUSY); }
  bool IsError() const { return HasModuleFlag(ERROR); }
  bool IsPrep() const { return HasModuleFlag(PREP); }
  bool IsProc() const { return HasModuleFlag(PROC); }
  bool IsExec() const { return HasModuleFlag(EXEC); }

  void InitLinks() override;
  void CutLinks() override;
  taString GetDesc() const override { return desc; }

  TA_BASEFUNS(ActrModule, ActrNBase);
 public:
  void Copy_(const ActrModule& cp);
 protected:
  // the module's own buffer, as every standard module sets it up: found or made by name in
  // the model's buffers and pointed back at this module; true when it was made here
  bool FindMakeOwnBuffer(const taString& buf_nm, bool& made);
 private:
  void Initialize();
  void Destroy() {}
};

// the classes referenced above, complete for every user of this header
#include "ActrBuffer.h"
