#pragma once
// ActrEvent_List: the model's event queue; it owns its events.

#include "taList.h"
#include "ActrEvent.h"

class ActrEvent_List : public taList<ActrEvent> {
 public:
  TA_BASEFUNS_NOCOPY(ActrEvent_List, taList<ActrEvent>);
 private:
  void Initialize() { SetBaseType(ActrEvent::StatTypeDef()); }
  void Destroy() {}
};
