#pragma once
// ActrChunkType: a kind of chunk and its slots. Types form single-inheritance trees: a
// type with a parent has all of the parent's slots first, in the parent's order, then its
// own; sub_types links the children so that edits flow down the tree. A parent that would
// close a cycle is refused.

#include "taNBase.h"
#include "ActrSlotType_List.h"
#include "ActrChunkType_List.h"

class ActrChunkType : public taNBase {
 public:
  taString desc;                // description of this chunk type
  ActrChunkTypeRef parent;      // type this one inherits from
  ActrSlotType_List slots;      // names and types of the slots, inherited first
  ActrChunkType_List sub_types; // links to the types whose parent this is

  virtual ActrSlotType* NewSlot(const taString& name = "");
  virtual void MakeSlots(const taString& s1 = "", const taString& s2 = "", const taString& s3 = "",
                         const taString& s4 = "", const taString& s5 = "", const taString& s6 = "",
                         const taString& s7 = "", const taString& s8 = "", const taString& s9 = "",
                         const taString& s10 = "", const taString& s11 = "", const taString& s12 = "");
  virtual void SetSlotChunkType(const taString& slot_name, const taString& type_name);
  virtual void UpdateAllChunks();
  virtual bool UpdateFromParent();
  virtual bool UpdateFromParent_impl();
  virtual bool UpdateAllSubTypes();
  virtual void SetParent(ActrChunkType* par);
  virtual bool InheritsFromCT(const ActrChunkType* other) const;
  virtual bool InheritsFromCTName(const taString& type_name) const;
  virtual ActrChunkType* CommonChunkType(ActrChunkType* other);

  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "ProgType"; }

  TA_BASEFUNS(ActrChunkType, taNBase);
 public:
  void Copy_(const ActrChunkType& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy();
};
