#pragma once
// ActrSlotType_List: the slot types of a chunk type, inherited ones first.

#include "taList.h"
#include "ActrSlotType.h"

class ActrSlotType_List : public taList<ActrSlotType> {
 public:
  taString GetTypeDecoKey() const override { return "ProgType"; }
  TA_BASEFUNS_NOCOPY(ActrSlotType_List, taList<ActrSlotType>);
 private:
  void Initialize() { SetBaseType(ActrSlotType::StatTypeDef()); }
  void Destroy() {}
};
