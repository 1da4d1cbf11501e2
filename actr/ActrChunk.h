#pragma once
// ActrChunk: a named record whose slots follow its chunk type. The same class serves for
// memory items (with activation and timing), buffer contents, the patterns of production
// conditions (COND) and the templates of actions and requests (ACT); condition and action
// chunks hold only literal values.

#include "taNBase.h"
#include "ActrSlot_List.h"
#include "ActrActVals.h"
#include "ActrActTimeVals.h"
#include <string>
#include <utility>
#include <vector>

class ActrChunk : public taNBase {
 public:
  enum ChunkFlags {
    CF_NONE = 0,
    RETRIEVED = 0x0001,   // just retrieved on the last retrieval
    ELIGIBLE = 0x0002,    // eligible to be retrieved on the last retrieval
    RECENT = 0x0004,      // recently activated or retrieved (has a finger of instantiation)
    COND = 0x0010,        // lives in a condition of a production
    ACT = 0x0020,         // lives in an action of a production
    ALL_STATE_FLAGS = RETRIEVED | ELIGIBLE | RECENT,
  };

  // the least age of a chunk in the base-level equation, in seconds: a chunk requested at
  // the moment it entered memory would otherwise have an infinite base level
  static constexpr float kMinAge = 0.05f;

  ActrChunkTypeRef chunk_type;   // the type of this chunk; the slots follow it
  ChunkFlags flags;              // memory state, and whether a condition or action chunk
  ActrActVals act;               // activation values
  ActrActTimeVals time;          // activation timing values
  ActrSlot_List slots;           // the slot values, one per slot of chunk_type, in order

  virtual bool SetSlotValLiteral(const taString& slot_name, const taString& value);
  bool SetSlotVal(const taString& slot_name, const taString& value) { return SetSlotValLiteral(slot_name, value); }
  virtual bool SetSlotValChunk(const taString& slot_name, ActrChunk* value);
  virtual ActrSlot* FindSlot(const taString& name);
  virtual Variant GetSlotVal(const taString& slot_name);
  virtual taString GetSlotValLiteral(const taString& slot_name);
  virtual ActrChunk* GetSlotValChunk(const taString& slot_name);
  virtual ActrSlot* NewSlot();
  virtual void SetChunkType(ActrChunkType* type);
  virtual void SetChunkTypeName(const taString& type_name);
  virtual void SetChunkDefName(int n);
  virtual bool MatchesProd(ActrProduction& prod, ActrChunk* other, bool exact, bool why_not);
  virtual bool MatchesMem(ActrChunk* other, bool exact, bool why_not);
  bool MatchesProd_Script(ActrProduction* prod, ActrChunk* other, bool exact, bool why_not);
  ActrChunkType* CommonTypeWith(ActrChunk* other, bool why_not, const char* mismatch);
  virtual bool MergeVals(ActrChunk* other);
  virtual void CopyName(ActrChunk* other);
  virtual bool UpdateFromType();
  virtual ActrChunkType* CommonChunkType(ActrChunkType* other);
  virtual void CopyChunkData(ActrChunk* other);

  bool InheritsFromCT(ActrChunkType* other) const;
  bool InheritsFromCTName(const taString& type_name) const;
  void ChunkActivated() { time.n_act += 1.0f; }
  void InitChunk(float tm);
  void ResetChunk();
  // ln(n_act / (1 - decay)) - decay * ln(max(tm - t_new, kMinAge)); 0 when n_act is 0;
  // a decay of 1 or more is refused (reported, base unchanged)
  float ComputeBaseAct(float tm, float decay);
  // the base-level equation from its two logarithms (one expression for every caller, so
  // each gives the same bits)
  static float BaseLevel(float log_n, float decay, float log_age) { return log_n - decay * log_age; }

  void SetChunkFlag(ChunkFlags f) { flags = (ChunkFlags)(flags | f); }
  void ClearChunkFlag(ChunkFlags f) { flags = (ChunkFlags)(flags & ~f); }
  bool HasChunkFlag(ChunkFlags f) const { return (flags & f) != 0; }
  void SetChunkFlagState(ChunkFlags f, bool on) { if (on) SetChunkFlag(f); else ClearChunkFlag(f); }
  void ToggleChunkFlag(ChunkFlags f) { SetChunkFlagState(f, !HasChunkFlag(f)); }

  virtual taString& Print(taString& out, int indent = 0) const;
  taString PrintStr() const { taString s; return Print(s, 0); }
  int GetSpecialState() const;
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  void InitLinks() override;

  // every chunk alive now, for UpdateAllChunks
  static std::vector<ActrChunk*> AllChunks();

  TA_BASEFUNS(ActrChunk, taNBase);
 public:
  void Copy_(const ActrChunk& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy();
};

// probe->MatchesMem(chunk, false, false) over many chunks: a probe whose slots hold only
// literal values other than nil (or nothing) compares them straight with the chunks'
// values, finding the common type once per chunk type; any other probe (chunk values, nil)
// takes MatchesMem itself. The probe must outlive the matcher and stay unchanged.
class ActrMemProbe {
 public:
  explicit ActrMemProbe(ActrChunk* probe);
  bool Matches(ActrChunk* ck);
 private:
  ActrChunk* probe_;
  bool direct_ = false;
  std::vector<std::pair<int, const std::string*>> lits_;   // slot index, value
  ActrChunkType* last_type_ = nullptr;
  ActrChunkType* last_common_ = nullptr;
};

// the classes referenced above, complete for every user of this header
#include "ActrChunkType.h"
