#pragma once
// ActrSlot_List: the slot values of a chunk, or a production's variables.

#include "taList.h"
#include "ActrSlot.h"

class ActrSlot_List : public taList<ActrSlot> {
 public:
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  TA_BASEFUNS_NOCOPY(ActrSlot_List, taList<ActrSlot>);
 private:
  void Initialize() { SetBaseType(ActrSlot::StatTypeDef()); }
  void Destroy() {}
};
