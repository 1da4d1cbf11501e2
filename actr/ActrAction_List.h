#pragma once
// ActrAction_List: the actions of a production, in order.

#include "taList.h"
#include "ActrAction.h"

class ActrAction_List : public taList<ActrAction> {
 public:
  TA_BASEFUNS_NOCOPY(ActrAction_List, taList<ActrAction>);
 protected:
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  void Initialize() { SetBaseType(ActrAction::StatTypeDef()); }
  void Destroy() {}
};
