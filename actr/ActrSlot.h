#pragma once
// ActrSlot: one value of a chunk -- a literal string or a pointer to another chunk. In
// production conditions and actions the literal may name a variable ("=x", negated "=x-")
// and a relation says how it compares. Holds the two slot matching procedures: production
// matching (binds variables) and memory matching (retrieval).

#include "taOBase.h"
#include "Relation.h"
#include "ActrRefs.h"

class ActrSlot : public taOBase {
 public:
  enum SlotFlags {
    SF_NONE = 0,
    COND = 0x0001,   // belongs in a condition of a production
    ACT = 0x0002,    // belongs in an action of a production
  };
  enum SlotValType {
    LITERAL = 0,
    CHUNK = 1,
  };

  taString name;              // the slot's name, from the chunk type
  SlotFlags flags;            // condition or action slot
  SlotValType val_type;       // literal or chunk pointer
  ActrChunkRef val_chunk;     // the value as a pointer to another chunk
  taString val;               // the value as a literal; empty or "nil" = not set
  Relation::Relations rel;    // how a condition compares this value

  bool IsCond() const { return HasSlotFlag(COND); }
  bool IsAct() const { return HasSlotFlag(ACT); }
  bool IsCondAct() const { return HasSlotFlag((SlotFlags)(COND | ACT)); }
  bool CondIsVar() const { return val.startsWith("="); }
  bool CondIsNeg() const { return val.endsWith("-"); }

  virtual bool IsEmpty() const;
  virtual bool IsNil() const;
  virtual taString GetVarName() const;
  virtual bool MatchesProd(ActrProduction& prod, ActrSlot* other, bool exact, bool why_not);
  virtual bool MatchesMem(ActrSlot* other, bool exact, bool why_not);
  virtual bool CopyValFrom(const ActrSlot& other);
  virtual bool CopyValFromChunk(ActrChunk* chunk);
  virtual bool UpdateFromType(const ActrSlotType& type);
  virtual bool SetVal(const taString& value, Relation::Relations rl);
  // script forms of MatchesProd and CopyValFrom: an error without the production or slot
  bool MatchesProd_Script(ActrProduction* prod, ActrSlot* other, bool exact, bool why_not);
  bool CopyValFrom_Script(ActrSlot* other);

  void SetSlotFlag(SlotFlags f) { flags = (SlotFlags)(flags | f); }
  void ClearSlotFlag(SlotFlags f) { flags = (SlotFlags)(flags & ~f); }
  bool HasSlotFlag(SlotFlags f) const { return (flags & f) != 0; }
  void SetSlotFlagState(SlotFlags f, bool on) { if (on) SetSlotFlag(f); else ClearSlotFlag(f); }
  void ToggleSlotFlag(SlotFlags f) { SetSlotFlagState(f, !HasSlotFlag(f)); }

  virtual taString& Print(taString& out, int indent = 0) const;
  taString GetName() const override { return name; }
  bool SetName(const taString& nm) override { name = nm; return true; }
  taString GetDisplayName() const override;
  taString GetTypeDecoKey() const override { return "ProgType"; }
  void InitLinks() override;

  TA_BASEFUNS(ActrSlot, taOBase);
 public:
  void Copy_(const ActrSlot& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void FlagsFromOwner();
  int MatchNilEmpty(ActrSlot* other, bool exact, bool why_not) const;
  void Initialize();
  void Destroy() {}
};

// the classes referenced above, complete for every user of this header
#include "ActrChunk.h"
