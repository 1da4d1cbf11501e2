#pragma once
// ActrSlotType: the name of one slot of a chunk type and whether its value is a literal
// string or a pointer to another chunk (of a given chunk type).

#include "taNBase.h"
#include "ActrRefs.h"

class ActrSlotType : public taNBase {
 public:
  enum SlotValType {
    LITERAL = 0,   // value is a literal value (string)
    CHUNK = 1,     // value is a pointer to another chunk
  };

  taString desc;                    // description of this slot type
  SlotValType val_type;             // what type of value fills this slot
  ActrChunkTypeRef val_chunk_type;  // for CHUNK: what type of chunk should fill this slot

  // takes name, val_type and val_chunk_type of other; true when any of them changed
  virtual bool UpdateFromType(const ActrSlotType& other);
  virtual void SetChunkType(ActrChunkType* type);
  virtual void SetChunkTypeName(const taString& type_name);

  taString GetDisplayName() const override;
  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "ProgType"; }

  TA_BASEFUNS(ActrSlotType, taNBase);
 public:
  void Copy_(const ActrSlotType& cp);
 private:
  void Initialize();
  void Destroy() {}
};

// the classes referenced above, complete for every user of this header
#include "ActrChunkType.h"
