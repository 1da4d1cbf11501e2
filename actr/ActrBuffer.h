#pragma once
// ActrBuffer: a named buffer holding the active chunk of a module (normally zero or one;
// the buffer owns it). Setting, updating, clearing and harvesting the chunk; a cleared
// chunk is merged into declarative memory under DM_MERGE.

#include "ActrNBase.h"
#include "ActrChunk_List.h"

class ActrBuffer : public ActrNBase {
 public:
  enum BufferFlags {
    BF_NONE = 0,
    FULL = 0x0001,
    REQ = 0x0002,
    STRICT_HARVEST = 0x0004,
    DM_MERGE = 0x0008,
    STD_FLAGS = STRICT_HARVEST | DM_MERGE,
  };

  taString desc;          // description of this buffer
  BufferFlags flags;      // current state of the buffer
  ActrChunk_List active;  // the active chunk(s) in the buffer, owned here
  ActrModuleRef module;   // the module this buffer belongs to
  float act_total;        // source activation this buffer can contribute (not computed with)

  virtual bool HarvestChunk();
  virtual bool ClearChunk();
  virtual bool ClearChunk_impl(bool dm_merge = true);
  virtual ActrChunk* UpdateChunk(ActrChunk* chunk);
  virtual ActrChunk* SetChunk(ActrChunk* chunk);
  virtual void Init();
  virtual void UpdateState();

  void SetBufferFlag(BufferFlags f) { flags = (BufferFlags)(flags | f); }
  void ClearBufferFlag(BufferFlags f) { flags = (BufferFlags)(flags & ~f); }
  bool HasBufferFlag(BufferFlags f) const { return (flags & f) != 0; }
  void SetBufferFlagState(BufferFlags f, bool on) { if (on) SetBufferFlag(f); else ClearBufferFlag(f); }
  void ToggleBufferFlag(BufferFlags f) { SetBufferFlagState(f, !HasBufferFlag(f)); }
  bool IsFull() const { return HasBufferFlag(FULL) && active.size > 0; }
  bool IsEmpty() const { return !IsFull(); }
  bool IsReq() const { return HasBufferFlag(REQ); }
  bool IsUnReq() const { return !HasBufferFlag(REQ); }
  void SetReq() { SetBufferFlag(REQ); }
  void ClearReq() { ClearBufferFlag(REQ); }
  ActrChunk* CurChunk() const { return active.size > 0 ? active.FastEl(0) : nullptr; }
  bool QueryMatches(const taString& query, bool why_not = false);

  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "DataTable"; }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrBuffer, ActrNBase);
 public:
  void Copy_(const ActrBuffer& cp);
 private:
  ActrChunk* NewCopy(ActrChunk* chunk);   // a copy of chunk in active, named after it
  void Initialize();
  void Destroy() {}
};

// the classes referenced above, complete for every user of this header
#include "ActrModule.h"
